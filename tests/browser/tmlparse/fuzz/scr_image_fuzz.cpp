// Fuzz entry point of the screen-image readers: any bytes as a compiled
// screen, read by the header and section readers and by every record reader
// at every position (tests/browser/tmlparse/scr_reader_check.h says what is
// checked). Random bytes rarely carry their own length in the header, so the
// sections are also read with the stored length made to match, which lets
// the fuzzer reach the section readers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "browser/tmlparse/scr_layout.h"
#include "tests/browser/tmlparse/scr_reader_check.h"

namespace {

void check_done(const ScrReaderCheck& check) {
  if (check.fault().empty()) return;
  std::fprintf(stderr, "%s\n", check.fault().c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > SCR_MAX_IMAGE) return 0;
  // An exact-size copy, so that the sanitizers see any read past the end.
  std::vector<uint8_t> image(data, data + size);
  ScrReaderCheck as_given(image);
  as_given.sections();
  // Record readers do not look at the header: once is enough.
  for (std::size_t pos = 0; pos <= size; ++pos) as_given.records_at(pos);
  check_done(as_given);

  if (size >= SCR_HEADER_SIZE && zuk::le::read16(image, SCR_HDR_LENGTH) != size) {
    zuk::le::write16(image, SCR_HDR_LENGTH, static_cast<uint16_t>(size));
    ScrReaderCheck patched(image);
    patched.sections();
    check_done(patched);
  }
  return 0;
}
