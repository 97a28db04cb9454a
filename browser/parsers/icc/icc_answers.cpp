// The answers to the kernel's data requests, in the order a tag is looked
// for: the configuration records and variables first, then what the page
// set, then the defaults the page may override.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_tlv.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

// The null label ends the table, so new rows go before it. The values are the EMV account type
// bytes 00, 10, 20 and 30 in hex.
const enum_to_str _account_type_list[] = {
    {0, "default"}, {16, "savings"}, {32, "debit"}, {48, "credit"}, {0, nullptr},
};

namespace {

// The longest issuer script, in bytes, passed on for tags 71 and 72; a longer one is an error, not
// cut short.
constexpr std::size_t kScriptMax = 128;

struct trans_type {
  uint8_t code;
  const char* label;
};
// The order of the rows is also the order of the bytes answered for DF3A, and parsed_type::row
// indexes both. Moving a row changes that answer.
constexpr std::array<trans_type, 5> kTransTypes{{
    {0x00, "debit"}, {0x01, "cash"}, {0x09, "cashback"}, {0x02, "reversal"}, {0x20, "credit"},
}};

// A transaction type text: the row's code, or with "label#NN" the BCD byte
// of NN and the row it names.
struct parsed_type {
  std::size_t row;
  uint8_t code;
};

// The match is exact, including case.
std::optional<std::size_t> row_of(std::string_view label) {
  for (std::size_t i = 0; i < kTransTypes.size(); ++i) {
    if (label == kTransTypes[i].label) return i;
  }
  return std::nullopt;
}

// For "cash#17" the label selects row 1 and the digits give code 0x17, in place of the row's own
// 0x01. "cash#7", "cash#1a" and an unknown label give no value.
std::optional<parsed_type> parse_trans_type(std::string_view text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) {
    const auto row = row_of(text);
    if (!row) return std::nullopt;
    return parsed_type{*row, kTransTypes[*row].code};
  }
  const std::string_view digits = text.substr(hash + 1);
  const auto row = row_of(text.substr(0, hash));
  // The cast keeps a negative char out of isdigit, where it would be undefined behaviour.
  if (!row || digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
      !std::isdigit(static_cast<unsigned char>(digits[1])))
    return std::nullopt;
  return parsed_type{*row, static_cast<uint8_t>((digits[0] - '0') << 4 | (digits[1] - '0'))};
}

// Most significant byte first: 300 becomes 00 00 01 2C.
void put_be32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

// Answers built into a buffer bounded by its room.
class answer_writer {
 public:
  // The length belongs to the caller and is both the append position and the result, so it must
  // hold a valid count before the first put.
  answer_writer(uint8_t* buf, int* len, int limit) : buf_(buf), len_(len), limit_(limit) {}

  int put(uint16_t tag, std::span<const uint8_t> value) {
    const tlv_head head = tlv_make_head(tag, value.size());
    return put_raw(head.view(), value);
  }
  // Appends without a tag and length, for a value that already carries them.
  int put_value(std::span<const uint8_t> value) { return put_raw({}, value); }
  int put_byte(uint16_t tag, uint8_t b) { return put(tag, std::span<const uint8_t>(&b, 1)); }

 private:
  // The room is checked before anything is copied, so an overflow leaves both buffer and length as
  // they were. With limit 256, a length of 250, a 3-byte head and a 4-byte value make 257 and are
  // refused.
  int put_raw(std::span<const uint8_t> head, std::span<const uint8_t> value) {
    const std::size_t total = static_cast<std::size_t>(*len_) + head.size() + value.size();
    if (total > static_cast<std::size_t>(limit_)) return ICC_ERR_BUFFER_OVERFLOW;
    std::copy(head.begin(), head.end(), buf_ + *len_);
    std::copy(value.begin(), value.end(), buf_ + *len_ + head.size());
    *len_ = static_cast<int>(total);
    return 0;
  }

  uint8_t* buf_;
  int* len_;
  int limit_;
};

