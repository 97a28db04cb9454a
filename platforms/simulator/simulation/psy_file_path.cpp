#include "platforms/simulator/simulation/psy_file_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platforms/simulator/simulation/psy_file_state.h"

namespace zuk::sim {

namespace fs = std::filesystem;

namespace {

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

// Canonical form of an existing directory, or empty.
std::string canonical_directory(const std::string& dir) {
  std::error_code ec;
  fs::path canon = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(canon, ec) || ec) return {};
  return canon.string();
}

// A symbolic link as the final entry must stay inside the root too; a dangling
// one is refused as well, since creating through it would create its target.
bool final_entry_inside(const std::string& host_path) {
  struct stat st {};
  if (lstat(host_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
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

  std::string canon = canonical_directory(dir);
  if (canon.empty() || !under_root(canon)) return Error{PSY_FILE_ERR_NOT_FOUND};

  unsigned depth = depth_of(canon) + (kind == psy_dir_create ? 1 : 0);
  if (depth > PSY_FILE_MAX_DEPTH) return Error{PSY_FILE_ERR_TOO_DEEP};

  if (kind == psy_dir) return canon;
  std::string result = canon + "/" + last;
  if (!final_entry_inside(result)) return Error{PSY_FILE_ERR_NOT_FOUND};
  return result;
}

}  // namespace zuk::sim
