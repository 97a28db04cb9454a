// One authorised transaction as a record of the service's record files.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/services/services.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_tokens.h"
#include "browser/trans/trans_vars.h"
#include "varlib/varlib.h"

namespace {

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
  RecordWriter& bytes(std::initializer_list<uint8_t> b) {
    out_.insert(out_.end(), b);
    return *this;
  }
  bool ok() const { return ok_; }
  const std::vector<uint8_t>& record() const { return out_; }

 private:
  RecordWriter& attr(uint8_t page, uint8_t token, std::string_view value) {
    bytes({BXML_SWITCH_PAGE, page, token, BXML_STR_I});
    out_.insert(out_.end(), value.begin(), value.end());
    out_.push_back(0);
    return *this;
  }

  tml_scope* scope_;
  std::vector<uint8_t> out_;
  bool ok_ = true;
};

}  // namespace

int TransRecSaveTrans(tml_scope* scope) {
  RecordWriter w(scope);
  w.bytes({BXML_SWITCH_PAGE, 1, BXML_TAG_ATTRS | TRANS_ELEM_RECORD});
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
  w.bytes({BXML_END});
  if (!w.ok()) return TRANS_ERR_POSTID;
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return TRANS_ERR_SERVICE;
  return transrec_addtrans(service, w.record());
}