// A variable's value for a tag, or the traced failure.
template <typename T>
std::optional<T> need(zuk::Result<T> r, uint16_t tag) {
  // The callers turn an empty result into ICC_ERR_VARLIB, so the store's own reason survives only
  // in this trace.
  if (r) return *r;
  TRACE(ICC_EMV_PARSER, "TagID = 0x%04X. Reason: '%s'", tag, cvbr_strerror(r.error()));
  return std::nullopt;
}

// A variable without a value becomes length 0, which opaque_object takes as no answer, whereas a
// failed read is an error. Only the struct is copied: bytes still points where the stored value's
// did.
std::optional<tml_opaque> read_opaque(const char* name, uint16_t tag) {
  const auto v = need(VarlibRead(system_scope, name), tag);
  if (!v) return std::nullopt;
  if (*v == nullptr) return tml_opaque{0, nullptr};
  return *static_cast<const tml_opaque*>(*v);
}

std::optional<tml_datetime> read_date(const char* name, uint16_t tag) {
  const auto v = need(VarlibRead(system_scope, name), tag);
  if (!v) return std::nullopt;
  if (*v == nullptr) return tml_datetime{};
  return *static_cast<const tml_datetime*>(*v);
}

// Caps a length taken from a record at the size of its array, so a wrong length byte cannot make
// the answer read past the field.
std::span<const uint8_t> bounded(const uint8_t* p, std::size_t len, std::size_t max) { return {p, std::min(len, max)}; }

class answers {
 public:
  answers(_icc_parser_obj& o, answer_writer& w) : o_(o), w_(w) {}

  // 0 when answered, 1 when the tag has no answer, else the error.
  int answer(uint16_t tag) {
    // Only 1 lets the search go on. A value or an error from the first source is final, so what
    // the page set cannot replace a configured tag.
    if (const int rc = from_records_and_variables(tag); rc != 1) return rc;
    std::array<uint8_t, EMV_TERM_DATA_SIZE> value{};
    int len = static_cast<int>(value.size());
    // len goes in as the buffer's capacity and comes back as the length of the value found.
    if (TermEmvData_GetData(&o_.TermEmvData, tag, value.data(), &len) == 1)
      return w_.put(tag, std::span<const uint8_t>(value.data(), static_cast<std::size_t>(len)));
    return defaults(tag);
  }

 private:
  // One amount has two EMV forms: six BCD bytes, or four binary bytes in which 1234 is 00 00 04
  // D2. A variable that cannot be read is an error, not a zero amount.
  int amount(uint16_t tag, const char* name, bool bcd) {
    const auto v = need(VarlibReadInt(system_scope, name), tag);
    if (!v) return ICC_ERR_VARLIB;
    if (bcd) {
      std::array<uint8_t, 6> b{};
      long_bcd(b.data(), 6, static_cast<uint32_t>(*v));
      return w_.put(tag, b);
    }
    std::array<uint8_t, 4> b{};
    put_be32(b.data(), static_cast<uint32_t>(*v));
    return w_.put(tag, b);
  }

  // Just the low byte of the variable is sent, so 256 would go out as 0. extra is ORed in, which
  // lets a flag be raised from either source.
  int int_byte(uint16_t tag, const char* name, uint8_t extra = 0) {
    const auto v = need(VarlibReadInt(system_scope, name), tag);
    if (!v) return ICC_ERR_VARLIB;
    return w_.put_byte(tag, static_cast<uint8_t>(*v) | extra);
  }

