/*
 * Parses the two line-based inputs of the checks into Layers and Graph, splitting each line at
 * blanks and choosing by its first word. A line with an unknown first word is skipped without a
 * message, so blank lines do no harm.
 */
#include <istream>
#include <sstream>

#include "tools/layercheck/layer_check.h"

namespace zuk::layercheck {

namespace {

// The line's first word, and the words after it.
struct Words {
  std::string head;
  std::vector<std::string> rest;
};

Words split(const std::string& line) {
  std::istringstream in(line);
  Words words;
  in >> words.head;
  for (std::string word; in >> word;) words.rest.push_back(word);
  return words;
}

}  // namespace

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

Layers read_layers(std::istream& in) {
  Layers layers;
  int rank = 0;
  for (std::string line; std::getline(in, line);) {
    Words w = split(line);
    if (w.head == "layer") {
      // The rank counts layer lines from 1, even one without names; a library named on two of them
      // keeps the later rank.
      ++rank;
      for (const std::string& name : w.rest) layers.rank[name] = rank;
    } else if (w.head == "toolkit") {
      // A second toolkit line replaces the first.
      layers.toolkit = std::move(w.rest);
    } else if (w.head == "only" && !w.rest.empty()) {
      // With a prefix alone the list of libraries is empty, and no library may include its
      // headers.
      Layers::Only only{w.rest.front(), {w.rest.begin() + 1, w.rest.end()}};
      layers.only.push_back(std::move(only));
    } else if (w.head == "allow" && !w.rest.empty()) {
      layers.allowed.insert(w.rest.front());  // the words after it are its reason
    }
  }
  return layers;
}

Graph read_graph(std::istream& in) {
  Graph graph;
  for (std::string line; std::getline(in, line);) {
    const Words w = split(line);
    if (w.head == "library" && w.rest.size() == 1) {
      graph.libraries.push_back(w.rest[0]);
    } else if (w.head == "multiplicity" && w.rest.size() == 1) {
      graph.multiplicity.push_back(w.rest[0]);
    } else if (w.rest.size() == 2) {
      // Order is kept and repeats are not removed.
      if (w.head == "link") graph.links[w.rest[0]].push_back(w.rest[1]);
      if (w.head == "export") graph.exports[w.rest[0]].push_back(w.rest[1]);
      if (w.head == "source") graph.sources[w.rest[0]].push_back(w.rest[1]);
    }
  }
  return graph;
}

}  // namespace zuk::layercheck
