#include "platforms/simulator/simulation/psy_file_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platforms/simulator/simulation/psy_file_state.h"

namespace zuk::sim {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCheckedDirsMax = 64;

// The root is the working directory at the first conversion, resolved once.
const std::string& root() {
  std::string& r = psy_file_state().root;
  if (r.empty()) {
    std::error_code ec;
    fs::path cwd = fs::canonical(fs::current_path(ec), ec);
    r = ec ? std::string(".") : cwd.string();
  }
  return r;
}

bool under_root(const std::string& canonical) {
  const std::string& r = root();
  if (canonical.compare(0, r.size(), r) != 0) return false;
  // The root itself, or a path that continues with a separator: "/sim" must
  // not admit "/simulator".
  return canonical.size() == r.size() || r.back() == '/' || canonical[r.size()] == '/';
}

// Levels counted as the terminal counts them: one, plus the separators after
// the one that follows the root.
unsigned depth_of(const std::string& canonical) {
  std::string below = path_below_root(canonical);
  return 1 + static_cast<unsigned>(std::count(below.begin(), below.end(), '/'));
}

bool is_absolute(std::string_view p) {
  return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
         p[2] == '/';
}

bool has_drive(std::string_view p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// Names nearly always lie in plain directories below the (canonical) root:
// then one lstat per level below the root proves the path canonical, where a
// full resolution would read every level from "/" again. Null when anything
// else is on the way ("..", a link, a missing or odd entry, an unusual root),
// which the full resolution then judges. The root itself is only looked at
// when `root_trusted` is null; otherwise *root_trusted tells whether it was
// taken on trust, for the caller's look at the entry in it to confirm.
std::optional<std::string> plain_directory_below_root(const std::string& dir, bool* root_trusted) {
  const std::string& r = root();
  if (r.size() < 2 || r.front() != '/' || r.back() == '/') return std::nullopt;
  if (dir.compare(0, r.size(), r) != 0 || (dir.size() > r.size() && dir[r.size()] != '/')) return std::nullopt;
  std::string out = r;
  struct stat st {};
  std::string_view rest = std::string_view(dir).substr(r.size());
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of('/');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::string_view entry = rest.substr(0, rest.find('/'));
    rest.remove_prefix(entry.size());
    if (entry == ".") continue;
    if (entry == "..") return std::nullopt;
    out.append("/").append(entry);
    if (lstat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  }
  if (out.size() == r.size()) {
    if (root_trusted != nullptr) {
      *root_trusted = true;
      return out;
    }
    if (lstat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  }
  return out;
}

bool root_is_directory() {
  struct stat st {};
  return lstat(root().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Canonical form of an existing directory, or empty; see
// plain_directory_below_root for `root_trusted`.
std::string canonical_directory(const std::string& dir, bool* root_trusted) {
  auto& checked = psy_file_state().checked_dirs;
  if (const auto known = checked.find(dir); known != checked.end()) {
    if (root_trusted != nullptr) *root_trusted = false;
    return known->second;
  }
  bool trusted = false;
  if (auto plain = plain_directory_below_root(dir, root_trusted != nullptr ? &trusted : nullptr)) {
    if (root_trusted != nullptr) *root_trusted = trusted;
    // Only a directory whose every level was looked at is remembered; a
    // handful of them serve every storage area.
    if (!trusted) {
      if (checked.size() >= kCheckedDirsMax) checked.clear();
      checked.emplace(dir, *plain);
    }
    return std::move(*plain);
  }
  std::error_code ec;
  fs::path canon = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(canon, ec) || ec) return {};
  return canon.string();
}

// A symbolic link as the final entry must stay inside the root too; a dangling
// one is refused as well, since creating through it would create its target.
// An entry found proves its directory, the root taken on trust included; a
// missing one does not. `entry` (may be null) receives the entry's lstat when
// it is there and no link, only its st_mode for a link.
bool final_entry_inside(const std::string& host_path, bool root_trusted, struct stat* entry) {
  struct stat st {};
  if (lstat(host_path.c_str(), &st) != 0) return !root_trusted || root_is_directory();
  if (!S_ISLNK(st.st_mode)) {
    if (entry != nullptr) *entry = st;
    return true;
  }
  if (entry != nullptr) entry->st_mode = st.st_mode;
  std::error_code ec;
  fs::path target = fs::canonical(host_path, ec);
  return !ec && under_root(target.string());
}

}  // namespace

std::string path_below_root(const std::string& canonical) {
  const std::string& r = root();
  if (canonical.size() <= r.size()) return {};
  std::size_t start = r.size();
  if (canonical[start] == '/') ++start;
  return canonical.substr(start);
}

Result<std::string> convert_path(const char* path, psy_filetype kind) {
  return convert_path(path, kind, nullptr);
}

Result<std::string> convert_path(const char* path, psy_filetype kind, struct stat* entry) {
  if (entry != nullptr) *entry = {};
  if (path == nullptr || *path == '\0') return Error{PSY_FILE_ERR_BAD_NAME};
  std::string_view name(path);
  const std::string& r = root();

  std::string host = r + "/";
  if (is_absolute(name)) {
    host.append(name.substr(3));
  } else {
    if (has_drive(name)) name.remove_prefix(2);
    host.append(psy_file_state().current_dir).append("/").append(name);
  }

  std::size_t slash = host.rfind('/');
  std::string last = host.substr(slash + 1);
  if (last.size() > PSY_FILE_MAX_NAME) return Error{PSY_FILE_ERR_BAD_NAME};

  std::string dir = host;
  if (kind != psy_dir) {
    if (last == "." || last == "..") return Error{PSY_FILE_ERR_BAD_NAME};
    dir = host.substr(0, slash);
    if (dir.empty()) dir.push_back('/');
  }

  bool root_trusted = false;
  std::string canon = canonical_directory(dir, kind == psy_dir ? nullptr : &root_trusted);
  if (canon.empty() || !under_root(canon)) return Error{PSY_FILE_ERR_NOT_FOUND};

  unsigned depth = depth_of(canon) + (kind == psy_dir_create ? 1 : 0);
  if (depth > PSY_FILE_MAX_DEPTH) return Error{PSY_FILE_ERR_TOO_DEEP};

  if (kind == psy_dir) return canon;
  std::string result = canon + "/" + last;
  if (!final_entry_inside(result, root_trusted, entry)) {
    if (entry != nullptr) *entry = {};
    return Error{PSY_FILE_ERR_NOT_FOUND};
  }
  return result;
}

}  // namespace zuk::sim
