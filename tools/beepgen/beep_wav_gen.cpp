// Writes the beep sounds into the directory given, for the simulator's
// "common/sound".
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/beepgen/beep_wav.h"

// Crosses each pitch with each length and writes one wave file per pair, nine in all, into a
// directory that must already exist, stopping at the first failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  for (const auto& pitch : zuk::beepgen::kPitches)
    for (const auto& length : zuk::beepgen::kLengths) {
      const std::string path = std::string(argv[1]) + "/" + zuk::beepgen::file_name(pitch, length);
      const auto bytes = zuk::beepgen::beep_wav(pitch, length);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      // A failed open shows here too, because writing to an unopened stream leaves it failed.
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
  return 0;
}
