// The screen kinds: display and print bodies, forms, function calls,
// submits, transactions and calls.
#include <cstring>
#include <vector>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/scr_props.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_blocks.h"
#include "browser/tmlparse/tml_decl.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_screen.h"

namespace {

constexpr const char* kFunctions[] = {"cancel_offline_post", "clear_http_cache",    "connect_to_server",
                                      "net_initialisation",  "print_offline_posts", "release_transport",
                                      "touch_calibration",   "clear_log",           "cvbr_update",
                                      "send_offline_posts",  "remove_services"};

// Value tokens the dictionary leaves unnamed.
constexpr uint8_t kCallType1 = 0xB7;
constexpr uint8_t kCallType0 = 0xB8;
constexpr uint8_t kCallType2 = 0xB6;
constexpr uint8_t kDisplayOff = 0xBC;
constexpr uint8_t kDisplayOn = 0xBD;
constexpr uint8_t kAttrDisplay = 68;
constexpr uint8_t kPinDukptLight = 0xB9;
constexpr uint8_t kPinDukptL3des = 0xBA;

const tml_valref kEmpty = tml_valref_text(tml_valref_string, "");

int body_blocks(tml_parser_state* ps, const char* el, uint8_t tag) {
  const char* cls = nullptr;
  const char* id = nullptr;
  if (tml_has_attrs(tag)) {
    for (;;) {
      uint8_t attr = 0;
      const int next = tml_next_attr(ps, &attr);
      if (next < 0) return BXML_FAIL(next);
      if (next == BXML_ELEM_END) break;
      int rc = 0;
      if (attr == attr_class) {
        rc = tml_attr_text(ps, &cls, 0);
      } else if (attr == attr_id) {
        rc = tml_attr_text(ps, &id, 32);
      } else {
        rc = eat_attr(ps);
      }
      if (rc != 0) return BXML_FAIL(rc);
    }
  }
  if (!tml_has_content(tag)) return 0;
  if (const int rc = parse_blocks(ps, el, cls, id); rc != 0) return BXML_FAIL(rc);
  ++ps->p;
  return 0;
}

int parse_call_func(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  uint8_t attr = 0;
  if (const int rc = tml_next_attr(ps, &attr); rc != 0) return BXML_FAIL(rc < 0 ? rc : BXML_ERR_ATTR_MISSING);
  if (attr != attr_name) return BXML_FAIL(BXML_ERR_ATTR);
  const char* name = nullptr;
  if (const int rc = tml_attr_text(ps, &name, 0); rc != 0) return BXML_FAIL(rc);
  int index = -1;
  for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
    if (std::strcmp(name, kFunctions[i]) == 0) index = static_cast<int>(i);
  }
  if (index < 0) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  if (tml_has_content(tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  if (const int rc = scr_write_callfunc(ps, static_cast<uint8_t>(index)); rc != 0) return BXML_FAIL(rc);
  return CALLFUNC_SCREEN;
}

// The connection-error screen: the attribute's address, else a first `econn` child.
int write_econn(tml_parser_state* ps, const tml_valref* econn, uint8_t tag, bool* child_read) {
  *child_read = false;
  if (econn != nullptr) {
    std::size_t end_at = 0;
    if (const int rc = scr_write_nextsc(ps, econn, &end_at); rc != 0) return BXML_FAIL(rc);
    return 0;
  }
  if (tml_has_content(tag) && tml_peek_elem(ps) == element_econn) {
    (void)get_elem(ps);
    *child_read = true;
    if (const int rc = parse_next_screen(ps); rc != 0) return BXML_FAIL(rc);
    return 0;
  }
  return tml_missing(ps, attr_econn);
}

// Getvar children up to the element's END (stepped over).
int postvars(tml_parser_state* ps) {
  if (const int rc = scr_write_postvars_start(ps); rc != 0) return BXML_FAIL(rc);
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_getvar) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    if (const int rc = parse_write_getvar(ps); rc != 0) return BXML_FAIL(rc);
  }
  ++ps->p;
  return 0;
}

