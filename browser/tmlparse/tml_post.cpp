/*
 * Turns terminal variables into BXML, either as a tmlpost document or as a bare logrec, and finds
 * logrecs again in a stored log. Each variable is read from the scope, converted to text and
 * written as a postvar through a bounded writer that remembers overflow, so the builders test for
 * it after writing instead of at each byte. The two searches depend on the exact bytes a logrec
 * starts with, so the order in which its first fields are written is part of the storage format. A
 * log post's header leaves its element open, and the footer supplies the END that closes it.
 */
#include "browser/tmlparse/tml_post.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "utils/common/c_free.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

constexpr uint8_t kTagTmlpost = 0xC0 | element_tmlpost;  // attributes and content
constexpr uint8_t kTagPostvar = 0x80 | element_postvar;  // attributes only
constexpr uint8_t kTagLogrec = 0x40 | element_logrec;    // content only
constexpr uint8_t kTagLog = 0xC0 | element_log;          // a log post: attributes and content
constexpr char kDateFormat[] = "DD MM YYYY hh:mm:ss GMT";

// Pins the tags to their stored values. 0x5B and 0xA7 are also the first two bytes of
// log_record_marker, so a changed element code would stop the searches from finding records.
static_assert(kTagTmlpost == 0xF8 && kTagPostvar == 0xA7 && kTagLogrec == 0x5B && kTagLog == 0xDC);

// Appends within the caller's buffer; once a byte does not fit nothing more is written.
class PostWriter {
 public:
  // A zero or negative size gives an empty span, so the first byte written already marks the
  // writer full.
  PostWriter(uint8_t* buf, int size) : out_(buf, size > 0 ? static_cast<std::size_t>(size) : 0) {}
  void byte(uint8_t b) {
    if (pos_ >= out_.size()) {
      full_ = true;
      return;
    }
    out_[pos_++] = b;
  }
  // Takes two bytes more than the text, for the marker in front and the zero behind: "abc" needs
  // 5.
  void str_i(std::string_view text) {
    byte(BXML_STR_I);
    for (const char c : text) byte(static_cast<uint8_t>(c));
    byte(0);
  }
  bool full() const { return full_; }
  // Counts only the bytes that were stored, so it is the document's length only while full() is
  // false.
  int length() const { return static_cast<int>(pos_); }

 private:
  std::span<uint8_t> out_;
  std::size_t pos_ = 0;
  bool full_ = false;
};

using c_buffer = std::unique_ptr<void, zuk::CFree>;

// The variable's value as text; its type in *type. 0, -32311 or -2.
int value_text(tml_scope* scope, const char* name, tml_variable_type* type, c_buffer* text) {
  *type = VarlibGetType(scope, name);
  if (*type == TML_VAR_ERROR) return -2;
  if (!tml_type_valid(*type)) return BXML_ERR_VARLIB;
  auto value = VarlibRead(scope, name);
  if (!value) return -2;
  void* out = nullptr;
  // Only dates need an explicit format; the other types are converted with none.
  const char* format = *type == TML_VAR_DATE ? kDateFormat : nullptr;
  if (VarlibConvert(*value, *type, TML_VAR_STRING, format, &out) < 0 || out == nullptr) return -2;
  text->reset(out);
  return 0;
}

// The default is reached by strings alone, since value_text has refused invalid types before a
// token is asked for.
constexpr uint8_t type_token(tml_variable_type type) {
  switch (type) {
    case TML_VAR_INT:
      return attrvalue_integer;
    case TML_VAR_OPAQUE:
      return attrvalue_opaque;
    case TML_VAR_DATE:
      return attrvalue_date;
    default:
      return attrvalue_string;
  }
}

int header_text(tml_scope* scope, const char* name, const char* format, c_buffer* text) {
  auto value = VarlibRead(scope, name);
  if (!value) return -2;
  void* out = nullptr;
  if (VarlibConvert(*value, VarlibGetType(scope, name), TML_VAR_STRING, format, &out) < 0 || out == nullptr) {
    return -2;
  }
  text->reset(out);
  return 0;
}

}  // namespace

