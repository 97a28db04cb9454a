// String templates: a text in which %1 .. %9 stand for the template's
// getvars and \% for a percent sign, expanded into a string variable.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "varlib/logic/compiled_logic.h"
#include "varlib/varlib.h"

namespace {

int fail(const strtemplate& t) {
  return VarlibErrPrepare(VARLIB_ERR_STRING_TEMPLATE, t.varname.c_str(), nullptr, nullptr, TML_VAR_ERROR,
                          TML_VAR_ERROR);
}

// Appends the shown text of the N-th getvar (from 1); false when there is
// no such getvar or it cannot be shown.
bool append_getvar(const strtemplate& t, char digit, tml_scope* scope, std::string* out) {
  if (digit < '1' || digit > '9') return false;
  const auto n = static_cast<std::size_t>(digit - '0');
  if (n > t.getvar_list.size()) return false;
  const getvar* gv = &t.getvar_list[n - 1];
  const int size = VarlibGetvarSize(gv, scope, nullptr);
  if (size < 1) return false;
  std::vector<char> text(static_cast<std::size_t>(size));
  const int written = VarlibGetvar(gv, scope, text, nullptr);
  if (written < 1) return false;
  out->append(text.data(), static_cast<std::size_t>(written) - 1);
  return true;
}

int expand(const strtemplate& t, tml_scope* scope) {
  const char* target = t.varname.c_str();
  if (VarlibExists(scope, target, 0) == 0 || VarlibGetType(scope, target) != TML_VAR_STRING) return fail(t);
  const std::string_view text = t.formatter;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (c != '%') {
      out += c;
    } else {
      if (i + 1 == text.size() || !append_getvar(t, text[i + 1], scope, &out)) return fail(t);
      ++i;
    }
  }
  const int rc = VarlibWrite(scope, target, out.c_str());
  return rc < 0 ? rc : 0;
}

}  // namespace

int VarlibStrtemplates(std::span<const strtemplate> list, tml_scope* scope) {
  if (scope == nullptr) return VarlibErr(VARLIB_ERR_SCOPE);
  try {
    for (const strtemplate& t : list) {
      if (const int rc = expand(t, scope); rc < 0) return rc;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return VarlibErr(VARLIB_ERR_MEMORY);
  }
}
