/*
 * Reads a stored tmlpost or a single logrec into a name/value list that a log layout can query.
 * Both readers empty the list, check the outer element and hand its postvars to one shared loop;
 * they differ in how entries are named and in whether the closing END is required. The list holds
 * pointers into the parsed buffer rather than copies, so it is usable only while that buffer is
 * alive and unchanged. Each reader returns the bytes it consumed, which the caller uses to
 * advance, or a negative code.
 */
#include "browser/tmlparse/tml_post_read.h"

#include <cstring>
#include <new>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_post.h"

namespace {

// The number of entries reserved by a reset and added each time the list is full.
constexpr std::size_t kListStep = 32;

// Used only to reject other words; the row that names it stores no result.
constexpr bxml_word_choice kPostCache[] = {{"allow", 1}, {"deny", 0}};

// Keeps null out of the list, so that a null from tml_logvars::find means the entry does not
// exist.
const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

// The `postvar` items up to an END (left for the caller) or the data's end.
// A posts list takes each as the fixed pair of names; a record's list under
// the variable's own name.
int parse_post_content(tml_parser_state* ps, tml_logvars* vars, bool posts) {
  // Running out of data ends the loop just as an END does, with the same result of 0. A caller
  // that insists on the END has to look for it at ps->p.
  while (ps->p < ps->limit && *ps->p != BXML_END) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_postvar) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    const uint8_t tag = tml_take_tag(ps);
    if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
    const char* name = nullptr;
    const char* value = nullptr;
    // Read in place without mapping: the buffer may be the store's.
    bxml_attr rows[] = {
        bxml_attr::skip(attr_type),
        bxml_attr::text(attr_name, &name).unmapped().once(),
        bxml_attr::text(attr_value, &value).unmapped().once(),
    };
    if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
    // The rows are not marked required, so a missing name or value shows up here as a pointer that
    // is still null.
    if (name == nullptr || value == nullptr) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    int rc = 0;
    // All variables of a post share the same two names and are told apart by occurrence. A post
    // with 3 variables adds 6 entries and sets post_vars_num to 3, and the second variable's value
    // is occurrence 2 of POSTS_PRINT_VAR_VAL.
    if (posts) {
      rc = vars->add(POSTS_PRINT_VAR_NAME, name);
      if (rc == 0) rc = vars->add(POSTS_PRINT_VAR_VAL, value);
      ++vars->post_vars_num;
    } else {
      rc = vars->add(name, value);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  return 0;
}

// The tmlpost's attributes (its tag `tag`): date, itid and post_id
// required, cache checked.
int parse_post_attrs(tml_parser_state* ps, uint8_t tag, const char** date, const char** post_id) {
  // Must be present for the post to be accepted, but its value is not passed on.
  const char* itid = nullptr;
  bxml_attr rows[] = {
      bxml_attr::text(attr_date, date).unmapped().once().required(),
      bxml_attr::text(attr_itid, &itid).unmapped().once().required(),
      bxml_attr::text(attr_post_id, post_id).unmapped().once().required(),
      bxml_attr::word(attr_cache, kPostCache).unmapped(),
  };
  const int rc = bxml_read_attrs(ps, tag, rows);
  return rc != 0 ? BXML_FAIL(rc) : 0;
}

}  // namespace

int tml_logvars::reset() {
  // Clearing keeps the storage, so reading record after record does not allocate again unless one
  // needs more room than before.
  vars.clear();
  post_vars_num = 0;
  try {
    vars.reserve(kListStep);
  } catch (const std::bad_alloc&) {
    return BXML_ERR_RUNTIME;
  }
  return 0;
}

int tml_logvars::add(const char* name, const char* value) {
  try {
    if (vars.size() == vars.capacity()) vars.reserve(vars.size() + kListStep);
    vars.push_back({name, value});
  } catch (const std::bad_alloc&) {
    return BXML_ERR_RUNTIME;
  }
  return 0;
}

