// Validators of the form's inputs: text, password, numbers and dates.
#include "browser/cvbr/engine/fpm_check.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/rnm/rnm_focus.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/common/sha1.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/cast.h"
#include "varlib/datetime.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

// "Wrong %s check" with the check's name, cut to this many characters.
constexpr std::size_t kReasonMax = 64;
// The format references of a date are written in.
constexpr const char* kRefDateFormat = "YYYY/MM/DD";

int bad_data(const char* reason) {
  // The check fails all the same; only the bad-data screen misses its reason.
  if (const int rc = VarlibCast(system_scope, "err.baddata_reason", reason, TML_VAR_STRING, nullptr, 0);
      rc < 0)
    TRACE(FPM, "VarlibCast err.baddata_reason: %d", rc);
  return FPM_ERR_BADDATA;
}

int bad_data_code(int code) {
  return bad_data(cvbr_strerror(code));
}

// For a limit that cannot be read or converted, as against one the input breaks: the text names
// the check at fault.
int wrong_check(const char* which) {
  char reason[kReasonMax + 1];
  std::snprintf(reason, sizeof reason, cvbr_strerror(FPM_ERR_WRONG_CHECK), which);
  return bad_data(reason);
}

// The input's own scope wins over the form's, for reading limits as well as for the store. The
// input must be set, which ok establishes.
tml_scope* input_scope(const fpm_cx* f) {
  return f->input->scope != nullptr ? f->input->scope : f->scope;
}

bool ok(const fpm_cx* f) {
  return f != nullptr && f->input != nullptr;
}

// The text checks on `text`, with the lengths of `length`, then the store
// when asked for.
int check_text(fpm_cx* f, std::string_view text, std::size_t length, bool store) {
  const rnm_input& in = *f->input;
  tml_scope* scope = input_scope(f);
  // The checks stop at the first failure, so a text that is both unequal and too short reports the
  // inequality. An unspecified limit is skipped, while one that cannot be evaluated fails the
  // input.
  if (VarlibIsValrefSpecified(&in.equal)) {
    auto v = VarlibValref(&in.equal, scope);
    if (!v) return bad_data_code(FPM_ERR_WRONG_EQUAL);
    if (v->view() != text) return bad_data_code(FPM_ERR_NOT_EQUAL);
  }
  if (VarlibIsValrefSpecified(&in.not_equal)) {
    auto v = VarlibValref(&in.not_equal, scope);
    if (!v) return bad_data_code(FPM_ERR_WRONG_NOT_EQUAL);
    if (v->view() == text) return bad_data_code(FPM_ERR_EQUAL);
  }
  if (VarlibIsValrefSpecified(&in.input_min)) {
    auto v = VarlibValrefInt(&in.input_min, scope);
    if (!v) return bad_data_code(FPM_ERR_WRONG_MIN);
    if (static_cast<long long>(length) < *v) return bad_data_code(FPM_ERR_TOO_SHORT);
  }
  if (VarlibIsValrefSpecified(&in.input_max)) {
    auto v = VarlibValrefInt(&in.input_max, scope);
    if (!v) return bad_data_code(FPM_ERR_WRONG_MAX);
    if (static_cast<long long>(length) > *v) return bad_data_code(FPM_ERR_TOO_LONG);
  }
  if (!store) return 0;
  // A string_view need not end in a zero byte, so a terminated copy is made for the cast.
  if (VarlibCast(scope, in.varname.c_str(), std::string(text).c_str(), TML_VAR_STRING, nullptr, 0) < 0)
    return bad_data_code(FPM_ERR_ASSIGN);
  return 0;
}

