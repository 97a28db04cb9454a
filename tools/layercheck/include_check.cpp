/*
 * Reads the quoted includes of each library's sources and of the headers below its source
 * directories, and returns a line of text for what the layers or the link graph forbid. The
 * constructor turns the graph's sources into a list of directories with their libraries; each
 * scanned line's include is then resolved to a header in the tree, whose owner is looked up in
 * that list. Sources are scanned before headers, and all scans share one fault list, one set of
 * files done and one cache of reachable libraries.
 */
#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include "tools/layercheck/layer_check.h"

namespace zuk::layercheck {

namespace fs = std::filesystem;

namespace {

bool is_header(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".hpp"; }

// The byte after the prefix must be a slash, so that "src/net" holds "src/net/tcp" but not
// "src/network".
bool under(std::string_view path, std::string_view dir) {
  return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

// The quoted path of an #include line, else nothing.
std::optional<std::string> quoted_include(std::string_view line) {
  auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(7);
  skip_blanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const auto end = line.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, end));
}

class IncludeCheck {
 public:
  IncludeCheck(const Layers& layers, const Graph& graph, fs::path root)
      : layers_(layers), graph_(graph), root_(std::move(root)) {
    for (const auto& [lib, sources] : graph.sources) {
      for (const std::string& source : sources) {
        dirs_.emplace_back(fs::path(source).parent_path().generic_string(), lib);
      }
    }
    // Longest first: a library's directory inside another's is its own.
    std::ranges::sort(dirs_, [](const auto& a, const auto& b) {
      // Equal lengths fall back to the pair's own order, which puts duplicates side by side for
      // the unique below.
      return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a < b;
    });
    dirs_.erase(std::unique(dirs_.begin(), dirs_.end()), dirs_.end());
  }

  std::vector<std::string> run() {
    for (const auto& [lib, sources] : graph_.sources) {
      for (const std::string& source : sources) scan(source, lib);
    }
    for (const auto& [dir, lib] : dirs_) scan_headers(dir, lib);
    return std::move(faults_);
  }

 private:
  // The library whose directory holds `path`, else null.
  const std::string* owner(std::string_view path) const {
    const std::string dir = fs::path(path).parent_path().generic_string();
    // The first match is the longest because dirs_ is sorted that way. Where two libraries share a
    // directory, the name that sorts first owns it.
    for (const auto& [d, lib] : dirs_) {
      if (under(dir, d)) return &lib;
    }
    return nullptr;
  }

  // The rule of the longest prefix that holds `header`: a directory's own
  // rule overrides its parent's.
  const Layers::Only* narrowest_only(std::string_view header) const {
    const Layers::Only* found = nullptr;
    for (const Layers::Only& only : layers_.only) {
      if (header.starts_with(only.prefix) && (found == nullptr || only.prefix.size() > found->prefix.size())) {
        found = &only;
      }
    }
    return found;
  }

  // Every library that `lib` may include: those it links and what they pass on.
  const std::set<std::string>& reach(const std::string& lib) {
    // Follows the direct links and from there only exports: if a links b, b exports c and c links
    // d without exporting it, a reaches b and c. The reference stays valid when later entries join
    // the map.
    auto [it, fresh] = reach_.try_emplace(lib);
    if (!fresh) return it->second;
    std::vector<std::string> todo;
    if (const auto links = graph_.links.find(lib); links != graph_.links.end()) todo = links->second;
    while (!todo.empty()) {
      const std::string next = todo.back();
      todo.pop_back();
      // A name already present was expanded before; skipping it also ends export cycles.
      if (!it->second.insert(next).second) continue;
      if (const auto e = graph_.exports.find(next); e != graph_.exports.end()) {
        todo.insert(todo.end(), e->second.begin(), e->second.end());
      }
    }
    return it->second;
  }

  void scan_headers(const std::string& dir, const std::string& lib) {
    std::error_code ec;
    // A directory that cannot be opened sets ec and yields no headers and no message.
    for (fs::recursive_directory_iterator it(root_ / dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file() || !is_header(it->path())) continue;
      const std::string rel = it->path().lexically_relative(root_).generic_string();
      // A header below a nested library's directory is left to that library's own pass.
      if (const std::string* o = owner(rel); o != nullptr && *o == lib) scan(rel, lib);
    }
  }

  void scan(const std::string& file, const std::string& lib) {
    // A file listed for two libraries is judged only for the one scanned first.
    if (!scanned_.insert(file).second) return;
    std::ifstream in(root_ / file);
    if (!in) {
      faults_.push_back(file + ": cannot be read");
      return;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (const auto path = quoted_include(line)) check(file + ":" + std::to_string(number), file, lib, *path);
    }
  }

  // The included file from the source root, as the libraries include; else
  // from the including file's directory.
  std::optional<std::string> resolve(const std::string& file, const std::string& path) const {
    for (const fs::path& p : {fs::path(path), fs::path(file).parent_path() / path}) {
      // Folds "a/b/../c.h" to "a/c.h", the form that the prefix and owner lookups compare.
      const fs::path normal = p.lexically_normal();
      if (fs::is_regular_file(root_ / normal)) return normal.generic_string();
    }
    return std::nullopt;
  }

  void check(const std::string& where, const std::string& file, const std::string& lib, const std::string& path) {
    const auto header = resolve(file, path);
    if (!header) {
      faults_.push_back(where + ": " + lib + " includes " + path + ", which is not in the source tree");
      return;
    }
    // This rule does not end the check, so one include can break it and a layer rule and give two
    // faults.
    if (const Layers::Only* only = narrowest_only(*header);
        only != nullptr && std::ranges::find(only->libraries, lib) == only->libraries.end()) {
      faults_.push_back(where + ": " + lib + " includes " + *header + ": only " + joined(only->libraries) +
                        " may include " + only->prefix);
    }
    const std::string* to = owner(*header);
    if (to == nullptr) {
      if (!layers_.allowed.contains(*header)) {
        faults_.push_back(where + ": " + lib + " includes " + *header +
                          ", a header of no library (allow it in the layers file, with its reason)");
      }
      return;
    }
    if (*to == lib) return;
    const auto f = layers_.rank.find(lib);
    const auto t = layers_.rank.find(*to);
    // An equal rank is refused too: a library of rank 2 may include from rank 1 if it links it,
    // but not from 2 or 3. Without a rank on either side only the link test counts.
    if (f != layers_.rank.end() && t != layers_.rank.end() && t->second >= f->second) {
      faults_.push_back(where + ": " + lib + " includes " + *header + " of " + *to + ", which is not in a lower layer");
    } else if (!reach(lib).contains(*to)) {
      faults_.push_back(where + ": " + lib + " includes " + *header + " of " + *to + ", which it does not link");
    }
  }

  // Both references must outlive the object, which check_includes ensures by using it within one
  // call.
  const Layers& layers_;
  const Graph& graph_;
  fs::path root_;
  std::vector<std::pair<std::string, std::string>> dirs_;  // source directory, its library
  std::set<std::string> scanned_;
  std::map<std::string, std::set<std::string>> reach_;
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> check_includes(const Layers& layers, const Graph& graph, const fs::path& root) {
  return IncludeCheck(layers, graph, root).run();
}

}  // namespace zuk::layercheck
