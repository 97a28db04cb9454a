// The document level: checks of the whole document, its root, the order of
// its sections, and the failure report.
#include <cstdio>
#include <cstring>
#include <new>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/css_sheet.h"
#include "browser/tmlparse/log_decl.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_decl.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/services/service_interfaces.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "utils/common/progress_bar.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// Holds the latest failure. error_report overwrites it and a successful compile leaves it as it
// was, so a caller interested only in the next failure calls tml_forget_failure first.
tml_compile_failure last_compile_failure;

const zuk::StateReset reset_compile_failure{"tml_compile_failure", [] { last_compile_failure = {}; }};

// The header and at least one more byte.
constexpr std::size_t kMinPage = 5;
// This bound is exclusive: tml_parse_tml accepts 65535 bytes and refuses 65536 as too big.
constexpr std::size_t kMaxPage = 0x10000;

// An element's name for the user's failure line: the dictionary's, or for
// the elements it leaves unnamed, the name the page was written with.
const char* failure_element_name(uint16_t code) {
  struct named {
    uint16_t code;
    const char* name;
  };
  static constexpr named kUnnamed[] = {
      {element_strtemplate, "strtemplate"},     {element_submit_log, "submit_log"},
      {element_trans_new, "trans_new"},         {element_trans_submit, "trans_submit"},
      {element_trans_confirm, "trans_confirm"}, {element_trans_rec, "trans_rec"},
      {element_call, "call"},                   {element_interface, "interface"},
      {element_retval, "retval"},               {element_condition, "condition"},
      {element_param, "param"},                 {element_arg, "arg"},
  };
  // Searched before the dictionary, because get_element_name gives "unknown" for these codes;
  // 0x109, for instance, comes back as "call" from here.
  for (const named& n : kUnnamed)
    if (n.code == code) return n.name;
  return get_element_name(code);
}

// The `tml` root: its one attribute and content. 1 cache allowed, 0 denied.
int parse_root(tml_parser_state* ps) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element_tml) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  int cache = 1;
  if (tml_has_attrs(tag)) {
    if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    // The attribute code is checked before its value is read, so the first attribute has to be
    // `cache`; tml_expect_end below then requires the list to end.
    if (*ps->p != attr_cache) return BXML_FAIL(BXML_ERR_ATTR);
    ps->attr_last = attr_cache;
    const char* value = nullptr;
    if (const int rc = tml_attr_text(ps, &value, 0); rc != 0) return BXML_FAIL(rc);
    if (std::strcmp(value, "deny") == 0) {
      cache = 0;
    } else if (std::strcmp(value, "allow") != 0) {
      return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    }
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  return cache;
}

// Elements of one kind while they come; `parse` with `p` on each tag.
template <typename Fn>
int parse_run(tml_parser_state* ps, int element, Fn parse) {
  for (;;) {
    // The position and the code page are saved together, because get_elem can switch the page on
    // its way to a code and the next section has to start from the same state.
    uint8_t* const at = ps->p;
    const uint8_t page = parse_get_codepage();
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code != element) {
      // Not ours: the next section (or the END) reads it from its start.
      ps->p = at;
      parse_set_codepage(page);
      return 0;
    }
    if (const int rc = parse(ps); rc != 0) return BXML_FAIL(rc);
  }
}

// Compiles the sections in one fixed order: root, optional head, vardcl, logdcl, interface,
// screen. Each run stops at the first element of another kind, so a vardcl after a screen is left
// for the closing check, which finds no END there and fails with BXML_ERR_ELEMENT_NOT_CLOSED. The
// result is parse_root's cache answer, 1 or 0, or a negative error.
int parse_tml(tml_parser_state* ps, const char* uri) {
  auto scope = VarlibGetScope(nullptr);
  if (!scope) return BXML_FAIL(scope.error());
  ps->scope = *scope;
  tml_private* priv = tml_priv(ps);

  const int cache = parse_root(ps);
  if (cache < 0) return BXML_FAIL(cache);

  {
    uint8_t* const at = ps->p;
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == element_head) {
      if (const int rc = parse_head(ps); rc != 0) return BXML_FAIL(rc);
    } else {
      ps->p = at;
    }
  }
  // The sheets are loaded once the head's links are known and before a screen is parsed, since
  // content_style looks up its rules in css_head.
  if (const int rc = css_load(&priv->link_head, &priv->css_head); rc != 0) return BXML_FAIL(rc);

  if (const int rc = parse_run(ps, element_vardcl, parse_vardcl); rc != 0) return BXML_FAIL(rc);
  if (const int rc = parse_run(ps, element_logdcl, parse_logdcl); rc != 0) return BXML_FAIL(rc);
  if (const int rc = parse_run(ps, element_interface, parse_interface); rc != 0) return BXML_FAIL(rc);
  if (const int rc = parse_run(ps, element_screen, [uri](tml_parser_state* s) { return parse_screen(s, uri); });
      rc != 0) {
    return BXML_FAIL(rc);
  }

  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (*ps->p != BXML_END) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
  ++ps->p;
  // The root's END has to be the last byte; a single byte after it is refused.
  if (ps->p != ps->limit) return BXML_FAIL(BXML_ERR_TRAILING_DATA);

  // Saving interfaces, finalising log declarations and committing variables wait until the whole
  // document has parsed, so a syntax error returns before these three calls. A failure in one
  // skips those after it.
  if (priv->interfaces && ServiceSaveInterfaces() < 0) return BXML_FAIL(BXML_ERR_INTERFACE);
  if (compiler_ulog_decl_finalize(ps->scope) < 0) return BXML_FAIL(BXML_ERR_LOGGER);
  if (VarlibCommit(ps->scope) < 0) return BXML_FAIL(BXML_ERR_VARLIB);
  return cache;
}

