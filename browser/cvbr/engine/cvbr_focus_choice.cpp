// The operations of lists, check boxes and radio buttons.
#include <new>
#include <string>
#include <string_view>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus_ops.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/http/http_post.h"
#include "browser/rnm/rnm_focus.h"
#include "browser/rnm/rnm.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

constexpr int kChoiceKey00 = 0x8B;

bool digit_key(int key) {
  return key >= '0' && key <= '9';
}

int render_error(int line) {
  cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), line);
  return CVBR_ERR_RNM;
}

int render(int command, rnm_focus_element* element, int line) {
  if (cvbr_context.rnm == nullptr) return 0;
  if (RnmRender(cvbr_context.rnm, command, element) == nullptr && RnmErrno() != 0) return render_error(line);
  return 0;
}

// Without a touch screen only keys can open a list and choose in it: OK
// opens the focused list, OK again picks the item under the bar (a list box
// toggles it as a touch does) and closes it keeping the pick, STOP closes it
// unchanged. Touch models keep opening lists by touch.
int keypad_list_key(cvbr_focus* f, int key) {
  const bool open = f->focus->inner_nav != 0;
  if (key == CVBR_KEY_ENTER) {
    if (!open) return render(RNM_ENTER, f->focus, __LINE__);
    if (const int rc = render(RNM_NUMKEY, f->focus, __LINE__); rc < 0) return rc;
    // A drop-down closes with its pick; a list box is closed here.
    if (f->focus->inner_nav == 0) return 0;
    return render(RNM_SUBMIT, f->focus, __LINE__);
  }
  if (key == CVBR_KEY_STOP && open) {
    if (const int rc = render(RNM_CANCEL, f->focus, __LINE__); rc < 0) return rc;
    return CVBR_KEY_TAKEN;
  }
  return 0;
}

class list_ops final : public cvbr_focus_op {
 public:
  int finalize(cvbr_focus* f, int mode) const override {
    if (f->focus == nullptr || f->focus->inner_nav == 0) return 0;
    return render(mode == CVBR_FIN_SUBMIT ? RNM_SUBMIT : RNM_CANCEL, f->focus, __LINE__);
  }
  int key_proc(cvbr_focus* f, int key) const override {
    if (f->focus != nullptr && terminal_has_touchscreen() == 0 && (key == CVBR_KEY_ENTER || key == CVBR_KEY_STOP))
      return keypad_list_key(f, key);
    int command = 0;
    if (digit_key(key) || key == '.' || key == kChoiceKey00)
      command = RNM_NUMKEY;
    else if (key == CVBR_KEY_ENTER)
      command = RNM_ENTER;
    else if (key == CVBR_KEY_CLEAR)
      command = RNM_CLEAR;
    else
      return 0;
    if (f->focus == nullptr || f->focus->inner_nav == 0) return 0;
    return render(command, f->focus, __LINE__);
  }
  // A touch opened, moved in or closed the list: it is drawn again at once.
  int touch_proc(cvbr_focus*) const override {
    set_state(CVBR_ST_SCR_REFRESH);
    return 0;
  }
};

// The ";"-separated values of a check box group without `value`, or with it
// added.
std::string toggled(std::string_view values, std::string_view value) {
  std::string out;
  bool found = false;
  while (!values.empty()) {
    const std::size_t end = values.find(';');
    const std::string_view item = values.substr(0, end);
    if (item == value) {
      found = true;
    } else if (!item.empty()) {
      if (!out.empty()) out += ';';
      out += item;
    }
    if (end == std::string_view::npos) break;
    values.remove_prefix(end + 1);
  }
  if (!found) {
    if (!out.empty()) out += ';';
    out += value;
  }
  return out;
}

int checkradio_change_state(cvbr_focus* f) {
  rnm_focus_element* element = f->focus;
  if (element == nullptr) return 0;
  const rnm_input& in = element->focusElements.input;
  tml_scope* scope = in.scope != nullptr           ? in.scope
                     : cvbr_context.rnm != nullptr ? cvbr_context.rnm->pntScope
                                                   : nullptr;
  if (VarlibGetType(scope, in.varname.c_str()) != TML_VAR_STRING) {
    cvbr_exception(CVBR_ERR_CHECKBOX, __LINE__);
    return CVBR_ERR_CHECKBOX;
  }
  try {
    std::string value;
    {
      auto text = VarlibValref(&in.value, scope);
      if (!text) {
        cvbr_exception_reason(CVBR_ERR_VARLIB, text.error(), __LINE__);
        return CVBR_ERR_VARLIB;
      }
      value = text->str();
    }
    std::string next = value;
    if (in.type == INP_RADIO) {
      if (cvbr_context.rnm != nullptr) {
        if (const int rc = RnmResetCheckboxVar(cvbr_context.rnm, element); rc < 0) {
          cvbr_exception_reason(CVBR_ERR_RNM, rc, __LINE__);
          return CVBR_ERR_RNM;
        }
      }
    } else {
      const auto current = cvbr_var_text(scope, in.varname.c_str());
      if (!current) {
        cvbr_exception_reason(CVBR_ERR_VARLIB, current.error(), __LINE__);
        return CVBR_ERR_VARLIB;
      }
      next = toggled(*current, value);
    }
    if (const int rc = cvbr_var_set_text(scope, in.varname.c_str(), next.c_str()); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
      return CVBR_ERR_VARLIB;
    }
  } catch (const std::bad_alloc&) {
    cvbr_exception(CVBR_ERR_MEMORY, __LINE__);
    return CVBR_ERR_MEMORY;
  }
  set_state(CVBR_ST_SCR_REFRESH);
  return 0;
}

class check_radio_ops final : public cvbr_focus_op {
 public:
  int key_proc(cvbr_focus* f, int key) const override {
    if (key == CVBR_KEY_ENTER) return 1;
    if (digit_key(key) || key == '.' || key == kChoiceKey00) return checkradio_change_state(f);
    return 0;
  }
  int touch_proc(cvbr_focus* f) const override { return checkradio_change_state(f); }
};

const list_ops k_list_op;
const check_radio_ops k_check_radio_op;

}  // namespace

const cvbr_focus_op& list_op = k_list_op;
const cvbr_focus_op& check_radio_op = k_check_radio_op;