// Parses into 64 bits and narrows only at the store, so 3000000000 is read in full and refused as
// too big instead of wrapping. The limits are compared in the wide type too.
int number_validator(fpm_cx* f, std::string_view digits, bool store, bool is_signed) {
  if (!ok(f)) return FPM_ERR_UNKNOWN;
  const rnm_input& in = *f->input;
  tml_scope* scope = input_scope(f);
  const char* text = digits.data();
  const char* end = text + digits.size();
  long long value = 0;
  // Empty text skips the parse and counts as 0, which still has to meet the limits: with input_min
  // 1 it fails as too small.
  if (text != end) {
    const auto [p, ec] = std::from_chars(text, end, value);
    // Beyond 64 bits there is no value to compare, so the leading sign tells which end was passed.
    if (ec == std::errc::result_out_of_range)
      return bad_data_code(*text == '-' ? FPM_ERR_TOO_SMALL : FPM_ERR_TOO_BIG);
    // The whole text must be consumed, so "12a" fails although 12 parses, and a lone "-" fails for
    // want of digits. "-5" parses but is refused for an unsigned input.
    if (ec != std::errc{} || p != end || (!is_signed && value < 0)) return bad_data_code(FPM_ERR_ASSIGN);
  }
  if (value > INT32_MAX) return bad_data_code(FPM_ERR_TOO_BIG);
  if (value < INT32_MIN) return bad_data_code(FPM_ERR_TOO_SMALL);
  struct Check {
    const valref* ref;
    const char* name;
    bool (*fails)(long long value, long long limit);
    int code;
  };
  // The order of the rows decides which reason is given when several limits are broken. Bounds are
  // inclusive: with input_max 100, the value 100 passes and 101 fails.
  const Check checks[] = {
      {&in.equal, "equal", [](long long v, long long l) { return v != l; }, FPM_ERR_NOT_EQUAL},
      {&in.not_equal, "not_equal", [](long long v, long long l) { return v == l; }, FPM_ERR_EQUAL},
      {&in.input_max, "input_max", [](long long v, long long l) { return v > l; }, FPM_ERR_TOO_BIG},
      {&in.input_min, "input_min", [](long long v, long long l) { return v < l; }, FPM_ERR_TOO_SMALL},
  };
  for (const Check& c : checks) {
    if (!VarlibIsValrefSpecified(c.ref)) continue;
    auto limit = VarlibValrefInt(c.ref, scope);
    if (!limit) return wrong_check(c.name);
    if (c.fails(value, *limit)) return bad_data_code(c.code);
  }
  if (!store) return 0;
  const auto stored = static_cast<int32_t>(value);
  if (VarlibCast(scope, in.varname.c_str(), &stored, TML_VAR_INT, nullptr, 0) < 0)
    return bad_data_code(FPM_ERR_ASSIGN);
  return 0;
}

bool is_upper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_lower(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

// The length is counted in bytes, and a byte outside A-Z and a-z counts as other, be it a digit, a
// space or part of a multi-byte character. "Abcde1" has all three kinds but only 6 bytes and
// fails; "Abcdef1" passes.
bool fpm_password_complex(std::string_view text) {
  bool upper = false;
  bool lower = false;
  bool other = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    upper = upper || is_upper(c);
    lower = lower || is_lower(c);
    other = other || (!is_upper(c) && !is_lower(c));
  }
  return text.size() > 6 && upper && lower && other;
}

int fpm_text_validator(fpm_cx* f, std::string_view text, bool store) {
  if (!ok(f)) return FPM_ERR_UNKNOWN;
  return check_text(f, text, text.size(), store);
}

