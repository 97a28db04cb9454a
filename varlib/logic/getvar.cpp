// A variable shown as text with a format: the renderer's variables and the
// pieces of string templates.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "varlib/cast.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/varlib.h"

namespace {

// Text being edited is read in the variable's type through these.
constexpr const char* kEditedDate = "DD MM YYYY hh:mm:ss GMT";
constexpr const char* kEditedInt = "-0*";

// The getvar's variable type and the format to show it with.
struct shown {
  tml_variable_type type = TML_VAR_ERROR;
  std::string format;
  // Tells an empty format from none: without it a null format goes to the cast, while an empty
  // string is passed on as a format.
  bool has_format = false;
};

// Shared by measure and show, so that the size and the text come from the same type and format.
// The getvar's own format wins, then the variable's formatter, then none.
int prepare(const getvar* gv, tml_scope* scope, shown* out) {
  if (VarlibExists(scope, gv->name.c_str(), 0) == 0) return VARLIB_ERR_GETVAR;
  out->type = VarlibGetType(scope, gv->name.c_str());
  if (out->type == TML_VAR_ERROR) return VARLIB_ERR_GETVAR;
  if (VarlibIsValrefSpecified(&gv->format)) {
    auto format = VarlibValref(&gv->format, scope);
    if (!format) return format.error();
    // Copied at once, because the resolved text may lie in the shared result buffer, which the
    // next resolution can overwrite.
    out->format = format->str();
    out->has_format = true;
    return 0;
  }
  auto own = VarlibGetFormatter(scope, gv->name.c_str());
  if (!own) return own.error();
  if (*own != nullptr) {
    out->format = *own;
    out->has_format = true;
  }
  return 0;
}

int measure(const getvar* gv, tml_scope* scope, const char* strval) {
  shown s;
  if (const int rc = prepare(gv, scope, &s); rc < 0) return rc;
  const char* format = s.has_format ? s.format.c_str() : nullptr;
  if (strval == nullptr) {
    auto value = VarlibRead(scope, gv->name.c_str());
    if (!value) return value.error();
    return VarlibGetCastSize(*value, s.type, TML_VAR_STRING, format);
  }
  // Edited text is sized by the widest value of the type.
  switch (s.type) {
    case TML_VAR_INT: {
      // A sign and ten digits, as wide as a 32-bit integer gets in plain decimal. The edited text
      // itself is not parsed for sizing, so text that is not a number yet gives no error here.
      const int32_t widest = -2147483647;
      return VarlibGetCastSize(&widest, s.type, TML_VAR_STRING, format);
    }
    case TML_VAR_DATE: {
      // A fixed, valid date stands in for the edited one, which is not parsed here either.
      tml_datetime epoch{};
      epoch.year = 1970;
      epoch.month = 1;
      epoch.day = 1;
      return VarlibGetCastSize(&epoch, s.type, TML_VAR_STRING, format);
    }
    case TML_VAR_OPAQUE:
      // show copies edited opaque text unchanged and ignores the format, so its length plus the
      // terminator is the exact need.
      return static_cast<int>(std::strlen(strval)) + 1;
    default:
      return VarlibGetCastSize(strval, s.type, TML_VAR_STRING, format);
  }
}

int show(const getvar* gv, tml_scope* scope, std::span<char> buf, const char* strval) {
  if (buf.empty()) return 0;
  // Only the terminator fits. This returns before the variable is looked up, so a one-character
  // buffer gives 1 even for an unknown name.
  if (buf.size() == 1) {
    buf[0] = '\0';
    return 1;
  }
  shown s;
  if (const int rc = prepare(gv, scope, &s); rc < 0) return rc;
  const char* format = s.has_format ? s.format.c_str() : nullptr;
  const int size = static_cast<int>(buf.size());

  // Points to the value the store returned, to `strval`, or to one of the two locals below. Those
  // are declared outside the switch because the final cast still reads them after it.
  const void* value = nullptr;
  int32_t edited_int = 0;
  tml_datetime edited_date{};
  if (strval == nullptr) {
    auto read = VarlibRead(scope, gv->name.c_str());
    if (!read) return read.error();
    value = *read;
  } else {
    switch (s.type) {
      case TML_VAR_OPAQUE: {
        // Cuts to leave room for the terminator: ten characters into a buffer of 8 copy 7 and
        // return 8.
        const std::size_t n = std::min(std::strlen(strval), buf.size() - 1);
        std::memcpy(buf.data(), strval, n);
        buf[n] = '\0';
        return static_cast<int>(n) + 1;
      }
      case TML_VAR_INT: {
        // Edited integers and dates take two steps: the text is parsed with the fixed edit format,
        // then the value is shown with the getvar's format below. Text that does not parse ends
        // here with the cast's code, before `buf` is written.
        const int rc =
            VarlibCastValue(&edited_int, sizeof edited_int, TML_VAR_INT, strval, TML_VAR_STRING, kEditedInt);
        if (rc < 0) return rc;
        value = &edited_int;
        break;
      }
      case TML_VAR_DATE: {
        const int rc = VarlibCastValue(&edited_date, sizeof edited_date, TML_VAR_DATE, strval, TML_VAR_STRING,
                                       kEditedDate);
        if (rc < 0) return rc;
        value = &edited_date;
        break;
      }
      default:
        value = strval;
    }
  }
  return VarlibCastValue(buf.data(), size, TML_VAR_STRING, value, s.type, format);
}

}  // namespace

int VarlibGetvarSize(const getvar* gv, tml_scope* scope, const char* strval) {
  try {
    const int size = measure(gv, scope, strval);
    if (size < 0) return VarlibErr(size);
    // Raised to 1 so that the caller's buffer has room for at least the terminator.
    return size == 0 ? 1 : size;
  } catch (const std::bad_alloc&) {
    return VarlibErr(VARLIB_ERR_MEMORY);
  }
}

int VarlibGetvar(const getvar* gv, tml_scope* scope, std::span<char> buf, const char* strval) {
  // Copying the format into a std::string may throw; the exception is turned into a code here and
  // does not reach the caller.
  try {
    const int rc = show(gv, scope, buf, strval);
    return rc < 0 ? VarlibErr(rc) : rc;
  } catch (const std::bad_alloc&) {
    return VarlibErr(VARLIB_ERR_MEMORY);
  }
}