  // Keeps the last eight characters or pads with "0" on the left: "1234567890" gives "34567890"
  // and "123" gives "00000123".
  int eight_chars(uint16_t tag, const char* name) {
    const auto v = need(VarlibReadString(system_scope, name), tag);
    if (!v) return ICC_ERR_VARLIB;
    std::string text(*v);
    if (text.size() > 8) text = text.substr(text.size() - 8);
    text.insert(0, 8 - text.size(), '0');
    return w_.put(tag, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), 8));
  }

  // Sends three BCD bytes, either hours, minutes, seconds or year, month, day. The year keeps its
  // last two digits, so 2031 is sent as 31.
  int date_part(uint16_t tag, bool time) {
    const auto d = read_date("terminal.datetime", tag);
    if (!d) return ICC_ERR_VARLIB;
    const std::array<uint8_t, 3> b = time ? std::array<uint8_t, 3>{bcd_byte(d->hours), bcd_byte(d->min), bcd_byte(d->sec)}
                                          : std::array<uint8_t, 3>{bcd_byte(d->year % 100), bcd_byte(d->month), bcd_byte(d->day)};
    return w_.put(tag, b);
  }

  // An unknown or malformed type is an error here, while trans_type_table() ignores it and keeps
  // the standard codes.
  int trans_type_code(uint16_t tag) {
    const auto v = need(VarlibReadString(system_scope, "payment.trans_type"), tag);
    if (!v) return ICC_ERR_VARLIB;
    const auto t = parse_trans_type(*v);
    if (!t) return ICC_ERR_TRANS_TYPE;
    return w_.put_byte(tag, t->code);
  }

  int trans_type_table(uint16_t tag) {
    std::array<uint8_t, 5> b{};
    for (std::size_t i = 0; i < kTransTypes.size(); ++i) b[i] = kTransTypes[i].code;
    if (const auto v = VarlibReadString(system_scope, "payment.trans_type"); v && v->find('#') != std::string_view::npos) {
      // Only the row named by the override changes: "cash#17" turns 00 01 09 02 20 into 00 17 09
      // 02 20.
      if (const auto t = parse_trans_type(*v)) b[t->row] = t->code;
    }
    return w_.put(tag, b);
  }

  int account_type(uint16_t tag) {
    const int v = str2enum_get("card.emv.account_type", _account_type_list);
    // An unset or unknown account type counts as no answer, so the value the page set for the tag
    // is tried next.
    if (v < 0) return 1;
    return w_.put_byte(tag, static_cast<uint8_t>(v));
  }

  // An empty text means no answer; any other length than the exact one is reported with the tag's
  // own error instead of being padded or cut.
  int text_object(uint16_t tag, const char* name, std::size_t exact, int wrong_length) {
    const auto v = need(VarlibReadString(system_scope, name), tag);
    if (!v) return ICC_ERR_VARLIB;
    if (v->empty()) return 1;
    if (v->size() != exact) return wrong_length;
    return w_.put(tag, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v->data()), v->size()));
  }

  int opaque_object(uint16_t tag, const char* name, std::size_t max, int too_long) {
    const auto v = read_opaque(name, tag);
    if (!v) return ICC_ERR_VARLIB;
    if (v->length == 0) return 1;
    if (v->length > max) return too_long;
    return w_.put(tag, std::span<const uint8_t>(v->bytes, v->length));
  }

  int response_codes(uint16_t tag) {
    // Ten two-character codes in a row. The authorisation code replaces one of the last four, so
    // the answer stays 20 characters long.
    std::string codes = "Y1Z1Y2Z2Y3Z300050104";
    const auto code = VarlibReadString(system_scope, "payment.auth_resp_code");
    const auto type = VarlibReadInt(system_scope, "payment.auth_resp_type");
    if (code && type && code->size() == 2) {
      int t = *type;
      // A type outside 1 to 4 is treated as 2 and written back, so later readers see the type that
      // was used.
      if (t <= 0 || t > 4) {
        t = 2;
        VarlibWriteInt(system_scope, "payment.auth_resp_type", t);
      }
      // The first six pairs are skipped: type 1 gives offset 12 ("00") and type 4 gives offset 18
      // ("04"). With type 2 and code "51", "05" at offset 14 becomes "51".
      codes.replace(static_cast<std::size_t>(2 * (5 + t)), 2, *code);
    }
    return w_.put(tag, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(codes.data()), codes.size()));
  }

  int debug_buffer(uint16_t tag) {
    // The buffer is cleared before its description goes out, so nothing from an earlier run
    // remains in it. The description is C0, the size in two bytes and the handle in four, high
    // byte first.
    std::memset(o_.debug_buffer, 0, sizeof o_.debug_buffer);
    std::array<uint8_t, 7> b{0xC0, static_cast<uint8_t>(ICC_DEBUG_BUFFER_SIZE >> 8),
                             static_cast<uint8_t>(ICC_DEBUG_BUFFER_SIZE & 0xFF)};
    put_be32(b.data() + 3, g_icc_debug_handle);
    return w_.put(tag, b);
  }

  // The CA key record of the card's index for the selected application.
  bool ca_key_found() {
    // The index comes from the card, so without it there is nothing to look up. The record is read
    // into a local key just to learn that it exists; DF1F and DF7F answer from o_.RsaData instead.
    if (o_.used_tags.CaPublicKeyIndex.present == 0) return false;
    emv_rsa_key key{};
    key.check.KeyIndicator = o_.used_tags.CaPublicKeyIndex.value[0];
    return read_record(ICC_TABLE_RSA_KEYS, &key, o_.emvCardAppl.aid) == 0;
  }

  // Returns 1 for a tag it does not know and for some known ones whose value is empty, which sends
  // answer() on to its next source.
  int from_records_and_variables(uint16_t tag) {
    const emv_card_appl& a = o_.emvCardAppl;
    const emv_card_provider& p = o_.emvCardProvider;
    std::array<uint8_t, 4> be{};
    switch (tag) {
      case 0x9F35: return w_.put_byte(tag, a.term_type);
      case 0x9F40: return w_.put(tag, a.add_term_caps);
      case 0x9F33: return w_.put(tag, a.term_caps);
      case 0x9F09: {
        // The record holds the low byte first and the tag wants the high byte first, so stored 8C
        // 00 is sent as 00 8C. The country and currency codes below are swapped for the same
        // reason.
        const std::array<uint8_t, 2> v{a.version[1], a.version[0]};
        return w_.put(tag, v);
      }
      case 0x9F06: return w_.put(tag, bounded(a.aid, a.aid_length, sizeof a.aid));
      case 0x9F1D: return w_.put(tag, bounded(a.trmd, a.trmd_length, sizeof a.trmd));
      case 0x9F16: return w_.put(tag, p.merchant_id);
      case 0x9F1A: {
        const std::array<uint8_t, 2> v{p.terminal_country_code[1], p.terminal_country_code[0]};
        return w_.put(tag, v);
      }
      case 0x5F2A: {
        const std::array<uint8_t, 2> v{p.txn_currency_code[1], p.txn_currency_code[0]};
        return w_.put(tag, v);
      }
      case 0xDF07: put_be32(be.data(), rec_u32(p.threshold)); return w_.put(tag, be);
      case 0xDF03: return w_.put(tag, p.tac_default);
      case 0xDF04: return w_.put(tag, p.tac_denial);
      case 0xDF05: return w_.put(tag, p.tac_online);
      case 0xDF08: return w_.put_byte(tag, p.target_percentage);
      case 0xDF09: return w_.put_byte(tag, p.max_target_percentage);
      // An empty TDOL, like an empty DDOL below, is left unanswered here so that a value set by
      // the page can serve.
      case 0xDF18: return p.tdol_length == 0 ? 1 : w_.put(tag, bounded(p.tdol, p.tdol_length, sizeof p.tdol));
      case 0xDF15: return p.ddol_length == 0 ? 1 : w_.put(tag, bounded(p.ddol, p.ddol_length, sizeof p.ddol));
      case 0x9F1B: {
        const auto v = VarlibReadInt(system_scope, "payment.floor_limit");
        // A readable variable of 0 or more overrides the record, so 0 is a real limit. A negative
        // or unreadable one falls back to the record and is not traced, as need() is not used.
        put_be32(be.data(), v && *v >= 0 ? static_cast<uint32_t>(*v) : rec_u32(p.floor_limit));
        return w_.put(tag, be);
      }
      case 0x81: return amount(tag, "payment.amount", false);
      case 0x9F04: return amount(tag, "payment.amount_other", false);
      case 0x9F02:
      // Both tags carry the same amount in BCD; tag 81 above is its binary form.
      case 0x9F3A: return amount(tag, "payment.amount", true);
      case 0x9F03: return amount(tag, "payment.amount_other", true);
      case 0x9F41: {
        const auto v = need(VarlibReadInt(system_scope, "cvbr.unique_id"), tag);
        if (!v) return ICC_ERR_VARLIB;
        long_bcd(be.data(), 4, static_cast<uint32_t>(*v));
        return w_.put(tag, be);
      }
      case 0x9F1C: return eight_chars(tag, "terminal.itid");
      case 0x9F1E: return eight_chars(tag, "terminal.serial_number");
      case 0x9A: return date_part(tag, false);
      case 0x9F21: return date_part(tag, true);
      case 0x9C: return trans_type_code(tag);
      case 0xDF3A: return trans_type_table(tag);
      case 0x5F57: return account_type(tag);
      case 0x8A: {
        const auto v = need(VarlibReadString(system_scope, "payment.auth_resp_code"), tag);
        if (!v) return ICC_ERR_VARLIB;
        // Any length but two counts as no answer, unlike the authorisation code of tag 89, where a
        // wrong length is an error.
        if (v->size() != 2) return 1;
        return w_.put(tag, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v->data()), 2));
      }
      case 0x89: return text_object(tag, "payment.auth_code", 6, ICC_ERR_AUTH_CODE_LENGTH);
      // This maximum is far wider than the scripts' below, so the room left in the answer buffer
      // is the practical bound.
      case 0x91: return opaque_object(tag, "payment.emv.issuer_auth", 0xFFFF, ICC_ERR_BUFFER_OVERFLOW);
      case 0x71: return opaque_object(tag, "payment.emv.issuer_script1", kScriptMax, ICC_ERR_SCRIPT_TOO_LONG);
      case 0x72: return opaque_object(tag, "payment.emv.issuer_script2", kScriptMax, ICC_ERR_SCRIPT_TOO_LONG);
      case 0xDF16: return response_codes(tag);
      case 0xDF1C: return int_byte(tag, "payment.emv.transaction_forced_online");
      case 0xDF25: {
        const auto v = need(VarlibReadInt(system_scope, "payment.emv.cumulative_amount"), tag);
        if (!v) return ICC_ERR_VARLIB;
        put_be32(be.data(), static_cast<uint32_t>(*v));
        return w_.put(tag, be);
      }
      // The card counts as listed if either the page's variable or the hot-card result says so.
      case 0xDF26: return int_byte(tag, "payment.emv.card_in_black_list", o_.found_in_hcl);
      case 0xDF29: return w_.put_byte(tag, o_.used_tags.GenerateAcCtrl);
      case 0xDF30: return w_.put_byte(tag, o_.CardActionAnalysisPhase);
      case 0xDF39: return w_.put_byte(tag, o_.used_tags.OnlineProcessStatus);
      case 0xDF3D: return int_byte(tag, "card.emv.config");
      case 0xDF42: return debug_buffer(tag);
      case 0xDF64: return w_.put_byte(tag, 0);
      case 0x9F53: return w_.put_byte(tag, 0x52);
      // Repeats the card's key index only when a key record exists for it under the selected AID;
      // otherwise the kernel is told 0.
      case 0x9F22: return w_.put_byte(tag, ca_key_found() ? o_.used_tags.CaPublicKeyIndex.value[0] : 0);
      case 0xDF1F:
        if (o_.used_tags.CaPublicKeyIndex.present == 0) return 1;
        return w_.put(tag, bounded(o_.RsaData.check.Key, o_.RsaData.check.KeyLength, sizeof o_.RsaData.check.Key));
      case 0xDF7F:
        if (o_.used_tags.CaPublicKeyIndex.present == 0) return 1;
        return w_.put(tag, bounded(o_.RsaData.check.Exponent, o_.RsaData.check.ExponentLength,
                                   sizeof o_.RsaData.check.Exponent));
      default: return 1;
    }
  }

  // Reached only when neither the records and variables nor the page's data gave a value, which is
  // what makes these overridable. A tag unknown here as well stays out of the answer.
  int defaults(uint16_t tag) {
    const emv_card_provider& p = o_.emvCardProvider;
    switch (tag) {
      case 0x9F39: return w_.put_byte(tag, 5);
      case 0x9F3C: return w_.put(tag, p.ref_currency);
      case 0x9F3D: return w_.put_byte(tag, p.ref_currency_exponent);
      case 0x9F01: return w_.put(tag, bounded(p.acquirer_id, p.acquirer_id_length, sizeof p.acquirer_id));
      case 0x5F36: return w_.put_byte(tag, p.currency_exponent);
      case 0x9F15: return w_.put(tag, p.merchant_category);
      case 0xDF0B: return w_.put_byte(tag, 1);
      default: return 1;
    }
  }

  _icc_parser_obj& o_;
  answer_writer& w_;
};

