// Fuzz entry point of a form field's checks: a typed value judged against
// the field's kind and limits, and stored into its variable when it passes.
// Bytes: the field's kind (modulo their count; the seeds' bytes are below
// it, so new kinds go last), then whether the value is typed through the
// multi-tap editor (bit 0; else it is handed to the check as it is), then
// one byte per limit (equal, not equal, least, most: 0 none, 1 a text, 2 an
// integer, 3 a variable of the store, each read from the next zero-ended
// piece), then the pieces and the typed value: a text up to its first zero
// byte, as every caller hands it (the editor's buffer, a variable's value).
// A check answers 0 or -32206 with its reason written; a value that passed
// is in its variable (a password only as its digest) and passes its check
// again as the field reads it back. A number field whose mask has no sign
// never stores a negative number.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_check.h"
#include "browser/rnm/rnm_focus.h"
#include "cmake/fuzz_reach.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/errors.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib_access.h"

namespace {

using zuk_fuzz::expect;

struct field_kind {
  InputType input;
  tml_variable_type type;
  const char* var;
  const char* format;
};

constexpr std::array<field_kind, 9> kKinds = {{
    {INP_TEXT, TML_VAR_STRING, "f.text", ""},
    {INP_TEXTAREA, TML_VAR_STRING, "f.text", ""},
    {INP_NUMBER, TML_VAR_INT, "f.number", ""},
    {INP_NUMBER, TML_VAR_INT, "f.number", "-0*"},
    {INP_DATE, TML_VAR_DATE, "f.date", "YYYY/MM/DD"},
    {INP_DATE, TML_VAR_DATE, "f.date", "DD.MM.YY"},
    {INP_DATE, TML_VAR_DATE, "f.date", ""},
    {INP_PASSWORD, TML_VAR_STRING, "f.text", ""},
    // No sign in the mask: the field's check takes no negative number.
    {INP_NUMBER, TML_VAR_INT, "f.number", "0*"},
}};

// The store's variables a limit may name (fuzz_store.h's samples), and one
// that does not exist; never a field's own variable.
constexpr std::array<const char*, 6> kLimitVars = {"n", "k", "s", "when", "u", "no.such"};

constexpr const char* kReason = "err.baddata_reason";
// What the reason holds before a check: a refusal writes over it.
constexpr const char* kUnsaid = "-";

zuk_fuzz::Reach too_short{"a text refused as shorter than its least length"};
zuk_fuzz::Reach too_long{"a text refused as longer than its most length"};
zuk_fuzz::Reach not_equal{"a value refused as unlike the one it must equal"};
zuk_fuzz::Reach too_big{"a number refused as too big"};
zuk_fuzz::Reach too_small{"a number refused as too small"};
zuk_fuzz::Reach wrong_limit{"a number refused as its limit does not read as one"};
zuk_fuzz::Reach negative_unsigned{"a negative number refused by a number field without a sign"};
zuk_fuzz::Reach date_late{"a date refused as past its latest"};
zuk_fuzz::Reach no_date{"a typed text refused as no date"};
zuk_fuzz::Reach password_simple{"a password refused as too simple"};
zuk_fuzz::Reach password_digest{"a password stored as its digest"};
zuk_fuzz::Reach text_again{"a typed text stored and passing its check again"};
zuk_fuzz::Reach number_again{"a typed number stored and passing its check again"};
zuk_fuzz::Reach date_again{"a typed date stored and passing its check again"};

tml_scope* g_scope = nullptr;

std::string reason() {
  auto text = VarlibReadString(system_scope, kReason);
  expect(static_cast<bool>(text), "the reason cannot be read");
  return std::string(*text);
}

bool said(const std::string& why, int code) { return why == cvbr_strerror(code); }

// A minus then digits, one of them not zero: a negative number, as a check
// reads it.
bool negative_number(std::string_view text) {
  if (text.size() < 2 || text[0] != '-') return false;
  text.remove_prefix(1);
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         text.find_first_not_of('0') != std::string_view::npos;
}

// The field's variable back at its first value, the reason unsaid.
bool reset_store() {
  static const tml_datetime day{2026, 6, 15, 0, 0, 0, 0, 0};
  static const int32_t zero = 0;
  const auto set = [](tml_scope* scope, const char* name, tml_variable_type type, const void* value) {
    if (VarlibExists(scope, name, 1) == 1) return VarlibWrite(scope, name, value) >= 0;
    return VarlibAddToScope(scope, name, type, value, type, 24, 256, nullptr) == 0;
  };
  return zuk_fuzz::set_samples(g_scope) && set(g_scope, "f.text", TML_VAR_STRING, "") &&
         set(g_scope, "f.number", TML_VAR_INT, &zero) && set(g_scope, "f.date", TML_VAR_DATE, &day) &&
         set(system_scope, kReason, TML_VAR_STRING, kUnsaid);
}

// The bytes after `at` up to the next zero byte (or the end); `at` moves
// past it.
std::string piece(std::string_view data, std::size_t& at) {
  const std::size_t end = std::min(data.find('\0', at), data.size());
  std::string out(data.substr(at, end - at));
  at = end < data.size() ? end + 1 : end;
  return out;
}

void set_limit(valref& ref, uint8_t kind, const std::string& text) {
  VarlibValrefFree(&ref);
  switch (kind % 4) {
    case 1:
      VarlibValrefSet(&ref, VALREF_STRING, text.c_str(), 0);
      break;
    case 2: {
      const auto value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
      VarlibValrefSet(&ref, VALREF_INT, &value, 0);
      break;
    }
    case 3:
      VarlibValrefSet(&ref, VALREF_VARNAME,
                      kLimitVars[text.empty() ? 0 : static_cast<uint8_t>(text[0]) % kLimitVars.size()], 0);
      break;
    default:
      break;
  }
}

// A field of `kind` with its limits, prepared from its variable.
struct Field {
  rnm_focus_element element;
  fpm_cx f;
  int prepared = 0;

