// The screen kinds: display and print bodies, forms, function calls,
// submits, transactions and calls.
#include <cstring>
#include <vector>

#include "browser/tmlparse/bxml_attr_table.h"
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

// The functions by name, with the number the screen records.
constexpr bxml_word_choice kFunctions[] = {
    {"cancel_offline_post", 0}, {"clear_http_cache", 1},    {"connect_to_server", 2},
    {"net_initialisation", 3},  {"print_offline_posts", 4}, {"release_transport", 5},
    {"touch_calibration", 6},   {"clear_log", 7},           {"cvbr_update", 8},
    {"send_offline_posts", 9},  {"remove_services", 10}};

// Value tokens the dictionary leaves unnamed.
constexpr uint8_t kCallType1 = 0xB7;
constexpr uint8_t kCallType0 = 0xB8;
constexpr uint8_t kCallType2 = 0xB6;
constexpr uint8_t kDisplayOff = 0xBC;
constexpr uint8_t kDisplayOn = 0xBD;
constexpr uint8_t kAttrDisplay = 68;
constexpr uint8_t kPinDukptLight = 0xB9;
constexpr uint8_t kPinDukptL3des = 0xBA;

// Default for the submit's desc and the call's password, so the writers get a string reference
// when the attribute is absent.
const tml_valref kEmpty = tml_valref_text(tml_valref_string, "");

constexpr bxml_word_choice kAllowDeny[] = {{"allow", 1}, {"deny", 0}};
constexpr bxml_word_choice kYesNo[] = {{"yes", 1}, {"no", 0}};
// The tokens do not follow the order of the recorded numbers: 0xB8 gives 0, 0xB7 gives 1 and 0xB6
// gives 2. Hence a table and no subtraction.
constexpr bxml_token_choice kCallTypes[] = {{kCallType1, 1}, {kCallType0, 0}, {kCallType2, 2}};
constexpr bxml_token_choice kCallDisplay[] = {{kDisplayOff, 0}, {kDisplayOn, 1}};
// Types 4 and 5 can each be reached through two tokens, an unnamed one and one from the
// dictionary; both must keep giving the same number.
constexpr bxml_token_choice kPinTypes[] = {
    {attrvalue_icc, 0},  {attrvalue_dukpt, 1},      {attrvalue_3des, 2}, {attrvalue_dukpt3des, 3},
    {kPinDukptLight, 4}, {attrvalue_dukptlight, 4}, {kPinDukptL3des, 5}, {attrvalue_dukptl3des, 5}};

// Shared by display, print and prompt. Attributes other than class and id are skipped here instead
// of being refused. parse_blocks stops on the element's END, so the step of ps->p afterwards is
// what moves past it; an element without content has no END to step over.
int body_blocks(tml_parser_state* ps, const char* el, uint8_t tag) {
  const char* cls = nullptr;
  const char* id = nullptr;
  bxml_attr rows[] = {bxml_attr::text(attr_class, &cls), bxml_attr::text(attr_id, &id, 32)};
  if (const int rc = bxml_read_attrs(ps, tag, rows, bxml_others::skipped); rc != 0) return BXML_FAIL(rc);
  if (!tml_has_content(tag)) return 0;
  if (const int rc = parse_blocks(ps, el, cls, id); rc != 0) return BXML_FAIL(rc);
  ++ps->p;
  return 0;
}

// Writes a function-call screen from its single name attribute, recorded as the number from
// kFunctions: "clear_log" becomes 7. The element may have content only in the form of an immediate
// END.
int parse_call_func(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  uint8_t index = 0;
  bxml_attr name = bxml_attr::word(attr_name, &index, kFunctions);
  if (const int rc = bxml_read_one_attr(ps, name); rc != 0) {
    // END here means the attribute list closed before a name was found, which is reported as a
    // missing attribute; other codes pass through unchanged.
    return BXML_FAIL(rc == BXML_ELEM_END ? BXML_ERR_ATTR_MISSING : rc);
  }
  if (tml_has_content(tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  if (const int rc = scr_write_callfunc(ps, index); rc != 0) return BXML_FAIL(rc);
  return CALLFUNC_SCREEN;
}

// The connection-error screen: the attribute's address, else a first `econn` child.
int write_econn(tml_parser_state* ps, const tml_valref* econn, uint8_t tag, bool* child_read) {
  *child_read = false;
  // The attribute takes precedence. An econn child given as well is left unread, and the postvars
  // call that follows in the callers refuses it as an unknown element.
  if (econn != nullptr) {
    std::size_t end_at = 0;
    if (const int rc = scr_write_nextsc(ps, econn, &end_at); rc != 0) return BXML_FAIL(rc);
    return 0;
  }
  // Peeking leaves any other child in place for the caller, which goes on to read the getvars or
  // the submit log from the same position.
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
  // The start is written before the first child is seen, so an element without a getvar still gets
  // its list, an empty one. Callers write the same start themselves when the element has no
  // content.
  if (const int rc = scr_write_postvars_start(ps); rc != 0) return BXML_FAIL(rc);
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_getvar) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    if (const int rc = parse_write_getvar(ps); rc != 0) return BXML_FAIL(rc);
  }
  // get_elem reports the END without moving past it.
  ++ps->p;
  return 0;
}

