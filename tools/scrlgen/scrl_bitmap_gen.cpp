// Writes the scroll arrows' bitmaps into the directory given, for the image
// storage ("c:/images") of the simulated terminal.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/scrlgen/scrl_bitmaps.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
    const std::string path = std::string(argv[1]) + "/" + std::string(bitmap.name);
    const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