int fpm_password_validator(fpm_cx* f, std::string_view clear, bool store) {
  if (!ok(f)) return FPM_ERR_UNKNOWN;
  // Has to be judged on the clear text, because the digest no longer shows it.
  if (!fpm_password_complex(clear)) return bad_data_code(FPM_ERR_PASSWORD);
  // The variable keeps the digest, never the password itself.
  struct {
    tml_opaque head;
    uint8_t bytes[SHA1_DIGEST_SIZE];
  } digest{};
  sha1_state sha;
  sha.update({reinterpret_cast<const uint8_t*>(clear.data()), clear.size()});
  sha.final(digest.bytes);
  digest.head.length = SHA1_DIGEST_SIZE;
  digest.head.bytes = digest.bytes;
  void* text = nullptr;
  if (VarlibConvert(&digest.head, TML_VAR_OPAQUE, TML_VAR_STRING, nullptr, &text) < 0 || text == nullptr)
    return bad_data_code(FPM_ERR_SHA1_CAST);
  const std::string hashed = static_cast<const char*>(text);
  std::free(text);
  // Equality limits are compared with the digest's text, so their references must hold a digest in
  // the same form. Length limits count what was typed: input_min 8 refuses a 7-character password
  // however long the digest text is.
  const int rc = check_text(f, hashed, clear.size(), store);
  // A check without store adds nothing, because it has not put the digest into the variable.
  if (rc == 0 && store) f->passwords_passed.push_back(f->input);
  return rc;
}

int fpm_signed_validator(fpm_cx* f, std::string_view text, bool store) {
  return number_validator(f, text, store, true);
}

int fpm_unsigned_validator(fpm_cx* f, std::string_view text, bool store) {
  return number_validator(f, text, store, false);
}

int fpm_date_validator(fpm_cx* f, std::string_view text, bool store) {
  if (!ok(f)) return FPM_ERR_UNKNOWN;
  const rnm_input& in = *f->input;
  tml_scope* scope = input_scope(f);
  std::string format = in.formatter;
  // The input's own format comes first, then the variable's if it is a date, then the default for
  // dates. The chosen one serves both to parse the text and to store the date.
  if (format.empty() && VarlibGetType(scope, in.varname.c_str()) == TML_VAR_DATE) {
    auto var_format = VarlibGetFormatter(scope, in.varname.c_str());
    if (var_format && *var_format != nullptr) format = *var_format;
  }
  if (format.empty()) format = VarlibDefaultFormatter(TML_VAR_DATE);
  tml_datetime date{};
  // Matching the format is not enough: the parsed date must also pass ValidateDatetime before it
  // is compared.
  if (VarlibDatePureUnformat(&date, std::string(text).c_str(), format.c_str()) < 0 || ValidateDatetime(&date) < 0)
    return bad_data("");
  struct Check {
    const valref* ref;
    const char* name;
    bool (*fails)(int cmp);
    int code;
  };
  // The comparison is read by its sign: above zero, the typed date is later than the limit.
  // 2031/01/01 against a maximum of 2030/12/31 therefore fails, while an equal date passes.
  const Check checks[] = {
      {&in.equal, "equal", [](int cmp) { return cmp != 0; }, FPM_ERR_NOT_EQUAL},
      {&in.not_equal, "not_equal", [](int cmp) { return cmp == 0; }, FPM_ERR_EQUAL},
      {&in.input_max, "input_max", [](int cmp) { return cmp > 0; }, FPM_ERR_WRONG_MAX},
      {&in.input_min, "input_min", [](int cmp) { return cmp < 0; }, FPM_ERR_WRONG_MIN},
  };
  for (const Check& c : checks) {
    if (!VarlibIsValrefSpecified(c.ref)) continue;
    auto ref = VarlibValref(c.ref, scope);
    if (!ref) return wrong_check(c.name);
    tml_datetime limit{};
    const std::string limit_text = ref->str();
    if (Format(limit_text.c_str(), kRefDateFormat, TML_VAR_DATE, 0, &limit, sizeof limit) < 0)
      return wrong_check(c.name);
    if (c.fails(VarlibCompareDatetime(&date, &limit))) return bad_data_code(c.code);
  }
  if (!store) return 0;
  if (VarlibCast(scope, in.varname.c_str(), &date, TML_VAR_DATE, format.c_str(), 0) < 0)
    return bad_data_code(FPM_ERR_ASSIGN);
  return 0;
}