// Appends one answer per listed tag. On an error, *out_len still counts the tags written before
// it, so the caller must go by the return code.
int build_answers(uint8_t* buf, const tag_list* list, int* out_len, int limit) {
  if (g_icc_parser == nullptr || list == nullptr || out_len == nullptr) return ICC_ERR_INTERNAL;
  answer_writer w(buf, out_len, limit);
  answers a(*g_icc_parser, w);
  // Bounded by the array as well as by Nb, so an oversized count cannot read past Tag.
  for (int i = 0; i < list->Nb && i < TAG_LIST_MAX; ++i) {
    const int rc = a.answer(list->Tag[i]);
    // A tag without an answer returns 1 and is passed over in silence; only a negative code ends
    // the build.
    if (rc < 0) return rc;
  }
  return 0;
}

}  // namespace

// Appends at *out_len, which must be set on entry. A non-zero tag_included means the value already
// begins with its tag and length, and then tag is not used.
int tag_data_buffer_build(uint16_t tag, int len, const uint8_t* value, uint8_t* buf, int* out_len, int tag_included) {
  if (buf == nullptr || out_len == nullptr || len < 0 || (len > 0 && value == nullptr)) return ICC_ERR_INTERNAL;
  answer_writer w(buf, out_len, EMV_ANSWER_MAX);
  const std::span<const uint8_t> v(value, static_cast<std::size_t>(len));
  return tag_included != 0 ? w.put_value(v) : w.put(tag, v);
}