// Moves the links of `from` to the end of `to`.
void splice_links(list_head* from, list_head* to) {
  // Nodes are taken from the front and added at the back, so they keep their order; they are moved
  // and not copied, which leaves `from` empty.
  while (!list_empty(from)) {
    list_head* node = from->next;
    list_del(node);
    list_add_tail(node, to);
  }
}

}  // namespace

// Has to run before parse_tml: it binds the private state to the parser, gives the defaults empty
// strings for a page without a `defaults` element, and initialises both lists, which tml_parse_tml
// hands to its cleanup even after a failure.
void parser_tml_init(tml_parser_state* ps, tml_private* priv, uint8_t* data, std::size_t len, const char* uri,
                     cache_elem* elem) {
  parser_init(ps, data, len, uri);
  set_dictionary(&tml_dictionary);
  ps->attrs = priv;
  priv->cache_data = elem;
  priv->default_menu = tml_valref_text(tml_valref_string, "");
  priv->default_cancel = tml_valref_text(tml_valref_string, "");
  priv->default_error = nullptr;
  priv->ulog = nullptr;
  priv->log_parser = nullptr;
  priv->iter_flag = 0;
  priv->iter_num = 0;
  list_init(&priv->link_head);
  list_init(&priv->css_head);
  progress_bar("cvbr.msg.tml_processing");
  if (len >= sizeof bxml_header) ps->p += sizeof bxml_header;
}

int error_report(tml_parser_state* ps, int err, const char* uri) {
  const tml_private* priv = ps->attrs;
  const char* screen = priv != nullptr && priv->name[0] != '\0' ? priv->name : "Unknown";
  tracelog_cv_post(2, trace_module_list::TML_PARSER, "%s\nURI: %s\nScreen: %s\nOccured at: %d\nLast TML tag: <%s...\nAt: %d\nAttr: %s",
                   cvbr_errlow(err), uri != nullptr ? uri : "", screen,
                   static_cast<int>(ps->p - ps->content), get_element_name(ps->elem_last),
                   static_cast<int>(ps->elem_off), get_attribute_name(ps->attr_last));
  char line[256];
  // For an element out of place the document is searched from just after the header for what
  // encloses it; 65535 means there is no such element to name, and the line then gives the
  // attribute.
  const uint16_t enclosing = err == BXML_ERR_UNKNOWN_ELEMENT && ps->content != nullptr
                                 ? bxml_enclosing_element(ps, ps->content + sizeof bxml_header, ps->elem_off)
                                 : uint16_t{65535};
  if (enclosing != 65535) {
    // An element out of place: what matters is where it stands, not an
    // attribute.
    std::snprintf(line, sizeof line, "%s (%d) at <%s> in <%s>", cvbr_errlow(err), err,
                  failure_element_name(ps->elem_last), failure_element_name(enclosing));
  } else {
    std::snprintf(line, sizeof line, "%s (%d) at <%s> attribute %s", cvbr_errlow(err), err,
                  get_element_name(ps->elem_last), get_attribute_name(ps->attr_last));
  }
  last_compile_failure = {err, uri != nullptr ? uri : "", line};
  return err;
}

const tml_compile_failure& tml_last_failure() { return last_compile_failure; }

void tml_forget_failure() { last_compile_failure = {}; }

// Returns 1 when the page may be cached, 0 when it denies that, or a negative error already passed
// to error_report. On success the links move to main_link_list, which then owns them; on failure
// that list is untouched.
int tml_parse_tml(uint8_t* content, std::size_t content_len, const char* uri, list_head* main_link_list,
                  cache_elem* elem) {
  tml_parser_state ps{};
  tml_private priv;
  int rc = 0;
  if (content == nullptr || content_len <= kMinPage) {
    rc = BXML_ERR_UNEXPECTED_END;
  } else if (content_len >= kMaxPage) {
    rc = BXML_ERR_DOCUMENT_TOO_BIG;
  } else if (std::memcmp(content, bxml_header, sizeof bxml_header) != 0) {
    rc = BXML_ERR_BAD_CONTENT;
  }
  if (rc != 0) {
    // Nothing to read: the report shows the document's start.
    static uint8_t none = 0;
    parser_init(&ps, content != nullptr ? content : &none, 0, uri);
    ps.attrs = &priv;
    list_init(&priv.link_head);
    list_init(&priv.css_head);
    return error_report(&ps, rc, uri);
  }
  parser_tml_init(&ps, &priv, content, content_len, uri, elem);
  priv.embedded = uri != nullptr && std::strncmp(uri, "emb:", 4) == 0;
  // An allocation that fails during the parse, such as the `new` in add_link, becomes an error
  // code here, so the lists are still freed below.
  try {
    rc = parse_tml(&ps, uri);
  } catch (const std::bad_alloc&) {
    rc = BXML_ERR_RUNTIME;
  }
  // The sheets serve only the parse, so they go on success and failure alike; the links are freed
  // too unless a successful parse hands them to the caller's list.
  css_free_list(&priv.css_head);
  if (rc < 0) {
    page_cache_free_link_list(&priv.link_head);
    return error_report(&ps, rc, uri);
  }
  if (main_link_list != nullptr) {
    splice_links(&priv.link_head, main_link_list);
  } else {
    page_cache_free_link_list(&priv.link_head);
  }
  return rc;
}