// Writes the head, then the connection-error address, then either the variables to post or a
// submit log. That is the order of the record, so the steps can't be swapped. TML_FLAG_NEXT must
// have been set earlier in the screen, otherwise the element is refused.
int parse_submit(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if ((tml_priv(ps)->flags & TML_FLAG_NEXT) == 0 || !tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_valref tgt, desc = kEmpty, econn;
  bool has_econn = false;
  // Without the attributes, cache is recorded as deny (0) and ansexp as yes (1).
  uint8_t cache = 0, ansexp = 1;
  bxml_attr rows[] = {
      bxml_attr::valref(attr_tgt, &tgt).required(),
      bxml_attr::valref(attr_unknown_57, &desc),
      bxml_attr::valref(attr_econn, &econn).given(&has_econn),
      bxml_attr::word(attr_cache, &cache, kAllowDeny),
      bxml_attr::word(attr_ansexp, &ansexp, kYesNo),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  if (const int rc = scr_write_submit_head(ps, &tgt, &desc, cache, ansexp); rc != 0) return BXML_FAIL(rc);
  bool child = false;
  if (const int rc = write_econn(ps, has_econn ? &econn : nullptr, tag, &child); rc != 0) return BXML_FAIL(rc);
  if (!tml_has_content(tag)) {
    if (const int rc = scr_write_postvars_start(ps); rc != 0) return BXML_FAIL(rc);
    return SUBMIT_SCREEN;
  }
  // A submit log takes the place of the getvar list: in this branch scr_write_postvars_start is
  // not called. postvars also consumes the submit's END, which is why the other branch returns at
  // once.
  if (tml_peek_elem(ps) != element_submit_log) {
    if (const int rc = postvars(ps); rc != 0) return BXML_FAIL(rc);
    return SUBMIT_SCREEN;
  }
  (void)get_elem(ps);
  const uint8_t log_tag = tml_take_tag(ps);
  if (!tml_has_attrs(log_tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  bxml_attr log_rows[] = {bxml_attr::text(attr_name, &name).required()};
  if (const int rc = bxml_read_attrs(ps, log_tag, log_rows); rc != 0) return BXML_FAIL(rc);
  if (const int rc = scr_write_submit_log(ps, name); rc != 0) return BXML_FAIL(rc);
  // Two ENDs may follow: first that of the log, if it was opened with content, then that of the
  // submit itself. Requiring the second right away means no getvar can follow a log.
  if (tml_has_content(log_tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  return SUBMIT_SCREEN;
}

// Handles the four transaction elements, the last branch being the record. New, confirm and record
// share the END check at the bottom; submit returns from its own branch because postvars has
// consumed its END already.
int parse_trans(tml_parser_state* ps, int code) {
  const uint8_t tag = tml_take_tag(ps);
  if ((tml_priv(ps)->flags & TML_FLAG_NEXT) == 0) return BXML_FAIL(BXML_ERR_SCHEME);
  if (code == element_trans_new) {
    const char* type = nullptr;
    bxml_attr rows[] = {bxml_attr::text(attr_type, &type, 50).inline_only().required()};
    if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
    static constexpr struct {
      const char* name;
      const char* code;
    } kTypes[] = {{"transaction.type.DEBIT", "00"},
                  {"transaction.type.RETURN", "20"},
                  {"transaction.type.DEPOSIT", "21"},
                  {"transaction.type.CASHBACK", "25"}};
    // A known name is replaced by its code, so "transaction.type.RETURN" is written as "20"; any
    // other text is written as it stands. The loop may run on after a match because no code equals
    // one of the names. The required() rule keeps type from being null here.
    for (const auto& t : kTypes) {
      if (std::strcmp(type, t.name) == 0) type = t.code;
    }
    const tml_valref ref = tml_valref_text(tml_valref_string, type);
    if (const int rc = scr_write_trans_new(ps, &ref); rc != 0) return BXML_FAIL(rc);
  } else if (code == element_trans_submit) {
    tml_valref tgt, econn;
    bool has_econn = false;
    bxml_attr rows[] = {bxml_attr::valref(attr_tgt, &tgt).required(),
                        bxml_attr::valref(attr_econn, &econn).given(&has_econn)};
    if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
    if (const int rc = scr_write_trans_submit(ps, &tgt); rc != 0) return BXML_FAIL(rc);
    bool child = false;
    // Has to run before postvars, which accepts getvar children and would refuse an econn child.
    if (const int rc = write_econn(ps, has_econn ? &econn : nullptr, tag, &child); rc != 0) return BXML_FAIL(rc);
    if (tml_has_content(tag)) {
      if (const int rc = postvars(ps); rc != 0) return BXML_FAIL(rc);
      return TRANS_SCREEN;
    }
    if (const int rc = scr_write_postvars_start(ps); rc != 0) return BXML_FAIL(rc);
    return TRANS_SCREEN;
  } else if (code == element_trans_confirm) {
    const char* status = nullptr;
    bxml_attr rows[] = {bxml_attr::text(attr_status, &status, 50)};
    if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
    static constexpr struct {
      const char* name;
      uint8_t code;
    } kStatus[] = {{"transaction.status.AUTHORIZED", 2},
                   {"transaction.status.DECLINED", 3},
                   {"transaction.status.CANCELED", 0},
                   {"transaction.status.FAILED", 1}};
    // 255 is recorded when the status is absent or not in the table; "transaction.status.DECLINED"
    // gives 3. An unknown status is therefore no error.
    uint8_t value = 255;
    for (const auto& s : kStatus) {
      if (status != nullptr && std::strcmp(status, s.name) == 0) value = s.code;
    }
    if (const int rc = scr_write_trans_confirm(ps, value); rc != 0) return BXML_FAIL(rc);
  } else {
    // A record takes no attribute.
    if (const int rc = bxml_read_attrs(ps, tag, {}); rc != 0) return BXML_FAIL(rc);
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
  // An argument fills value and leaves name null, a return value does the opposite; id is required
  // for both.
  const char* id = nullptr;
  const char* name = nullptr;
  tml_valref value;
};

// Reads one child that must have attributes and no content, so there is no END to consume. The
// flag picks which second attribute is required.
int call_child(tml_parser_state* ps, bool arg, call_child_data* out) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  bxml_attr rows[] = {
      bxml_attr::text(attr_id, &out->id).required(),
      arg ? bxml_attr::valref(attr_value, &out->value).required()
          : bxml_attr::text(attr_name, &out->name).required(),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Writes the call's head with room for two counts, collects the children, writes arguments and
// then return values, and finally patches the counts. For children retval a, arg b, retval c the
// output order is b, a, c, with counts 1 and 2.
int parse_call(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if ((tml_priv(ps)->flags & TML_FLAG_NEXT) == 0 || !tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_valref id, password = kEmpty;
  uint8_t type = 0, display = 0;
  bxml_attr rows[] = {
      bxml_attr::valref(attr_id, &id).required(),
      bxml_attr::valref(attr_password, &password),
      bxml_attr::token(attr_type, &type, kCallTypes),
      bxml_attr::token(kAttrDisplay, &display, kCallDisplay),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Position of two adjacent count bytes, arguments first, which can be filled in only once the
  // children have been read.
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
    // Each count is a single byte, and a 256th entry would wrap it to 0. The limit holds for each
    // list by itself, not for both together.
    if (list.size() == 255) return BXML_FAIL(BXML_ERR_SCHEME);
    // The pointer to the new entry is used within this call alone; a later emplace_back may move
    // the entries.
    if (const int rc = call_child(ps, arg, &list.emplace_back()); rc != 0) return BXML_FAIL(rc);
  }
  ++ps->p;
  for (const auto& a : args) {
    if (const int rc = scr_write_call_arg(ps, a.id, &a.value); rc != 0) return BXML_FAIL(rc);
  }
  for (const auto& r : retvals) {
    if (const int rc = scr_write_call_retval(ps, r.id, r.name); rc != 0) return BXML_FAIL(rc);
  }
  // The sizes fit a byte thanks to the limit of 255 above.
  scr_patch8(ps, counts_at, static_cast<uint8_t>(args.size()));
  scr_patch8(ps, counts_at + 1, static_cast<uint8_t>(retvals.size()));
  return CALL_SCREEN;
}

// Writes one card of a form. The parser is required; missing parameters are written as an empty
// string.
int parse_card(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* parser = nullptr;
  const char* params = nullptr;
  bxml_attr rows[] = {bxml_attr::text(attr_parser, &parser).required(),
                      bxml_attr::text(attr_parser_params, &params)};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  const int rc = scr_write_card(ps, parser, params != nullptr ? params : "");
  return rc != 0 ? BXML_FAIL(rc) : 0;
}

// Writes the PIN entry's fields and, if there is content, the blocks shown with it. Every
// attribute is optional: the length defaults to 4 and the type to 0, the number of the icc token,
// while a missing prompt goes to the writer as null.
int parse_pinentry(tml_parser_state* ps) {
  tml_private* priv = tml_priv(ps);
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  const char* prompt = nullptr;
  uint32_t length = 4;
  uint8_t type = 0;
  bxml_attr rows[] = {
      bxml_attr::text(attr_class, &cls),
      bxml_attr::text(attr_id, &id, 32),
      bxml_attr::number(attr_length, &length, 0, 255),
      bxml_attr::token(attr_type, &type, kPinTypes),
      bxml_attr::text(attr_prompt, &prompt, 15),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  std::size_t end_at = 0;
  const bool content = tml_has_content(tag);
  // The writer is told whether content follows, as the end offset is patched only in that case.
  if (const int rc = scr_write_pinentry(ps, static_cast<uint8_t>(length), type, prompt, content, &end_at);
      rc != 0) {
    return BXML_FAIL(rc);
  }
  if (!content) return 0;
  const uint32_t flags = priv->flags;
  // The blocks are parsed as display content, not as part of the form. The old flags return before
  // the result is tested, so a failure does not leave the display flag set.
  priv->flags = (priv->flags & ~TML_FLAG_FORM) | TML_FLAG_DISPLAY;
  const int rc = parse_blocks(ps, "pinentry", cls, id);
  priv->flags = flags;
  if (rc != 0) return BXML_FAIL(rc);
  ++ps->p;
  scr_patch_here(ps, end_at);
  return 0;
}

// Reads an optional baddata, then either one pinentry, or a run of cards with an optional prompt
// behind it, or nothing. The form takes no attributes and must have content. The head is written
// first with a field per section, and each section found has its field patched with the position
// where it starts.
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
    // Moves on to the element after the bad-data block, so the tests below work the same with or
    // without one.
    if ((code = get_elem(ps)) < 0) return BXML_FAIL(code);
  }
  if (code == element_pinentry) {
    // Patched before the section is written, since the field has to hold its start, not its end.
    scr_patch_here(ps, head + SCR_FORM_PINENTRY);
    if (const int rc = parse_pinentry(ps); rc != 0) return BXML_FAIL(rc);
  } else if (code == element_card) {
    scr_patch_here(ps, head + SCR_FORM_CARDS);
    while (code == element_card) {
      if (const int rc = parse_card(ps); rc != 0) return BXML_FAIL(rc);
      // Reads one element ahead: when the loop ends, code holds the element behind the last card,
      // which the prompt test then uses.
      if ((code = get_elem(ps)) < 0) return BXML_FAIL(code);
    }
    if (code == element_prompt) {
      scr_patch_here(ps, head + SCR_FORM_PROMPT);
      const uint8_t ptag = tml_take_tag(ps);
      // Set just for the prompt's blocks and cleared before the result is tested, so that an error
      // leaves no prompt flag behind.
      priv->flags |= TML_FLAG_PROMPT;
      const int rc = body_blocks(ps, "prompt", ptag);
      priv->flags &= ~TML_FLAG_PROMPT;
      if (rc != 0) return BXML_FAIL(rc);
    }
  } else if (code != BXML_ELEM_END) {
    return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  }
  // The form's own END is still unread after a pinentry, after a prompt, and where get_elem merely
  // reported it.
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  return TFORM_SCREEN;
}

}  // namespace

// Writes the part of a screen that depends on its kind and returns that kind, or an error code.
// Display and print come first because their blocks belong to the body section; the other kinds
// are written as kind properties, so that section is marked once for all of them before the second
// switch.
int parse_screen_kind(tml_parser_state* ps, int code) {
  tml_private* priv = tml_priv(ps);
  switch (code) {
    case element_display: {
      // Set before the blocks are parsed and not taken back here, so it stays on for whatever is
      // parsed after the body.
      priv->flags |= TML_FLAG_DISPLAY;
      scr_mark_section(ps, SCR_HDR_BODY);
      const int rc = body_blocks(ps, "display", tml_take_tag(ps));
      return rc != 0 ? BXML_FAIL(rc) : DISPLAY_SCREEN;
    }
    case element_print: {
      // Printing also drops the colour flag, so the blocks are parsed without it.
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