// Appends too, so answers can be gathered over several calls; *out_len must be 0 before the first.
int tag_answer_build(uint8_t* buf, const tag_list* list, int* out_len) {
  return build_answers(buf, list, out_len, EMV_ANSWER_MAX);
}

// Produces a two-byte big-endian length followed by either bare tags or full answers. Once the
// arguments pass, the length is written on failure as well, as 0, so a reader of the buffer finds
// an empty list rather than a partial one.
int emv_buffer_build(uint8_t* buf, int buf_size, const tag_list* list, int type) {
  if (buf == nullptr || buf_size < 2 || list == nullptr) return ICC_ERR_INTERNAL;
  int len = 0;
  int rc = 0;
  uint8_t* data = buf + 2;
  const int room = buf_size - 2;
  if (type == EMV_BUFFER_TAGS) {
    for (int i = 0; i < list->Nb && i < TAG_LIST_MAX && rc == 0; ++i) {
      std::array<uint8_t, 2> tag{};
      const int n = static_cast<int>(tlv_put_tag(list->Tag[i], tag.data()));
      // A tag takes one or two bytes (9A one, 9F02 two), so the room is checked for each before it
      // is copied.
      if (len + n > room) {
        rc = ICC_ERR_BUFFER_OVERFLOW;
        break;
      }
      std::copy_n(tag.begin(), n, data + len);
      len += n;
    }
  } else {
    // Full answers are also held to EMV_ANSWER_MAX, however large the buffer; the bare tags above
    // are bounded by the buffer alone.
    rc = build_answers(data, list, &len, std::min(room, EMV_ANSWER_MAX));
  }
  if (rc != 0) len = 0;
  // A payload of 300 bytes gives 01 2C; the two length bytes are not counted in it.
  buf[0] = static_cast<uint8_t>(len >> 8);
  buf[1] = static_cast<uint8_t>(len);
  return rc;
}
