// Fuzz entry point of the simulator's configuration readers: the first byte
// picks the reader (clean list, terminal identity, layout, settings with the
// model the start-up takes from them), the rest is its file. The clean list
// records its entries instead of deleting them, so the fuzzer never deletes
// a file.
#include <unistd.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platforms/simulator/gui/dir_clean.h"
#include "platforms/simulator/gui/term_config.h"
#include "platforms/simulator/gui/term_layout.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/xml_event_reader.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

namespace {

bool record_entry(const char* path, void* context) {
  *static_cast<std::size_t*>(context) += std::string(path).size();
  return true;
}

// The readers' file, in a scratch folder of the fuzzer's own under the
// temporary folder (TMPDIR honoured), which goes at exit with what the
// readers left beside the file (a settings file moved aside as ".bad").
const std::string& scratch_file() {
  static const std::string path = [] {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "fuzz_sim_configXXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    static std::string made;
    made = dir;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(made, ec);
    });
    return (fs::path(dir) / "config.xml").string();
  }();
  return path;
}

bool write_scratch(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(scratch_file().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  if (size == 0) return 0;
  const std::uint8_t reader = data[0] % 4;
  ++data;
  --size;
  if (reader == 0) {
    std::size_t recorded = 0;
    DirCleanXmlHandler handler(record_entry, &recorded);
    zuk::sim::xml_walk(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), handler);
    return 0;
  }
  if (!write_scratch(data, size)) return 0;
  const char* path = scratch_file().c_str();
  if (reader == 1) {
    etl.model = 8550;
    term_parse_conf(path);
  } else if (reader == 2) {
    etl.model = 8550;
    init_hmi();
    term_layout_parse_conf(path);
  } else {
    TerminalSettings settings(path);
    settings.GetAutoCloseFlag();
    // The start-up's reading of the model the settings name.
    psettings = &settings;
    set_terminal_model();
    psettings = nullptr;
  }
  std::remove(path);
  std::remove((std::string(path) + ".bad").c_str());
  return 0;
}
