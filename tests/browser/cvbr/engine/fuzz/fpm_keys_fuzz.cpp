// Fuzz entry point of the multi-tap editor: the first bytes choose the field
// (kind, format, keypad, language, size), the rest are key codes of two
// bytes each, flags included. The raw text must stay terminated inside its
// buffer with the cursor within it, and the text shown too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_edit.h"
#include "browser/cvbr/engine/fpm_keymate.h"
#include "browser/rnm/rnm_focus.h"

namespace {

struct field_kind {
  InputType input;
  uint8_t type;
  const char* format;
};

constexpr std::array<field_kind, 7> kKinds = {{
    {INP_TEXT, TML_VAR_STRING, "c*"},
    {INP_TEXTAREA, TML_VAR_STRING, "cccc-cc"},
    {INP_NUMBER, TML_VAR_INT, "-0*"},
    {INP_NUMBER, TML_VAR_INT, "0*"},
    {INP_DATE, TML_VAR_DATE, "YYYY/MM/DD"},
    {INP_PASSWORD, TML_VAR_STRING, "c#*"},
    {INP_NUMBER, TML_VAR_INT, "-n,nnn,nn0.00"},
}};

void check(const fpm_cx& f) {
  const void* raw_end = std::memchr(f.input_buf, 0, sizeof f.input_buf);
  const void* shown_end = std::memchr(f.buf, 0, sizeof f.buf);
  if (raw_end == nullptr || shown_end == nullptr) std::abort();
  const auto len = static_cast<int>(std::strlen(f.input_buf));
  if (f.pos < 0 || f.pos > len || f.blink_count < 0) std::abort();
  if (f.blink_count > 0 && f.pos >= len) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const field_kind& kind = kKinds[data[0] % kKinds.size()];
  rnm_input input;
  input.type = kind.input;
  input.size = data[1] % 140;
  const fpm_key_table table = fpm_build_key_table(data[2] % 3, static_cast<language_id>((data[2] / 3) % 3));
  fpm_cx f;
  f.input = &input;
  f.type = kind.type;
  f.format = kind.format;
  f.sign = kind.format[0] == '-' ? 1 : 0;
  f.lang_table = &table;
  if (fpm_clear_field(&f) < 0) return 0;
  const int phone_like = data[1] >= 140 ? 0 : 1;
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    const int code = data[i] | (data[i + 1] << 8);
    (void)FpmInput(&f, code, nullptr, phone_like);
    check(f);
  }
  return 0;
}
