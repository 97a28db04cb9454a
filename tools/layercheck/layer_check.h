// The layering of the project's libraries and its two checks: every link and
// every project include of a library goes to a library of a lower layer that
// it links, and the headers that only some libraries may reach stay theirs.
// Read from cmake/layers.txt and from the link graph that the configuration
// writes (zuk_write_link_graph in cmake/zuk.cmake).
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zuk::layercheck {

// cmake/layers.txt: "layer <libraries>" lines, lowest first; "toolkit
// <libraries>"; "only <header prefix> <libraries>" (the longest prefix that
// holds a header decides); "allow <header> <reason>".
struct Layers {
  std::map<std::string, int, std::less<>> rank;  // 1 for the lowest layer
  std::vector<std::string> toolkit;              // the libraries that may link Qt
  struct Only {
    std::string prefix;  // a directory of headers, ending in '/'
    std::vector<std::string> libraries;
  };
  std::vector<Only> only;
  std::set<std::string, std::less<>> allowed;  // headers of no library that may be included
};

// The link graph: "library <name>", "multiplicity <name>", "link <from> <to>"
// (every library it links), "export <from> <to>" (what it passes on to its
// users), "source <library> <path from the source root>".
struct Graph {
  std::vector<std::string> libraries;
  std::vector<std::string> multiplicity;
  std::map<std::string, std::vector<std::string>, std::less<>> links;
  std::map<std::string, std::vector<std::string>, std::less<>> exports;
  std::map<std::string, std::vector<std::string>, std::less<>> sources;
};

Layers read_layers(std::istream& in);
// The names separated by blanks, as the layers file lists them.
std::string joined(const std::vector<std::string>& names);
Graph read_graph(std::istream& in);

// One line a fault; empty when every link goes downward.
std::vector<std::string> check_links(const Layers& layers, const Graph& graph, const std::string& layers_name);

// One line a fault, "<file>:<line>: ..."; empty when every include of every
// library's sources and headers (those below its source directories) is
// allowed. Quoted includes are project paths from `root`.
std::vector<std::string> check_includes(const Layers& layers, const Graph& graph, const std::filesystem::path& root);

// One line a global type defined more than once, "global type <name> is
// defined more than once: <file>:<line> ...": a class, struct, union or enum
// of the global namespace (or of an extern "C" block) defined in two places of
// the libraries' sources and headers. Empty when each is defined once.
std::vector<std::string> check_global_types(const Graph& graph, const std::filesystem::path& root);

}  // namespace zuk::layercheck
