// A checkbox group's variable keeps only values its checkboxes offer.
#include <algorithm>
#include <new>
#include <string>

#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "varlib/varlib.h"

namespace {

// The values the group's checkboxes offer, or a negative code.
int offered(const var_name_ref& group, tml_scope* scope, std::vector<std::string>* out) {
  for (const rnm_input* input : group.inputs) {
    // A checkbox without a value offers the empty string, so the empty token in "a;;b" counts as
    // offered and stays.
    if (!VarlibIsValrefSpecified(&input->value)) {
      out->emplace_back();
      continue;
    }
    const auto text = VarlibValref(&input->value, scope);
    if (!text) return RNM_ERR_VALREF;
    out->push_back(text->str());
  }
  return 0;
}

int reset_group(var_name_ref& group) {
  tml_scope* const scope = rnm_glob->scope;
  valref var;
  if (VarlibValrefSet(&var, VALREF_VARNAME, group.name.c_str(), 0) < 0) return RNM_ERR_MEMORY;
  const auto value = VarlibValref(&var, scope);
  if (!value) return RNM_ERR_VARLIB;
  std::string text = value->str();
  std::vector<std::string> values;
  if (const int rc = offered(group, scope, &values); rc < 0) return rc;
  bool removed = false;
  std::size_t at = 0;
  // With "a;x;b" and the values a and b offered, "a" moves `at` to 2, "x;" is erased there, and
  // "b" is then read at 2 again, leaving "a;b".
  while (at < text.size()) {
    const std::size_t sep = text.find(';', at);
    const std::size_t end = sep == std::string::npos ? text.size() : sep;
    // The view points into `text`, so it is taken anew on each pass and not used after the erase.
    const std::string_view token(text.data() + at, end - at);
    if (std::find(values.begin(), values.end(), token) != values.end()) {
      at = end + 1;
      continue;
    }
    // The separator after the token goes with it; a last token leaves the
    // one before it.
    text.erase(at, sep == std::string::npos ? end - at : end - at + 1);
    removed = true;
  }
  // An unchanged list is not written. The flag is set only after everything succeeded, so a failed
  // group is tried again on the next call.
  if (removed && VarlibWrite(scope, group.name.c_str(), text.c_str()) < 0) return RNM_ERR_VARLIB;
  group.change_flag = 1;
  return 0;
}

}  // namespace

int RnmResetCheckboxVar(rnm_cx* rnm, rnm_focus_element* focus_elem) {
  if (rnm == nullptr || focus_elem == nullptr || focus_elem->type != RNM_INPUT) return 0;
  const rnm_input& input = focus_elem->focusElements.input;
  if (input.type != INP_CHECKBOX) return 0;
  auto& groups = rnm_glob->cb_vars;
  const auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const var_name_ref& g) { return g.name == input.varname; });
  // A group already handled, or one not registered under this variable name, counts as success.
  if (group == groups.end() || group->change_flag != 0) return 0;
  int rc = 0;
  // The strings and vectors above may throw when memory runs out; callers expect a code.
  try {
    rc = reset_group(*group);
  } catch (const std::bad_alloc&) {
    rc = RNM_ERR_MEMORY;
  }
  return rc < 0 ? rnm_error_handler(rc) : 0;
}
