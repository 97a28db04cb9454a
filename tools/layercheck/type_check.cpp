// Global types defined twice: two libraries of one program that each define
// a class, struct, union or enum of the same name in the global namespace
// break the one-definition rule without a word from the linker.
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string_view>

#include "tools/layercheck/layer_check.h"

namespace zuk::layercheck {

namespace fs = std::filesystem;

namespace {

// The line without comments, strings and characters; `in_comment` carries a
// block comment over lines.
std::string code_of(std::string_view line, bool& in_comment) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (in_comment) {
      if (line.substr(i, 2) == "*/") {
        in_comment = false;
        ++i;
      }
      continue;
    }
    if (line.substr(i, 2) == "//") break;
    if (line.substr(i, 2) == "/*") {
      in_comment = true;
      ++i;
      continue;
    }
    if (line[i] == '"' || line[i] == '\'') {
      const char quote = line[i];
      for (++i; i < line.size() && line[i] != quote; ++i) {
        if (line[i] == '\\') ++i;
      }
      out += ' ';
      continue;
    }
    out += line[i];
  }
  return out;
}

class TypeScan {
 public:
  explicit TypeScan(fs::path root) : root_(std::move(root)) {}

  void scan(const std::string& file) {
    if (!scanned_.insert(file).second) return;
    std::ifstream in(root_ / file);
    if (!in) return;  // the include check names unreadable files
    // Each open brace: a linkage block (still the global namespace), a
    // namespace (named or anonymous: not the global one for this purpose),
    // or anything else (a class, a function: not the global namespace).
    enum class scope : char { global_block, named_ns, other };
    std::vector<scope> scopes;
    bool in_comment = false;
    bool continued = false;  // a preprocessor line goes on
    int number = 0;
    static const std::regex kDefinition(
        R"(^\s*(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+([A-Za-z_]\w*)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{)");
    static const std::regex kNamespace(R"(^\s*(?:inline\s+)?namespace\s*([A-Za-z_][\w:]*)?\s*\{)");
    static const std::regex kLinkage(R"(^\s*extern\s+\s*\{)");
    for (std::string raw; std::getline(in, raw);) {
      ++number;
      const std::size_t first = raw.find_first_not_of(" \t");
      const bool preprocessor = continued || (first != std::string::npos && raw[first] == '#');
      continued = preprocessor && !raw.empty() && raw.back() == '\\';
      if (preprocessor) continue;
      const std::string line = code_of(raw, in_comment);
      // The expressions only where a keyword could start what they match.
      const auto has = [&line](std::string_view word) { return line.find(word) != std::string::npos; };
      std::smatch m;
      const bool global = std::all_of(scopes.begin(), scopes.end(), [](scope s) { return s == scope::global_block; });
      if (global && (has("struct") || has("class") || has("union") || has("enum")) &&
          std::regex_search(line, m, kDefinition))
        defined_[m[1].str()].push_back(file + ":" + std::to_string(number));
      scope opened = scope::other;
      if (has("namespace") && std::regex_search(line, kNamespace)) {
        opened = scope::named_ns;
      } else if (has("extern") && std::regex_search(line, kLinkage)) {
        opened = scope::global_block;
      }
      for (const char c : line) {
        if (c == '{') {
          scopes.push_back(opened);
          opened = scope::other;
        } else if (c == '}' && !scopes.empty()) {
          scopes.pop_back();
        }
      }
    }
  }

  std::vector<std::string> faults() const {
    std::vector<std::string> out;
    for (const auto& [name, found] : defined_) {
      if (found.size() < 2) continue;
      std::vector<std::string> places = found;
      std::ranges::sort(places);
      std::string line = "global type " + name + " is defined more than once:";
      for (const std::string& place : places) line += " " + place;
      out.push_back(std::move(line));
    }
    return out;
  }

 private:
  fs::path root_;
  std::set<std::string> scanned_;
  std::map<std::string, std::vector<std::string>> defined_;
};

bool is_source_or_header(const fs::path& p) {
  return p.extension() == ".h" || p.extension() == ".hpp" || p.extension() == ".cpp";
}

}  // namespace

std::vector<std::string> check_global_types(const Graph& graph, const fs::path& root) {
  TypeScan scan(root);
  std::set<std::string> dirs;
  for (const auto& [lib, sources] : graph.sources) {
    for (const std::string& source : sources) {
      scan.scan(source);
      dirs.insert(fs::path(source).parent_path().generic_string());
    }
  }
  // The headers beside and below the sources: what the libraries' users see.
  for (const std::string& dir : dirs) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file() && is_source_or_header(it->path()) && it->path().extension() != ".cpp")
        scan.scan(it->path().lexically_relative(root).generic_string());
    }
  }
  return scan.faults();
}

}  // namespace zuk::layercheck
