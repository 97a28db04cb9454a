/*
 * Compares each link of the graph with the ranks of its two ends and reports those that do not go
 * down, after the libraries without a layer and those that set a multiplicity.
 */
#include <algorithm>

#include "tools/layercheck/layer_check.h"

namespace zuk::layercheck {

std::vector<std::string> check_links(const Layers& layers, const Graph& graph, const std::string& layers_name) {
  std::vector<std::string> faults;
  for (const std::string& lib : graph.libraries) {
    if (!layers.rank.contains(lib)) faults.push_back("library " + lib + " has no layer in " + layers_name);
  }
  for (const std::string& lib : graph.multiplicity) {
    faults.push_back("library " + lib + " sets LINK_INTERFACE_MULTIPLICITY: links must not go round");
  }
  for (const auto& [from, targets] : graph.links) {
    for (const std::string& to : targets) {
      // A name such as "Qt6::Core" is judged by the toolkit list alone and skips the rank test.
      if (to.starts_with("Qt") && to.find("::") != std::string::npos) {
        const bool toolkit = std::ranges::find(layers.toolkit, from) != layers.toolkit.end();
        if (!toolkit) faults.push_back(from + " links " + to + ": only " + joined(layers.toolkit) + " may link the toolkit");
        continue;
      }
      const auto f = layers.rank.find(from);
      const auto t = layers.rank.find(to);
      // An end without a rank passes here; equal ranks do not.
      if (f != layers.rank.end() && t != layers.rank.end() && t->second >= f->second) {
        faults.push_back(from + " links " + to + ", which is not in a lower layer");
      }
    }
  }
  return faults;
}

}  // namespace zuk::layercheck
