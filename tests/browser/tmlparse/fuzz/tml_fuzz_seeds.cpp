// Makes, at build time, the seeds that come from the shop's pages, so that
// the fuzzers start from those pages as they are now: into <dir>/tml_compile
// each page encoded ("shop_<page>.bin"), into <dir>/logic_run each screen
// the compiler makes of it through the compile fuzzers' set-up
// ("shop_<page>_<screen>.bin"). A page that does not compile whole leaves
// the screens made before its failure: the compile fuzzers' set-up, not
// the build, fails on it.
//   tml_fuzz_seeds <dir>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/browser/tmlparse/fuzz/tml_fuzz_start.h"

namespace {

namespace fs = std::filesystem;

fs::path out_dir;
std::string page_name;

// A file name of letters, digits and '_' only, whatever a screen is called.
std::string file_safe(std::string name) {
  for (char& c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

bool write(const fs::path& path, const void* bytes, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tml_fuzz_seeds <dir>\n");
    return 2;
  }
  out_dir = fs::absolute(argv[1]);
  std::error_code ec;
  fs::remove_all(out_dir, ec);
  fs::create_directories(out_dir / "tml_compile", ec);
  fs::create_directories(out_dir / "logic_run", ec);
  if (ec || !tml_fuzz::prepare("tmlseeds")) {
    std::fprintf(stderr, "tml_fuzz_seeds: the compiler's set-up failed\n");
    return 1;
  }
  static bool written = true;
  tml_compile_install_entries([](cache_elem*, const char* screen, const void* bytes, uint32_t size) {
    const std::string name = "shop_" + page_name + "_" + file_safe(screen != nullptr ? screen : "") + ".bin";
    written = write(out_dir / "logic_run" / name, bytes, size) && written;
    return 0;
  });
  for (const shop_page_doc& page : shop_page_docs) {
    page_name = file_safe(page.name);
    written = write(out_dir / "tml_compile" / ("shop_" + page_name + ".bin"), page.bytes, page.size) && written;
    (void)tml_fuzz::compile(page.bytes, page.size);
  }
  if (!written) std::fprintf(stderr, "tml_fuzz_seeds: a seed could not be written into %s\n", out_dir.c_str());
  return written ? 0 : 1;
}
