// Fuzz entry point of the record files' rebuild at start: the input's lines
// name the files of the transactions' storage (printable names, as the
// terminal's, each file holding its name); the rebuilt list must name only
// services of four letters or digits.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "tests/varlib/fuzz_store.h"

namespace {

void rebuild_from(std::string_view lines) {
  namespace fs = std::filesystem;
  // The harness's own cleaning: the terminal's file names are printable, but
  // the host's may be anything.
  std::error_code ec;
  fs::remove_all("trans", ec);
  fs::create_directory("trans", ec);
  std::size_t start = 0;
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    const std::string name(lines.substr(start, end - start));
    start = end + 1;
    if (name.empty() || name.size() > 40 || name == "." || name == ".." || name.find('/') != std::string::npos ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; }))
      continue;
    std::ofstream(fs::path("trans") / name, std::ios::binary) << name;
  }
  zuk_fuzz::expect(TransRecInit() == 0, "rebuild failed");
  for (const trans_rec& rec : trans_glob().services) {
    if (rec.serv_name.size() != 4 || rec.id_cur_file < 0) std::abort();
    for (char c : rec.serv_name)
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) std::abort();
  }
}

void ready() {
  static const bool done = [] {
    zuk_fuzz::expect(zuk_fuzz::start_store("trans_rebuild") != nullptr && TransRecInit() == 0, "no store");
    rebuild_from("SRV1\nSRV101\nSRV102\nABCDE\nSRV2bak\n");
    zuk_fuzz::expect(trans_glob().services.size() == 2 && transrec_find("SRV1") != nullptr &&
                         transrec_find("SRV1")->id_cur_file == 2 && transrec_find("SRV2") != nullptr,
                     "known names not rebuilt");
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ready();
  rebuild_from({reinterpret_cast<const char*>(data), size});
  return 0;
}
