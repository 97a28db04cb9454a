// Writes the on-screen keyboard's keys and edit-area bitmaps into each
// directory given: the build's image directory and the simulator's image
// storage ("c:/images" below its program directory).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/vkbrdgen/vkbrd_bitmaps.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output directory>...\n", argv[0]);
    return 2;
  }
  for (int d = 1; d < argc; ++d) {
    const std::string dir = argv[d];
    for (const vkbrd_skin& skin : vkbrd_skins)
      if (!write_file(dir + "/" + skin.name, zuk::vkbrdgen::skin_file(skin))) return 1;
    for (const vkbrd_edit_area& area : vkbrd_edit_areas)
      if (!write_file(dir + "/" + area.name, zuk::vkbrdgen::edit_area_file(area))) return 1;
  }
  return 0;
}
