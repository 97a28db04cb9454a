// Attribute values into value references: variable names, script calls,
// expressions, string and opaque constants.
#include <cstring>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "utils/common/char_class.h"
#include "varlib/varlib.h"

namespace {

// Sorts an attribute's value into a variable, script, expression, string or opaque reference. The
// byte after the attribute start selects the opaque reader or the text path, where a prefix
// decides the type and is cut off. References point at the bytes read and do not own them, so
// those bytes must outlive them.
bool starts_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != (b >= 'A' && b <= 'Z' ? b + 32 : b)) return false;
  }
  return true;
}

int read_opaque(tml_parser_state* ps, tml_valref* ref) {
  ++ps->p;  // OPAQUE
  uint32_t len = 0;
  if (const int rc = parse_uintvar(ps, &len); rc != 0) return BXML_FAIL(rc);
  // The reference keeps its length in 16 bits, so a longer value would be cut.
  if (len > 0xFFFF) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  if (static_cast<std::size_t>(ps->limit - ps->p) < len) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  *ref = tml_valref_bytes(ps->p, static_cast<uint16_t>(len));
  ps->p += len;
  return 0;
}

}  // namespace

int parse_valref(tml_parser_state* ps, tml_valref* ref) {
  ++ps->p;  // the attribute start byte
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (*ps->p == BXML_OPAQUE) return read_opaque(ps, ref);
  const char* text = nullptr;
  if (const int rc = parse_string(ps, &text, 0); rc != 0) return BXML_FAIL(rc);
  const std::string_view value{text};
  constexpr std::string_view kVar = "tmlvar:";
  constexpr std::string_view kVarUri = "tmlvar://";
  constexpr std::string_view kFunc = "func:";
  constexpr std::string_view kExp = "exp:";
  // Lengths count the 0 byte, as the values are stored.
  const std::size_t len = value.size() + 1;
  if (len >= 4 && starts_nocase(value, kVar) && !(len > 8 && starts_nocase(value, kVarUri))) {
    const char* name = text + kVar.size();
    // An unknown variable fails the compile here. For "tmlvar:total" the name looked up is
    // "total", stored with length 6.
    if (VarlibExists(ps->scope, name, 0) != 1) return BXML_FAIL(BXML_ERR_VAR_NOT_FOUND);
    *ref = tml_valref_text(tml_valref_var, name);
  } else if (value.starts_with(kFunc)) {
    *ref = tml_valref_text(tml_valref_script, text + kFunc.size());
  } else if (value.starts_with(kExp)) {
    *ref = tml_valref_text(tml_valref_exp, text + kExp.size());
  } else {
    *ref = tml_valref_text(tml_valref_string, text);
  }
  return 0;
}
