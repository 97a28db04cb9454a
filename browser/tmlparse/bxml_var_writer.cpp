// The post builders' writers of variables: a value as an inline string and
// a type as its value token.
#include <cstdlib>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/bxml_writer.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

// How a date leaves the terminal in posts and log records.
constexpr const char* kPostDateFormat = "DD MM YYYY hh:mm:ss GMT";

}  // namespace

int write_var(uint8_t** pos, const uint8_t* limit, tml_scope* scope, const char* name) {
  if (*pos >= limit) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  const tml_variable_type type = VarlibGetType(scope, name);
  if (type == TML_VAR_ERROR) return BXML_FAIL(-2);
  const zuk::Result<const void*> value = VarlibRead(scope, name);
  if (!value) return BXML_FAIL(-2);
  void* text = nullptr;
  const char* format = type == TML_VAR_DATE ? kPostDateFormat : nullptr;
  if (VarlibConvert(*value, type, TML_VAR_STRING, format, &text) < 0 || text == nullptr) {
    std::free(text);
    return BXML_FAIL(-2);
  }
  const int rc = write_string(pos, limit, static_cast<const char*>(text));
  std::free(text);
  return rc == 0 ? 0 : BXML_FAIL(rc);
}

int get_attrvalue_type(tml_scope* scope, const char* name) {
  switch (VarlibGetType(scope, name)) {
    case TML_VAR_INT:
      return attrvalue_integer;
    case TML_VAR_STRING:
      return attrvalue_string;
    case TML_VAR_OPAQUE:
      return attrvalue_opaque;
    case TML_VAR_DATE:
      return attrvalue_date;
    default:
      return BXML_FAIL(BXML_ERR_VARLIB);
  }
}