// Occurrences count from 1: for 2, the first match lowers the count to 1 and the second to 0,
// which returns its value. Asking for 0 wraps the unsigned count round, so nothing is found in a
// list of ordinary length.
const char* tml_logvars::find(std::string_view name, uint32_t occurrence) const {
  for (const tml_logvars_item& item : vars) {
    if (name == item.name && --occurrence == 0) return item.value;
  }
  return nullptr;
}

int tml_parse_tmlpost(uint8_t* content, int content_len, const char* uri, tml_logvars* vars, const char* service_id,
                      const char* desc) {
  constexpr int kHeader = static_cast<int>(sizeof bxml_header);
  // The content must be longer than the header plus one byte, so 5 bytes are refused and 6 are the
  // least that is parsed.
  if (content == nullptr || content_len <= kHeader + 1 ||
      std::memcmp(content, bxml_header, sizeof bxml_header) != 0) {
    return BXML_FAIL(BXML_ERR_BAD_CONTENT);
  }
  if (vars->reset() != 0) return BXML_FAIL(BXML_ERR_RUNTIME);
  // A local parser state, so the one a log display uses for its layout and output is not
  // disturbed.
  tml_parser_state ps{};
  parser_init(&ps, content, static_cast<std::size_t>(content_len), nullptr);
  set_dictionary(&tml_dictionary);
  ps.p += kHeader;
  const int code = get_elem(&ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element_tmlpost) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(&ps);
  if (!tml_has_attrs(tag) || !tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* date = nullptr;
  const char* post_id = nullptr;
  if (const int rc = parse_post_attrs(&ps, tag, &date, &post_id); rc != 0) return BXML_FAIL(rc);
  // These entries go in before the posted variables, and they do not count towards post_vars_num.
  const tml_logvars_item fixed[] = {{POSTS_PRINT_DATE, date},
                                    {POSTS_PRINT_ID, post_id},
                                    {POSTS_PRINT_URI, or_empty(uri)},
                                    {POSTS_PRINT_SERVICE, or_empty(service_id)},
                                    {POSTS_PRINT_DESC, or_empty(desc)}};
  for (const tml_logvars_item& item : fixed) {
    if (vars->add(item.name, item.value) != 0) return BXML_FAIL(BXML_ERR_RUNTIME);
  }
  if (const int rc = parse_post_content(&ps, vars, true); rc != 0) return BXML_FAIL(rc);
  // The tmlpost's END, when the post has one.
  if (ps.p < ps.limit) ++ps.p;
  // The header is left out of the count: a post that fills 120 bytes returns 116.
  return static_cast<int>(ps.p - content) - kHeader;
}

int parse_single_log_record(uint8_t* btml, int size, tml_logvars* vars) {
  // Emptied before the data is checked, so a record that fails cannot leave the previous record's
  // values behind.
  if (vars->reset() != 0) return BXML_FAIL(BXML_ERR_RUNTIME);
  if (btml == nullptr || size <= 0) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  tml_parser_state ps{};
  parser_init(&ps, btml, static_cast<std::size_t>(size), nullptr);
  set_dictionary(&tml_dictionary);
  const int code = get_elem(&ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element_logrec) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(&ps);
  if (tml_has_attrs(tag) || !tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  if (const int rc = parse_post_content(&ps, vars, false); rc != 0) return BXML_FAIL(rc);
  // A logrec has to be closed, whereas a tmlpost may simply end with its data.
  if (ps.p >= ps.limit || *ps.p != BXML_END) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
  ++ps.p;
  // Unless another record follows, the END is the buffer's last byte.
  const std::size_t left = static_cast<std::size_t>(ps.limit - ps.p);
  // What follows has to be nothing or a full record marker; even 2 stray bytes fail with
  // BXML_ERR_TRAILING_DATA.
  const bool next_record =
      left >= sizeof log_record_marker && std::memcmp(ps.p, log_record_marker, sizeof log_record_marker) == 0;
  if (left != 0 && !next_record) return BXML_FAIL(BXML_ERR_TRAILING_DATA);
  // Includes the closing END, so adding it to the record's address gives the start of the next
  // record.
  return static_cast<int>(ps.p - btml);
}