int parse_submit(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if ((tml_priv(ps)->flags & TML_FLAG_NEXT) == 0 || !tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_valref tgt, desc = kEmpty, econn;
  bool has_tgt = false, has_econn = false;
  uint8_t cache = 0, ansexp = 1;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) break;
    int rc = 0;
    if (attr == attr_tgt) {
      rc = parse_valref(ps, &tgt);
      has_tgt = true;
    } else if (attr == attr_unknown_57) {
      rc = parse_valref(ps, &desc);
    } else if (attr == attr_econn) {
      rc = parse_valref(ps, &econn);
      has_econn = true;
    } else if (attr == attr_cache || attr == attr_ansexp) {
      const char* text = nullptr;
      rc = tml_attr_text(ps, &text, 0);
      if (rc != 0) return BXML_FAIL(rc);
      const char* yes = attr == attr_cache ? "allow" : "yes";
      const char* no = attr == attr_cache ? "deny" : "no";
      uint8_t& out = attr == attr_cache ? cache : ansexp;
      if (std::strcmp(text, yes) == 0) {
        out = 1;
      } else if (std::strcmp(text, no) == 0) {
        out = 0;
      } else {
        return BXML_FAIL(BXML_ERR_ATTR_VALUE);
      }
    } else {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  if (!has_tgt) return tml_missing(ps, attr_tgt);
  if (const int rc = scr_write_submit_head(ps, &tgt, &desc, cache, ansexp); rc != 0) return BXML_FAIL(rc);
  bool child = false;
  if (const int rc = write_econn(ps, has_econn ? &econn : nullptr, tag, &child); rc != 0) return BXML_FAIL(rc);
  if (!tml_has_content(tag)) {
    if (const int rc = scr_write_postvars_start(ps); rc != 0) return BXML_FAIL(rc);
    return SUBMIT_SCREEN;
  }
  if (tml_peek_elem(ps) != element_submit_log) {
    if (const int rc = postvars(ps); rc != 0) return BXML_FAIL(rc);
    return SUBMIT_SCREEN;
  }
  (void)get_elem(ps);
  const uint8_t log_tag = tml_take_tag(ps);
  if (!tml_has_attrs(log_tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) break;
    if (attr != attr_name) return BXML_FAIL(BXML_ERR_ATTR);
    if (const int rc = tml_attr_text(ps, &name, 0); rc != 0) return BXML_FAIL(rc);
  }
  if (name == nullptr) return tml_missing(ps, attr_name);
  if (const int rc = scr_write_submit_log(ps, name); rc != 0) return BXML_FAIL(rc);
  if (tml_has_content(log_tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  return SUBMIT_SCREEN;
}

// A text attribute alone in its list (or none): `want` its code.
int single_text(tml_parser_state* ps, uint8_t tag, uint8_t want, const char** text, std::size_t max,
                bool inline_only) {
  if (!tml_has_attrs(tag)) return 0;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) return 0;
    if (attr != want) return BXML_FAIL(BXML_ERR_ATTR);
    if (inline_only && (ps->p + 1 >= ps->limit || ps->p[1] != BXML_STR_I)) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    if (const int rc = tml_attr_text(ps, text, max); rc != 0) return BXML_FAIL(rc);
  }
}

int parse_trans(tml_parser_state* ps, int code) {
  const uint8_t tag = tml_take_tag(ps);
  if ((tml_priv(ps)->flags & TML_FLAG_NEXT) == 0) return BXML_FAIL(BXML_ERR_SCHEME);
  if (code == element_trans_new) {
    const char* type = nullptr;
    if (const int rc = single_text(ps, tag, attr_type, &type, 50, true); rc != 0) return BXML_FAIL(rc);
    if (type == nullptr) return tml_missing(ps, attr_type);
    static constexpr struct {
      const char* name;
      const char* code;
    } kTypes[] = {{"transaction.type.DEBIT", "00"},
                  {"transaction.type.RETURN", "20"},
                  {"transaction.type.DEPOSIT", "21"},
                  {"transaction.type.CASHBACK", "25"}};
    for (const auto& t : kTypes) {
      if (std::strcmp(type, t.name) == 0) type = t.code;
    }
    const tml_valref ref = tml_valref_text(tml_valref_string, type);
    if (const int rc = scr_write_trans_new(ps, &ref); rc != 0) return BXML_FAIL(rc);
  } else if (code == element_trans_submit) {
    tml_valref tgt, econn;
    bool has_tgt = false, has_econn = false;
    if (tml_has_attrs(tag)) {
      for (;;) {
        uint8_t attr = 0;
        const int next = tml_next_attr(ps, &attr);
        if (next < 0) return BXML_FAIL(next);
        if (next == BXML_ELEM_END) break;
        int rc = 0;
        if (attr == attr_tgt) {
          rc = parse_valref(ps, &tgt);
          has_tgt = true;
        } else if (attr == attr_econn) {
          rc = parse_valref(ps, &econn);
          has_econn = true;
        } else {
          return BXML_FAIL(BXML_ERR_ATTR);
        }
        if (rc != 0) return BXML_FAIL(rc);
      }
    }
    if (!has_tgt) return tml_missing(ps, attr_tgt);
    if (const int rc = scr_write_trans_submit(ps, &tgt); rc != 0) return BXML_FAIL(rc);
    bool child = false;
    if (const int rc = write_econn(ps, has_econn ? &econn : nullptr, tag, &child); rc != 0) return BXML_FAIL(rc);
    if (tml_has_content(tag)) {
      if (const int rc = postvars(ps); rc != 0) return BXML_FAIL(rc);
      return TRANS_SCREEN;
    }
    if (const int rc = scr_write_postvars_start(ps); rc != 0) return BXML_FAIL(rc);
    return TRANS_SCREEN;
  } else if (code == element_trans_confirm) {
    const char* status = nullptr;
    if (const int rc = single_text(ps, tag, attr_status, &status, 50, false); rc != 0) return BXML_FAIL(rc);
    static constexpr struct {
      const char* name;
      uint8_t code;
    } kStatus[] = {{"transaction.status.AUTHORIZED", 2},
                   {"transaction.status.DECLINED", 3},
                   {"transaction.status.CANCELED", 0},
                   {"transaction.status.FAILED", 1}};
    uint8_t value = 255;
    for (const auto& s : kStatus) {
      if (status != nullptr && std::strcmp(status, s.name) == 0) value = s.code;
    }
    if (const int rc = scr_write_trans_confirm(ps, value); rc != 0) return BXML_FAIL(rc);
  } else {
    if (tml_has_attrs(tag)) {
      uint8_t attr = 0;
      const int next = tml_next_attr(ps, &attr);
      if (next < 0) return BXML_FAIL(next);
      if (next != BXML_ELEM_END) return BXML_FAIL(BXML_ERR_ATTR);
    }
    if (const int rc = scr_write_trans_record(ps); rc != 0) return BXML_FAIL(rc);
  }
  if (tml_has_content(tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  return TRANS_SCREEN;
}

// A child of a call: `id` and a second attribute (`value` as a reference for
// an argument, `name` as text for a return value).
struct call_child_data {
  const char* id = nullptr;
  const char* name = nullptr;
  tml_valref value;
};

int call_child(tml_parser_state* ps, bool arg, call_child_data* out) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  bool has_value = false;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) break;
    int rc = 0;
    if (attr == attr_id) {
      rc = tml_attr_text(ps, &out->id, 0);
    } else if (arg && attr == attr_value) {
      rc = parse_valref(ps, &out->value);
      has_value = true;
    } else if (!arg && attr == attr_name) {
      rc = tml_attr_text(ps, &out->name, 0);
    } else {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  if (out->id == nullptr) return tml_missing(ps, attr_id);
  if (arg && !has_value) return tml_missing(ps, attr_value);
  if (!arg && out->name == nullptr) return tml_missing(ps, attr_name);
  return 0;
}

int parse_call(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if ((tml_priv(ps)->flags & TML_FLAG_NEXT) == 0 || !tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_valref id, password = kEmpty;
  bool has_id = false;
  uint8_t type = 0, display = 0;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) break;
    int rc = 0;
    if (attr == attr_id) {
      rc = parse_valref(ps, &id);
      has_id = true;
    } else if (attr == attr_password) {
      rc = parse_valref(ps, &password);
    } else if (attr == attr_type || attr == kAttrDisplay) {
      uint8_t token = 0;
      rc = tml_attr_token(ps, &token);
      if (rc != 0) return BXML_FAIL(rc);
      if (attr == attr_type) {
        if (token == kCallType1) {
          type = 1;
        } else if (token == kCallType0) {
          type = 0;
        } else if (token == kCallType2) {
          type = 2;
        } else {
          return BXML_FAIL(BXML_ERR_ATTR_VALUE);
        }
      } else if (token == kDisplayOff || token == kDisplayOn) {
        display = token == kDisplayOn ? 1 : 0;
      } else {
        return BXML_FAIL(BXML_ERR_ATTR_VALUE);
      }
    } else {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  if (!has_id) return tml_missing(ps, attr_id);
  std::size_t counts_at = 0;
  if (const int rc = scr_write_call_head(ps, &id, type, display, &password, &counts_at); rc != 0) {
    return BXML_FAIL(rc);
  }
  if (!tml_has_content(tag)) return CALL_SCREEN;
  // A reader cannot tell an argument from a return value by its bytes, so
  // all arguments are written first, each kind in document order.
  std::vector<call_child_data> args, retvals;
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_arg && code != element_retval) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    const bool arg = code == element_arg;
    auto& list = arg ? args : retvals;
    if (list.size() == 255) return BXML_FAIL(BXML_ERR_SCHEME);
    if (const int rc = call_child(ps, arg, &list.emplace_back()); rc != 0) return BXML_FAIL(rc);
  }
  ++ps->p;
  for (const auto& a : args) {
    if (const int rc = scr_write_call_arg(ps, a.id, &a.value); rc != 0) return BXML_FAIL(rc);
  }
  for (const auto& r : retvals) {
    if (const int rc = scr_write_call_retval(ps, r.id, r.name); rc != 0) return BXML_FAIL(rc);
  }
  scr_patch8(ps, counts_at, static_cast<uint8_t>(args.size()));
  scr_patch8(ps, counts_at + 1, static_cast<uint8_t>(retvals.size()));
  return CALL_SCREEN;
}

int parse_card(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* parser = nullptr;
  const char* params = nullptr;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) break;
    int rc = 0;
    if (attr == attr_parser) {
      rc = tml_attr_text(ps, &parser, 0);
    } else if (attr == attr_parser_params) {
      rc = tml_attr_text(ps, &params, 0);
    } else {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  if (parser == nullptr) return tml_missing(ps, attr_parser);
  const int rc = scr_write_card(ps, parser, params != nullptr ? params : "");
  return rc != 0 ? BXML_FAIL(rc) : 0;
}

int pin_type(uint8_t token) {
  switch (token) {
    case attrvalue_icc:
      return 0;
    case attrvalue_dukpt:
      return 1;
    case attrvalue_3des:
      return 2;
    case attrvalue_dukpt3des:
      return 3;
    case kPinDukptLight:
    case attrvalue_dukptlight:
      return 4;
    case kPinDukptL3des:
    case attrvalue_dukptl3des:
      return 5;
    default:
      return -1;
  }
}

int parse_pinentry(tml_parser_state* ps) {
  tml_private* priv = tml_priv(ps);
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  const char* prompt = nullptr;
  uint32_t length = 4;
  int type = 0;
  if (tml_has_attrs(tag)) {
    for (;;) {
      uint8_t attr = 0;
      const int next = tml_next_attr(ps, &attr);
      if (next < 0) return BXML_FAIL(next);
      if (next == BXML_ELEM_END) break;
      int rc = 0;
      if (attr == attr_class) {
        rc = tml_attr_text(ps, &cls, 0);
      } else if (attr == attr_id) {
        rc = tml_attr_text(ps, &id, 32);
      } else if (attr == attr_length) {
        rc = parse_int(ps, &length);
        if (rc == 0 && length > 255) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
      } else if (attr == attr_type) {
        uint8_t token = 0;
        rc = tml_attr_token(ps, &token);
        if (rc == 0 && (type = pin_type(token)) < 0) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
      } else if (attr == attr_prompt) {
        rc = tml_attr_text(ps, &prompt, 15);
      } else {
        return BXML_FAIL(BXML_ERR_ATTR);
      }
      if (rc != 0) return BXML_FAIL(rc);
    }
  }
  std::size_t end_at = 0;
  const bool content = tml_has_content(tag);
  if (const int rc = scr_write_pinentry(ps, static_cast<uint8_t>(length), static_cast<uint8_t>(type), prompt,
                                        content, &end_at);
      rc != 0) {
    return BXML_FAIL(rc);
  }
  if (!content) return 0;
  const uint32_t flags = priv->flags;
  priv->flags = (priv->flags & ~TML_FLAG_FORM) | TML_FLAG_DISPLAY;
  const int rc = parse_blocks(ps, "pinentry", cls, id);
  priv->flags = flags;
  if (rc != 0) return BXML_FAIL(rc);
  ++ps->p;
  scr_patch_here(ps, end_at);
  return 0;
}

int parse_tform(tml_parser_state* ps) {
  tml_private* priv = tml_priv(ps);
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_attrs(tag) || !tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  std::size_t head = 0;
  if (const int rc = scr_write_form_head(ps, &head); rc != 0) return BXML_FAIL(rc);
  int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code == element_baddata) {
    if (const int rc = parse_baddata(ps); rc != 0) return BXML_FAIL(rc);
    if ((code = get_elem(ps)) < 0) return BXML_FAIL(code);
  }
  if (code == element_pinentry) {
    scr_patch_here(ps, head + SCR_FORM_PINENTRY);
    if (const int rc = parse_pinentry(ps); rc != 0) return BXML_FAIL(rc);
  } else if (code == element_card) {
    scr_patch_here(ps, head + SCR_FORM_CARDS);
    while (code == element_card) {
      if (const int rc = parse_card(ps); rc != 0) return BXML_FAIL(rc);
      if ((code = get_elem(ps)) < 0) return BXML_FAIL(code);
    }
    if (code == element_prompt) {
      scr_patch_here(ps, head + SCR_FORM_PROMPT);
      const uint8_t ptag = tml_take_tag(ps);
      priv->flags |= TML_FLAG_PROMPT;
      const int rc = body_blocks(ps, "prompt", ptag);
      priv->flags &= ~TML_FLAG_PROMPT;
      if (rc != 0) return BXML_FAIL(rc);
    }
  } else if (code != BXML_ELEM_END) {
    return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  }
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  return TFORM_SCREEN;
}

}  // namespace

