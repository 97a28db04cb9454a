// Fuzz entry point of the debug-trace readers: the bytes fill the kernel's
// 1024-byte debug buffer, which the four readers walk. Their answers stay
// within what they can mean.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "browser/parsers/icc/icc_trace.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/common_globals.h"

namespace {

using zuk_fuzz::expect;

bool declare_lists() {
  bool ok = true;
  for (const char* n : {"card.emv.apdu_list", "card.emv.blocked_app_list"}) {
    // The call stands before "&& ok", so the second list is still declared when the first one
    // failed.
    ok = VarlibAddToScope(system_scope, n, TML_VAR_STRING, "", TML_VAR_STRING, 31, 0, nullptr) >= 0 && ok;
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = zuk_fuzz::start_store("icc_trace") != nullptr && declare_lists();
  expect(ready, "the store could not be set up");
  // Empties what the former input left, so a result depends on the current bytes alone.
  for (const char* n : {"card.emv.apdu_list", "card.emv.blocked_app_list"}) VarlibWrite(system_scope, n, "");
  std::array<uint8_t, 1024> trace{};
  // A short input leaves zeros behind it, and bytes past 1024 are ignored.
  std::copy(data, data + std::min(size, trace.size()), trace.begin());
  const int responses = parse_debug_buffer_for_apdu_storage(trace);
  // Counts three bytes at least for a response, so 1024 / 3 = 341 is the ceiling.
  expect(responses >= 0 && responses <= 1024 / 3, "impossible number of responses");
  const int flags = selection_debug_buffer_parse(trace);
  expect(flags >= 0 && (flags & ~(TRACE_APP_BLOCKED | TRACE_CARD_BLOCKED)) == 0, "unknown selection flags");
  const int blocked = parse_debug_buffer_for_blocked_app_storage(trace);
  // Compares the value itself: the listing must answer the flag's own bit or 0, not just something
  // non-zero.
  expect(blocked == (flags & TRACE_APP_BLOCKED), "the blocked listing disagrees with the selection");
  const int tries = parse_debug_buffer_for_pin_try_counter(trace);
  // A counter is one byte, 0 to 255, with -1 as the only other answer.
  expect(tries >= -1 && tries <= 255, "impossible PIN try counter");
  return 0;
}
