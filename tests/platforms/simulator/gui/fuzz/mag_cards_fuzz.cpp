// Fuzz entry point of the magnetic card file's reader (its boxes go to the
// trace: there is no application object). Whatever it took must be written
// back by the card list's writer into a file that reads back the same names.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platforms/simulator/gui/mag_config.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/module_state.h"

namespace {

std::string scratch(const char* what) {
  return "/tmp/fuzz_mag_cards_" + std::to_string(::getpid()) + "_" + what + ".xml";
}

bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const char* n = mag_card_first(); n != nullptr; n = mag_card_next()) out.emplace_back(n);
  return out;
}

// Reads the input, writes what it took and reads that back: the input's
// result, or aborts when the written file does not read back the same.
int round_trip(const std::uint8_t* data, std::size_t size) {
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  const std::string input = scratch("in");
  const std::string saved = scratch("saved");
  if (!write_file(input, data, size)) return 0;
  const int rc = mag_parse_conf(input.c_str());
  std::vector<std::string> read = names();
  mag_set_conf_name(saved.c_str());
  if (!zuk::sim::save_file()) std::abort();
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  if (mag_parse_conf(saved.c_str()) != 0) std::abort();
  std::reverse(read.begin(), read.end());  // the writer puts the newest first
  if (names() != read) std::abort();
  std::remove(input.c_str());
  std::remove(saved.c_str());
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  return rc;
}

// A set-up that no longer reaches the reader fails at once.
bool proven() {
  static const char known_good[] = "<mag><card name=\"a&amp;b\" track1=\"%1?\"/><card name=\"c\" track2=\";2?\"/></mag>";
  if (round_trip(reinterpret_cast<const std::uint8_t*>(known_good), sizeof known_good - 1) != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  static const bool ready = proven();
  static_cast<void>(ready);
  round_trip(data, size);
  return 0;
}
