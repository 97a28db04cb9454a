// layer_check <layers file> <link graph> <source root>: fails, listing every
// fault, when a library links or includes around the layers, or two places
// of the libraries define one global type.
#include <fstream>
#include <iostream>

#include "tools/layercheck/layer_check.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: layer_check <layers file> <link graph> <source root>\n";
    return 2;
  }
  std::ifstream layers_file(argv[1]);
  std::ifstream graph_file(argv[2]);
  if (!layers_file || !graph_file) {
    std::cerr << "layer_check: cannot read " << (layers_file ? argv[2] : argv[1]) << "\n";
    return 2;
  }
  using namespace zuk::layercheck;
  const Layers layers = read_layers(layers_file);
  const Graph graph = read_graph(graph_file);
  std::vector<std::string> faults = check_links(layers, graph, argv[1]);
  for (std::string& fault : check_includes(layers, graph, argv[3])) faults.push_back(std::move(fault));
  for (std::string& fault : check_global_types(graph, argv[3])) faults.push_back(std::move(fault));
  if (faults.empty()) {
    std::cout << "layers: every link and every include goes downward, every global type is defined once\n";
    return 0;
  }
  std::cerr << "Layering faults:\n";
  for (const std::string& fault : faults) std::cerr << "  " << fault << "\n";
  return 1;
}
