// Error lines of the store and the err.* variables of an error reset.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/card_data.h"
#include "varlib/error_line.h"
#include "varlib/varlib.h"

// Traces the code and hands it back, so that a caller can report and return in one statement.
int VarlibErr(int code) {
  tracelog_cv_post(2, trace_module_list::VARLIB, "(%d) %s", code, cvbr_errlow(code));
  return code;
}

namespace {

constexpr std::size_t kLineMax = 250;
// Includes the terminator, so a single part, such as a long string value, is cut to 149
// characters.
constexpr std::size_t kPieceSize = 150;

// The detailed line, built piece by piece; the first piece that does not fit
// ends it.
class ErrLine {
 public:
  // The format attribute counts the hidden object argument as the first, hence 2 and 3.
  bool add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (full_) return false;
    char piece[kPieceSize];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(piece, sizeof piece, fmt, ap);
    va_end(ap);
    // At 245 characters a 6-character part would make 251 and is dropped whole. The line then
    // stays closed, so that no later, shorter part, not even the final ".", follows a gap.
    if (line_.size() + std::strlen(piece) > kLineMax) {
      full_ = true;
      return false;
    }
    line_ += piece;
    return true;
  }
  const std::string& text() const { return line_; }

 private:
  std::string line_;
  bool full_ = false;
};

const char* cast_name(tml_variable_type type) {
  // Null for a value outside the four types; the caller then prints the number instead.
  switch (type) {
    case TML_VAR_INT: return " cast to int";
    case TML_VAR_STRING: return " cast to string";
    case TML_VAR_OPAQUE: return " cast to opaque";
    case TML_VAR_DATE: return " cast to date";
    default: return nullptr;
  }
}

// Adds the value, when there is one, and then the type. `data` must point to the representation
// that `type` names, as it is read through a cast.
void add_data(ErrLine& line, const char* sep, const void* data, tml_variable_type type) {
  switch (type) {
    case TML_VAR_INT:
      if (data != nullptr) line.add("%sdata: \"%i\"", sep, *static_cast<const int32_t*>(data));
      line.add("%stype: int", sep);
      break;
    case TML_VAR_STRING:
      if (data != nullptr) line.add("%sdata: \"%s\"", sep, static_cast<const char*>(data));
      line.add("%stype: string", sep);
      break;
    case TML_VAR_DATE:
      if (data != nullptr) {
        const auto* dt = static_cast<const tml_datetime*>(data);
        line.add("%sdata: \"%04i/%02i/%02i %02i:%02i:%02i\"", sep, dt->year, dt->month, dt->day,
                 dt->hours, dt->min, dt->sec);
      }
      line.add("%stype: date", sep);
      break;
    // Opaque bytes are never printed, only their type.
    case TML_VAR_OPAQUE: line.add("%stype: opaque", sep); break;
    case TML_VAR_ERROR: break;
    default: line.add("%sincorrect type: %i", sep, static_cast<int>(type)); break;
  }
}

}  // namespace

std::string varlib_err_line(int code, const char* name, const char* fmt, const void* data,
                            tml_variable_type type, tml_variable_type cast_type) {
  ErrLine line;
  line.add("(%d) %s\n", code, cvbr_strerror(code));
  // Stays empty until a part has been written, so the first part after the line break has no
  // leading comma.
  const char* sep = "";
  if (name != nullptr) {
    line.add("tmlvar: \"%s\"", name);
    sep = ", ";
  }
  if (fmt != nullptr) {
    line.add("%sformatter: \"%s\"", sep, fmt);
    sep = ", ";
  }
  // A card's data never goes into the line, which the trace file, the
  // system log and err.description keep.
  if (name != nullptr && varlib_card_data_var(name)) data = nullptr;
  // Must follow the card check above, which may have taken the value away; the type is still
  // named.
  add_data(line, sep, data, type);
  // A cast is named only when it changes the type; TML_VAR_ERROR stands for no cast.
  if (cast_type != type && cast_type != TML_VAR_ERROR) {
    if (const char* text = cast_name(cast_type))
      line.add("%s", text);
    else
      line.add(" cast to incorrect type: %i", static_cast<int>(cast_type));
  }
  line.add(".");
  return line.text();
}

int VarlibErrPrepare(int code, const char* name, const char* fmt, const void* data,
                     tml_variable_type type, tml_variable_type cast_type) {
  const std::string line = varlib_err_line(code, name, fmt, data, type, cast_type);
  // The line goes through "%s" because names, formatters and values in it may contain percent
  // signs, which must not be read as conversions.
  tracelog_cv_post(2, trace_module_list::VARLIB, "%s", line.c_str());
  return code;
}

// Installed by VarlibInit: what an error reset (cvbr_errlow(0)) writes.
// Results are ignored: a terminal whose configuration lacks one of these
// variables still resets the others.
void varlib_write_err_reset() {
  // Without a system scope there is nothing to write the variables into.
  if (system_scope == nullptr) return;
  const int32_t zero = 0;
  (void)VarlibCast(system_scope, "err.description", "OK", TML_VAR_STRING, nullptr, 0);
  (void)VarlibCast(system_scope, "err.baddata_reason", "", TML_VAR_STRING, nullptr, 0);
  (void)VarlibCast(system_scope, "err.code.low", &zero, TML_VAR_INT, nullptr, 0);
  (void)VarlibCast(system_scope, "err.code.high", &zero, TML_VAR_INT, nullptr, 0);
}
