// One authorised transaction as a record of the service's record files.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/services/services.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_tokens.h"
#include "browser/trans/trans_vars.h"
#include "varlib/varlib.h"

namespace {

// One attribute of the record: its page, token and value as text.
struct record_attr {
  uint8_t page;
  uint8_t token;
  std::string value;
};

class RecordWriter {
 public:
  explicit RecordWriter(tml_scope* scope) : scope_(scope) {}

  // An attribute of `page` whose value is the variable as text.
  RecordWriter& text(uint8_t page, uint8_t token, const char* name) {
    const auto value = trans_read_text(scope_, name);
    if (!value) ok_ = false;
    return attr(page, token, value ? *value : std::string{});
  }
  // An attribute of `page` whose value is the integer variable in decimal.
  RecordWriter& number(uint8_t page, uint8_t token, const char* name) {
    const auto value = trans_read_uint(scope_, name);
    if (!value) ok_ = false;
    char digits[11];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value.value_or(0)));
    return attr(page, token, digits);
  }
  RecordWriter& date(uint8_t page, uint8_t token, const char* name) {
    tml_datetime dt{};
    if (VarlibGetType(scope_, name) != TML_VAR_DATE) {
      ok_ = false;
    } else if (const auto value = VarlibRead(scope_, name); !value) {
      ok_ = false;
    } else if (*value != nullptr) {
      dt = *static_cast<const tml_datetime*>(*value);
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", dt.year, dt.month, dt.day, dt.hours, dt.min,
                  dt.sec);
    return attr(page, token, digits);
  }
  bool ok() const { return ok_; }

  // The texts the gateway or the page may make long are cut, in this order,
  // each as far as needed, so that the record fits its TRANS_RECORD_MAX
  // bytes: the message first, then the authorisation code, the currency
  // and the type. An approved sale is always stored; its variables keep the
  // texts whole for the page.
  void fit(std::initializer_list<std::pair<uint8_t, uint8_t>> cut_first) {
    for (const auto& [page, token] : cut_first) {
      const std::size_t size = record_size();
      if (size <= TRANS_RECORD_MAX) return;
      for (record_attr& a : attrs_)
        if (a.page == page && a.token == token) cut(a.value, size - TRANS_RECORD_MAX);
    }
  }
  // The record: its element with an attribute each, then its END.
  std::vector<uint8_t> record() const {
    std::vector<uint8_t> out{BXML_SWITCH_PAGE, 1, BXML_TAG_ATTRS | TRANS_ELEM_RECORD};
    out.reserve(record_size());
    for (const record_attr& a : attrs_) {
      out.insert(out.end(), {BXML_SWITCH_PAGE, a.page, a.token, BXML_STR_I});
      out.insert(out.end(), a.value.begin(), a.value.end());
      out.push_back(0);
    }
    out.push_back(BXML_END);
    return out;
  }

 private:
  // An attribute takes its page switch, token, string mark and final 0.
  static constexpr std::size_t kAttrBytes = 5;
  static constexpr std::size_t kElementBytes = 4;  // the page switch, tag and END

  RecordWriter& attr(uint8_t page, uint8_t token, std::string_view value) {
    attrs_.push_back({page, token, std::string(value)});
    return *this;
  }
  std::size_t record_size() const {
    std::size_t size = kElementBytes;
    for (const record_attr& a : attrs_) size += kAttrBytes + a.value.size();
    return size;
  }
  // Shortens `text` by `over` bytes at least, or empties it, never leaving
  // part of a UTF-8 character at its end.
  static void cut(std::string& text, std::size_t over) {
    std::size_t keep = text.size() > over ? text.size() - over : 0;
    while (keep > 0 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80) --keep;
    text.resize(keep);
  }

  tml_scope* scope_;
  std::vector<record_attr> attrs_;
  bool ok_ = true;
};

}  // namespace

int TransRecSaveTrans(tml_scope* scope) {
  RecordWriter w(scope);
  w.number(0, cfgm_attribute_id, "transaction.id");
  w.date(1, TRANS_ATTR_DATE, "transaction.date");
  w.text(0, cfgm_attribute_type, "transaction.type");
  w.number(1, TRANS_ATTR_AMOUNT, "transaction.amount");
  w.number(1, TRANS_ATTR_AMOUNT2, "transaction.amount2");
  w.text(1, TRANS_ATTR_CURRENCY, "transaction.currency");
  w.number(1, TRANS_ATTR_MINOR, "transaction.minor");
  w.text(1, TRANS_ATTR_AUTHCODE, "transaction.authcode");
  w.number(1, TRANS_ATTR_ERRORCODE, "transaction.errorcode");
  w.text(1, TRANS_ATTR_ERRORMESSAGE, "transaction.errormessage");
  if (!w.ok()) return TRANS_ERR_POSTID;
  w.fit({{1, TRANS_ATTR_ERRORMESSAGE}, {1, TRANS_ATTR_AUTHCODE}, {1, TRANS_ATTR_CURRENCY}, {0, cfgm_attribute_type}});
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return TRANS_ERR_SERVICE;
  return transrec_addtrans(service, w.record());
}
