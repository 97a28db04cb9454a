/*
 * Writes plain text to the display and reads the keys that answer it. The text goes out row by
 * row, and the row count that comes back tells the digit entry where to draw its stars. Both key
 * loops share one wait without limit, whose 0 for a failure ends them. Display failures are only
 * traced, so a prompt that did not show still takes keys.
 */
#include "browser/cvbr/engine/cvbr_messages.h"
#include "browser/cvbr/engine/cvbr_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr std::size_t kLineMax = 128;
constexpr int kMaxDigits = 31;

// A message whose display call fails is only partly seen: the failure is
// traced and whatever waits on the message goes on.
void trace_display_failure(const char* call, int rc) {
  if (rc < 0) TRACE(MAIN_APP, "%s: %d", call, rc);
}

// The next key pressed; 0 when the wait fails.
int next_key() {
  for (;;) {
    async_res res{};
    if (peripheral_wait(ASYNC_KEYBOARD, CVBR_WAIT_NO_LIMIT, &res) < 0) return 0;
    if (res.type == ASYNC_RES_KEY) return res.data.key_codes[0];
    if (res.type == ASYNC_RES_CHAR) return res.data.chr;
  }
}

}  // namespace

int disp_mess(const char* text) {
  trace_display_failure("HmiTextDisplayClear", HmiTextDisplayClear());
  int line = 0;
  std::string_view rest = text != nullptr ? text : "";
  for (;;) {
    const std::size_t nl = rest.find('\n');
    // Without a newline nl is npos, the largest size, so kLineMax decides the cut. Of a
    // 200-character line the first 128 are shown and the rest is dropped, not wrapped.
    const std::string one(rest.substr(0, std::min(nl, kLineMax)));
    trace_display_failure("HmiTextDisplayTextAscii",
                          HmiTextDisplayTextAscii(static_cast<uint32_t>(line), 0, one.c_str()));
    ++line;
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  trace_display_failure("HmiGraphicDisplay", HmiGraphicDisplay());
  return line;
}

int hmi_mess(const char* text, int key) {
  const int lines = disp_mess(text);
  if (key > 0) {
    for (;;) {
      const int k = next_key();
      // A failed wait must end the loop whatever the key asked for, or it could repeat for ever.
      if (k == 0 || key == CVBR_KEY_TIMEOUT || k == key) break;
    }
  }
  return lines;
}

int hmi_unsecure_pin(const char* text, std::span<char> buffer, int max, int* ok) {
  if (buffer.empty()) return -1;
  // One place is kept for the terminator: a buffer of 8 with max 10 takes 7 digits, and a negative
  // max takes none.
  max = std::clamp(max, 0, std::min(kMaxDigits, static_cast<int>(buffer.size()) - 1));
  std::string digits;
  *ok = 1;
  const int lines = disp_mess(text);
  for (;;) {
    const int k = next_key();
    if (k == 0) {
      *ok = 0;
      digits.clear();
      break;
    }
    if (k >= '0' && k <= '9') {
      if (static_cast<int>(digits.size()) < max) digits.push_back(static_cast<char>(k));
    } else if (k == CVBR_KEY_CLEAR) {
      if (!digits.empty()) digits.pop_back();
    } else if (k == CVBR_KEY_STOP) {
      digits.clear();
      *ok = 0;
      break;
    } else if (k == CVBR_KEY_ENTER) {
      break;
    }
    const std::string stars(digits.size(), '*');
    // Rows count from 0, so two rows of text put the stars on row 2. Clearing first removes the
    // star of a deleted digit.
    trace_display_failure("HmiTextDisplayClearLine", HmiTextDisplayClearLine(static_cast<uint16_t>(lines)));
    trace_display_failure("HmiTextDisplayTextAscii",
                          HmiTextDisplayTextAscii(static_cast<uint32_t>(lines), 0, stars.c_str()));
    trace_display_failure("HmiGraphicDisplay", HmiGraphicDisplay());
  }
  std::memcpy(buffer.data(), digits.data(), digits.size());
  buffer[digits.size()] = '\0';
  return 0;
}

int hmi_open() {
  // If the display fails to open, its code is returned and the channels stay unopened.
  if (const int rc = HmiDisplayOpen(0); rc != 0) return rc;
  return peripheral_init(1);
}

void hmi_close() {
  (void)peripheral_close(1);  // always 0
  HmiDisplayClose();
}
