// Replays fuzz inputs without libFuzzer: feeds every file named on the
// command line, or found below a directory named there, to the entry point
// it is linked with. Each input gets a heap buffer of exactly its size, so the
// sanitizers catch a read past its end. Fails when no input was found, and,
// when a directory was named (a whole corpus, as the replay tests name it),
// when a check the entry point marks as one its seeds must reach
// (fuzz_reach.h) was reached by none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "cmake/fuzz_reach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
  std::fflush(stdout);
  return LLVMFuzzerTestOneInput(data.get(), bytes.size()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Absolute paths: entry points may work in a scratch folder of their own.
  std::vector<fs::path> files;
  bool whole_corpus = false;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (fs::is_directory(argv[i], ec)) {
      whole_corpus = true;
      for (const auto& entry : fs::recursive_directory_iterator(argv[i], ec))
        if (entry.is_regular_file()) files.push_back(fs::absolute(entry.path()));
    } else if (fs::is_regular_file(argv[i], ec)) {
      files.push_back(fs::absolute(argv[i]));
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  int failed = 0;
  for (const auto& file : files)
    if (!replay(file)) ++failed;
  std::printf("replayed %zu inputs, %d failed\n", files.size(), failed);
  const int unreached = whole_corpus ? zuk_fuzz::Reach::unmet() : 0;
  if (unreached != 0) std::printf("%d checks reached by no input\n", unreached);
  return failed == 0 && unreached == 0 ? 0 : 1;
}