int tml_create_submit(const char* const* vars, int count, uint32_t post_id, tml_scope* scope, uint8_t* buf,
                      int size, tml_header_type header_type) {
  if (vars == nullptr || count <= 0) return BXML_FAIL(BXML_ERR_SUBMIT_EMPTY);
  PostWriter w(buf, size);
  if (header_type == TML_POST_HEADER) {
    for (const uint8_t b : bxml_header) w.byte(b);
    w.byte(kTagTmlpost);
    // The largest 32-bit identifier, 4294967295, has 10 digits, so 16 bytes hold it with its
    // terminator.
    char id[16];
    std::snprintf(id, sizeof id, "%u", static_cast<unsigned>(post_id));
    w.byte(attr_post_id);
    w.str_i(id);
    c_buffer date, itid;
    if (header_text(scope, "terminal.datetime", kDateFormat, &date) != 0) return BXML_FAIL(-2);
    if (header_text(scope, "terminal.itid", nullptr, &itid) != 0) return BXML_FAIL(-2);
    w.byte(attr_date);
    w.str_i(static_cast<const char*>(date.get()));
    w.byte(attr_itid);
    w.str_i(static_cast<const char*>(itid.get()));
    // Ends the attribute list only; the element stays open for the postvars and is closed by the
    // END after the loop.
    w.byte(BXML_END);
  } else {
    // This tag announces no attributes, so no END follows it, and post_id goes unused.
    w.byte(kTagLogrec);
  }
  for (int i = 0; i < count; ++i) {
    tml_variable_type type = TML_VAR_STRING;
    c_buffer text;
    if (const int rc = value_text(scope, vars[i], &type, &text); rc != 0) return BXML_FAIL(rc);
    // The name must come first: logrec tag, postvar tag, name attribute and inline string marker
    // together are the 4 bytes of log_record_marker.
    w.byte(kTagPostvar);
    w.byte(attr_name);
    w.str_i(vars[i]);
    w.byte(attr_type);
    w.byte(type_token(type));
    w.byte(attr_value);
    w.str_i(static_cast<const char*>(text.get()));
    w.byte(BXML_END);
    // Stops at the first variable that overflows, so the remaining ones are not read and converted
    // for nothing.
    if (w.full()) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  }
  w.byte(BXML_END);
  if (w.full()) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  return w.length();
}

int tml_logrec(const char* const* vars, int count, tml_scope* scope, uint8_t* buff, int size) {
  return tml_create_submit(vars, count, 0, scope, buff, size, TML_LOGREC_HEADER);
}

int tml_log_post_header(const char* name, const char* uri, uint8_t* buf, int buf_size) {
  PostWriter w(buf, buf_size);
  for (const uint8_t b : bxml_header) w.byte(b);
  w.byte(kTagLog);
  w.byte(attr_name);
  w.str_i(name != nullptr ? name : "");
  w.byte(attr_uri);
  w.str_i(uri != nullptr ? uri : "");
  w.byte(BXML_END);
  if (w.full()) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  return w.length();
}

int tml_log_post_footer(uint8_t* buf, int buf_size) {
  if (buf == nullptr || buf_size < 1) return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  buf[0] = BXML_END;
  return 1;
}

// The search begins one byte after *offset, so passing the offset of a record finds the one behind
// it, and passing -1 can find a record at 0. On failure *offset is left as it was.
int get_next_log_record(const uint8_t* btml, int size, int* offset) {
  if (btml == nullptr || size < 5) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const int last = size - static_cast<int>(sizeof log_record_marker);
  for (int at = *offset + 1 < 0 ? 0 : *offset + 1; at <= last; ++at) {
    if (std::memcmp(btml + at, log_record_marker, sizeof log_record_marker) == 0) {
      *offset = at;
      return 0;
    }
  }
  return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
}

int get_prev_log_record(const uint8_t* btml, int* offset) {
  constexpr int kMarker = static_cast<int>(sizeof log_record_marker);
  if (btml == nullptr || *offset < kMarker) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  // Windows of 1024 bytes backwards, each ending 3 bytes into the one after
  // it, so that a marker across a border is whole in one of them.
  constexpr int kWindow = 1024;
  int end = *offset;
  for (;;) {
    // From an offset of 3000 the first window tries starts 2996 down to 1976. The next one ends at
    // 1979 and so goes on from 1975, leaving no start untested or tested twice.
    const int start = end > kWindow ? end - kWindow : 0;
    for (int at = end - kMarker; at >= start; --at) {
      if (std::memcmp(btml + at, log_record_marker, sizeof log_record_marker) == 0) {
        *offset = at;
        return 0;
      }
    }
    if (start == 0) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    end = start + kMarker - 1;
  }
}