  explicit Field(const field_kind& kind) {
    element.type = RNM_INPUT;
    rnm_input& in = element.focusElements.input;
    in.type = kind.input;
    in.varname = kind.var;
    in.formatter = kind.format;
    in.scope = g_scope;
    f.scope = g_scope;
  }
  ~Field() {
    rnm_input& in = element.focusElements.input;
    for (valref* ref : {&in.equal, &in.not_equal, &in.input_min, &in.input_max}) VarlibValrefFree(ref);
  }
  rnm_input& in() { return element.focusElements.input; }
};

// The check of `typed` (through the editor or as it is), then what it says.
int judge(Field& field, const field_kind& kind, std::string_view typed, bool edited) {
  expect(reset_store(), "the store refuses the field's variables");
  field.prepared = FpmInputInit(&field.f, &field.element);
  if (field.prepared < 0) return field.prepared;
  typed = typed.substr(0, typed.find('\0'));
  int rc = 0;
  if (edited) {
    const std::string text(typed);
    if (const int typed_rc = FpmInput(&field.f, 0, text.c_str(), 0); typed_rc < 0) return typed_rc;
    rc = FpmInputDone(&field.f, 1);
    typed = field.f.input_buf;
  } else {
    expect(field.f.accept != nullptr, "a text field without its check");
    rc = field.f.accept(&field.f, typed, true);
  }
  expect(rc == 0 || rc == FPM_ERR_BADDATA, "a check answered outside its codes");
  const std::string why = reason();
  if (rc == FPM_ERR_BADDATA) {
    expect(why != kUnsaid, "a refusal without its reason");
    if (said(why, FPM_ERR_NOT_EQUAL)) not_equal.hit();
    if (kind.type == TML_VAR_STRING && kind.input != INP_PASSWORD) {
      if (said(why, FPM_ERR_TOO_SHORT)) too_short.hit();
      if (said(why, FPM_ERR_TOO_LONG)) too_long.hit();
    }
    if (kind.type == TML_VAR_INT) {
      if (said(why, FPM_ERR_TOO_BIG)) too_big.hit();
      if (said(why, FPM_ERR_TOO_SMALL)) too_small.hit();
      if (why.rfind("Wrong ", 0) == 0) wrong_limit.hit();
      if (field.f.sign == 0 && said(why, FPM_ERR_ASSIGN) && negative_number(typed)) negative_unsigned.hit();
    }
    if (kind.type == TML_VAR_DATE) {
      if (said(why, FPM_ERR_WRONG_MAX)) date_late.hit();
      if (why.empty()) no_date.hit();
    }
    if (kind.input == INP_PASSWORD && said(why, FPM_ERR_PASSWORD)) password_simple.hit();
    return rc;
  }
  expect(why == kUnsaid, "a value passed with a reason");
  if (kind.input == INP_PASSWORD) {
    auto stored = VarlibReadString(g_scope, kind.var);
    expect(stored && *stored != typed, "a password stored in clear");
    password_digest.hit();
    return rc;
  }
  if (kind.type == TML_VAR_STRING) {
    auto stored = VarlibReadString(g_scope, kind.var);
    expect(stored && *stored == typed, "a text stored otherwise than typed");
  }
  if (kind.type == TML_VAR_INT && field.f.sign == 0) {
    auto stored = VarlibReadInt(g_scope, kind.var);
    expect(stored && *stored >= 0, "a number field without a sign stored a negative number");
  }
  // What was stored, read back as the field reads it, passes again.
  expect(FpmCheckInput(&field.f, &field.element) == 0, "a stored value fails its own check");
  if (kind.type == TML_VAR_STRING) text_again.hit();
  if (kind.type == TML_VAR_INT) number_again.hit();
  if (kind.type == TML_VAR_DATE) date_again.hit();
  return rc;
}

// A text field of least length 3 takes "abc" typed and refuses "ab" as too
// short, else nothing below is fuzzed.
bool start() {
  g_scope = zuk_fuzz::start_store("fuzz_fpm_check");
  if (g_scope == nullptr || !reset_store()) return false;
  for (const char* typed : {"abc", "ab"}) {
    Field field(kKinds[0]);
    const int32_t least = 3;
    VarlibValrefSet(&field.in().input_min, VALREF_INT, &least, 0);
    const int rc = judge(field, kKinds[0], typed, true);
    if (rc != (std::strlen(typed) == 3 ? 0 : FPM_ERR_BADDATA)) return false;
  }
  return reason() == cvbr_strerror(FPM_ERR_TOO_SHORT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  expect(ready, "a field's check is not reached");
  zuk_fuzz::quiet_trace();
  if (size < 6 || size > 4096) return 0;
  const field_kind& kind = kKinds[data[0] % kKinds.size()];
  const bool edited = (data[1] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 6;
  Field field(kind);
  valref* limits[] = {&field.in().equal, &field.in().not_equal, &field.in().input_min, &field.in().input_max};
  for (std::size_t i = 0; i < std::size(limits); ++i) {
    if (data[2 + i] % 4 != 0) set_limit(*limits[i], data[2 + i], piece(bytes, at));
  }
  (void)judge(field, kind, bytes.substr(at), edited);
  return 0;
}
