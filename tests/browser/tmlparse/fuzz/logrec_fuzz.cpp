// Fuzz entry point of the log-record reader: any bytes as a stored log,
// walked record by record forwards and backwards by the markers, each piece
// read as a record and rendered through a layout without variables, as the
// log pages do. Every name and value read must lie inside the input, or be
// a value text of the dictionary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_log_render.h"
#include "browser/tmlparse/tml_post.h"
#include "browser/tmlparse/tml_post_read.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

namespace {

// A value token's text of the dictionary (a name or value written as a token).
bool dictionary_text(const char* text) {
  for (unsigned token = BXML_FIRST_VALUE_TOKEN; token <= 0xFF; ++token) {
    if (bxml_value_entry(tml_dictionary, token) == text) return true;
  }
  return false;
}

void check_inside(const tml_logvars& vars, const uint8_t* start, std::size_t size) {
  for (const tml_logvars_item& item : vars.vars) {
    for (const char* text : {item.name, item.value}) {
      const auto* at = reinterpret_cast<const uint8_t*>(text);
      if (at < start || at >= start + size) {
        if (!dictionary_text(text)) std::abort();
        continue;
      }
      if (std::memchr(at, 0, static_cast<std::size_t>(start + size - at)) == nullptr) std::abort();
    }
  }
}

// <layout name="r"><p>x</p></layout>
std::vector<uint8_t> plain_layout() {
  return {0xC0 | element_layout, attr_name, 0x03, 'r', 0x00, 0x01, 0x40 | element_p, 0x03, 'x', 0x00, 0x01, 0x01};
}

void read_piece(tml_log_ctx* display, const std::vector<uint8_t>& log, int from, int to) {
  std::vector<uint8_t> piece(log.begin() + from, log.begin() + to);
  tml_logvars vars;
  const int len = parse_single_log_record(piece.data(), static_cast<int>(piece.size()), &vars);
  if (len > static_cast<int>(piece.size())) std::abort();
  if (len > 0) check_inside(vars, piece.data(), piece.size());
  if (display == nullptr) return;
  std::vector<uint8_t> out(256);
  int size = static_cast<int>(piece.size());
  const int written = tml_parse_log(display, piece.data(), &size, out.data(), static_cast<int>(out.size()),
                                    GENERAL_LOG, nullptr, nullptr, nullptr);
  if (written > static_cast<int>(out.size()) || size < 0 || size > static_cast<int>(piece.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  if (size > 0x10000) return 0;
  const std::vector<uint8_t> log(data, data + size);
  const std::vector<uint8_t> layout = plain_layout();
  tml_log_ctx* display = tml_log_parse_init(nullptr, 1, "", layout.data(), static_cast<int>(layout.size()), 4);
  const int n = static_cast<int>(size);

  // Forwards, from marker to marker, as the forward reader cuts the log.
  int at = 0;
  for (;;) {
    int next = at;
    const int rc = get_next_log_record(log.data(), n, &next);
    if (rc != 0) {
      if (at < n) read_piece(display, log, at, n);
      break;
    }
    if (next <= at || next + 4 > n) std::abort();
    read_piece(display, log, at, next);
    at = next;
  }
  // Backwards, as the reverse reader does.
  int end = n;
  while (end > 0) {
    int start = end;
    if (get_prev_log_record(log.data(), &start) != 0) {
      read_piece(display, log, 0, end);
      break;
    }
    if (start < 0 || start + 4 > end) std::abort();
    if (start == end) break;
    read_piece(display, log, start, end);
    end = start;
  }
  // The whole log as one run of records.
  read_piece(display, log, 0, n);
  tml_log_parse_finalize(display);
  return 0;
}