int parse_screen_kind(tml_parser_state* ps, int code) {
  tml_private* priv = tml_priv(ps);
  switch (code) {
    case element_display: {
      priv->flags |= TML_FLAG_DISPLAY;
      scr_mark_section(ps, SCR_HDR_BODY);
      const int rc = body_blocks(ps, "display", tml_take_tag(ps));
      return rc != 0 ? BXML_FAIL(rc) : DISPLAY_SCREEN;
    }
    case element_print: {
      priv->flags = (priv->flags & ~TML_FLAG_COLOURS) | TML_FLAG_PRINT;
      scr_mark_section(ps, SCR_HDR_BODY);
      const int rc = body_blocks(ps, "print", tml_take_tag(ps));
      return rc != 0 ? BXML_FAIL(rc) : PRINT_SCREEN;
    }
    default:
      break;
  }
  scr_mark_section(ps, SCR_HDR_KIND_PROPS);
  switch (code) {
    case element_tform:
      return parse_tform(ps);
    case element_call_func:
      return parse_call_func(ps);
    case element_submit:
      return parse_submit(ps);
    case element_trans_new:
    case element_trans_submit:
    case element_trans_confirm:
    case element_trans_rec:
      return parse_trans(ps, code);
    case element_call:
      return parse_call(ps);
    default:
      return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  }
}
