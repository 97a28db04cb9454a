// The kernel's answers read into the card data, and the card data written to
// the page's variables.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "browser/parsers/icc/icc_selection.h"
#include "browser/parsers/icc/icc_string_list.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/datetime.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {


using value_span = std::span<const uint8_t>;

// A field of the card data, whatever its kind.
struct card_field {
  // The kind decides which sizes store_field accepts and which length bytes_of reports.
  enum class kind : uint8_t { fixed, var, text };
  kind form;
  uint8_t* present;
  // Null for fixed and text fields, so it may be followed only after form has been found to be
  // var.
  uint16_t* length;  // var only
  uint8_t* value;
  std::size_t size;
};

// Overload resolution picks the kind from the member's own type, so a table row cannot disagree
// with the field it names. The pointers lead into the live card data, and a write through them
// changes it.
template <std::size_t N>
card_field field_of(icc_fixed<N>& f) {
  return {card_field::kind::fixed, &f.present, nullptr, f.value, N};
}
template <std::size_t N>
card_field field_of(icc_var<N>& f) {
  return {card_field::kind::var, &f.present, &f.length, f.value, N};
}
template <std::size_t N>
card_field field_of(icc_text<N>& f) {
  return {card_field::kind::text, &f.present, nullptr, reinterpret_cast<uint8_t*>(f.value), N};
}
using field_getter = card_field (*)(used_tags_from_icc&);
// Turns a member known at compile time into a plain function, so the table can name fields without
// being bound to one used_tags_from_icc.
template <auto Member>
card_field member_field(used_tags_from_icc& u) {
  return field_of(u.*Member);
}

// A value kept in its field: a fixed field takes its size only, a variable
// one at most its size, a text one less than its size; anything else is
// left out.
void store_field(const card_field& f, value_span v) {
  // Every size test comes before the first write. A refused value therefore leaves the field as it
  // was, including an earlier value and its present flag.
  switch (f.form) {
    case card_field::kind::fixed:
      if (v.size() != f.size) return;
      break;
    case card_field::kind::var:
      // An empty value is accepted here: the field becomes present with length 0.
      if (v.size() > f.size) return;
      *f.length = static_cast<uint16_t>(v.size());
      break;
    case card_field::kind::text:
      // The size must be strictly smaller to leave room for the terminating zero: a text field of
      // 3 takes at most two characters.
      if (v.size() >= f.size) return;
      // Clearing the whole field terminates the text and removes the tail of a longer value stored
      // before.
      std::memset(f.value, 0, f.size);
      break;
  }
  std::copy(v.begin(), v.end(), f.value);
  *f.present = 1;
}

// How the kernel's answer is kept.
enum class keep_form : uint8_t {
  none,           // not kept
  field,          // in its field (store_field)
  code_table,     // the issuer's code table index as two hexadecimal digits
  ac_control,     // the cryptogram asked, also the terminal's decision
  term_decision,  // the terminal's decision
};

// How the card data is written to the page's variable.
enum class write_form : uint8_t {
  none,
  text,          // a text field, when present
  text_always,   // a text field, empty when absent
  opaque,        // the field's bytes, when present
  binary,        // a fixed field as a big-endian number, when present
  bcd,           // a fixed field as a BCD number, when present
  expiry_date,   // YYMMDD, to the end of its day; a zero date when absent
  start_date,    // YYMMDD, when present
  aid,           // the selected candidate's AID
  pan,           // the digits before the padding
  lang_pref,     // the two-letter codes separated by ';'
  code_table,    // the field, or the candidate's entry of the list
  cryptogram,    // by the kind the CID says
  pan_sequence,  // cast to the variable's type
  auth_code,     // two characters
};

// The field may be null only where keep is not keep_form::field, because store_tag calls it
// unchecked, and where the write form does not use it; the date forms do. The variable may be null
// only for write_form::none and for the cryptogram, which picks its own names.
struct card_tag_row {
  uint16_t tag;
  field_getter field;
  keep_form keep;
  write_form write;
  const char* variable;
};

using utags = used_tags_from_icc;

// What the parser knows of each tag: its field, how the kernel's answer is
// kept, and how the page's variable is written.
const card_tag_row kCardTagRows[] = {
    {0x4F, nullptr, keep_form::none, write_form::aid, "card.emv.aid"},
    {0x50, member_field<&utags::ApplicationLabel>, keep_form::field, write_form::text, "card.scheme"},
    {0x9F12, member_field<&utags::PreferredName>, keep_form::field, write_form::text, "card.emv.appli_pref_name"},
    {0x5F2D, member_field<&utags::LanguagePreference>, keep_form::field, write_form::lang_pref, "card.emv.lang_pref"},
    {0x5F20, member_field<&utags::CardholderName>, keep_form::field, write_form::text_always, "card.cardholder_name"},
    {0x8E, member_field<&utags::CvmList>, keep_form::field, write_form::opaque, "card.emv.cvml"},
    {0x9F11, member_field<&utags::IssuerCodeTableIndex>, keep_form::code_table, write_form::code_table, "card.emv.icti"},
    {0x57, member_field<&utags::Track2>, keep_form::field, write_form::opaque, "card.emv.iso_track2"},
    {0x5A, member_field<&utags::Pan>, keep_form::field, write_form::pan, "card.pan"},
    {0x82, member_field<&utags::Aip>, keep_form::field, write_form::binary, "card.emv.aip"},
    {0x8F, member_field<&utags::CaPublicKeyIndex>, keep_form::field, write_form::none, nullptr},
    {0x95, member_field<&utags::Tvr>, keep_form::field, write_form::opaque, "card.emv.tvr"},
    {0x9B, member_field<&utags::Tsi>, keep_form::field, write_form::opaque, "card.emv.tsi"},
    {0x8A, member_field<&utags::AuthRespCode>, keep_form::field, write_form::auth_code, "payment.auth_resp_code"},
    {0x5F24, member_field<&utags::ExpiryDate>, keep_form::field, write_form::expiry_date, "card.expiry_date"},
    {0x5F25, member_field<&utags::EffectiveDate>, keep_form::field, write_form::start_date, "card.effective_date"},
    {0x5F28, member_field<&utags::IssuerCountryCode>, keep_form::field, write_form::bcd, "card.emv.issuer_country_code"},
    {0x5F30, member_field<&utags::ServiceCode>, keep_form::field, write_form::bcd, "card.emv.ser_cod"},
    {0x5F34, member_field<&utags::PanSequenceNumber>, keep_form::field, write_form::pan_sequence, "card.emv.app_pan_seq"},
    {0x9F07, member_field<&utags::Auc>, keep_form::field, write_form::binary, "card.emv.auc"},
    {0x9F08, member_field<&utags::AppVersion>, keep_form::field, write_form::opaque, "card.emv.app_ver_num_icc"},
    {0x9F0D, member_field<&utags::IacDefault>, keep_form::field, write_form::opaque, "card.emv.iac_default"},
    {0x9F0E, member_field<&utags::IacDenial>, keep_form::field, write_form::opaque, "card.emv.iac_denial"},
    {0x9F0F, member_field<&utags::IacOnline>, keep_form::field, write_form::opaque, "card.emv.iac_online"},
    {0x9F10, member_field<&utags::IssuerAppData>, keep_form::field, write_form::opaque, "card.emv.iad"},
    {0x9F26, member_field<&utags::Cryptogram>, keep_form::field, write_form::cryptogram, nullptr},
    {0x9F27, member_field<&utags::Cid>, keep_form::field, write_form::none, nullptr},
    {0x9F33, member_field<&utags::TerminalCaps>, keep_form::field, write_form::none, nullptr},
    {0x9F34, member_field<&utags::CvmResults>, keep_form::field, write_form::opaque, "card.emv.cvmr"},
    {0x9F35, member_field<&utags::TerminalType>, keep_form::field, write_form::none, nullptr},
    {0x9F36, member_field<&utags::Atc>, keep_form::field, write_form::binary, "card.emv.atc"},
    {0x9F37, member_field<&utags::UnpredictableNumber>, keep_form::field, write_form::binary, "card.emv.unumber"},
    {0x9F40, member_field<&utags::TerminalAddCaps>, keep_form::field, write_form::none, nullptr},
    {0x9F42, member_field<&utags::AppCurrencyCode>, keep_form::field, write_form::bcd, "card.emv.app_cur_cod"},
    {0x9F44, member_field<&utags::AppCurrencyExponent>, keep_form::field, write_form::bcd, "card.emv.app_cur_exp"},
    {0xDF11, member_field<&utags::IssuerScriptResults>, keep_form::field, write_form::opaque,
     "payment.emv.issuer_script_results"},
    {0xDF29, nullptr, keep_form::ac_control, write_form::none, nullptr},
    {0xDF31, nullptr, keep_form::term_decision, write_form::none, nullptr},
};

// Null means the tag is unknown. Both users treat that as nothing to do rather than as an error,
// so a kernel answer may hold tags without a row here.
const card_tag_row* card_tag_of(uint16_t tag) {
  for (const card_tag_row& row : kCardTagRows)
    if (row.tag == tag) return &row;
  return nullptr;
}

void store_code_table(icc_text<3>& f, value_span v) {
  // A value of the wrong size, or one of 99 and above, falls back to table 1. The digits are
  // hexadecimal, so 5 is kept as "05" and 10 as "0A"; 98 is "62", which still fits the two
  // characters.
  const uint8_t idx = v.size() == 1 && v[0] < 99 ? v[0] : 1;
  std::snprintf(f.value, sizeof f.value, "%02X", idx);
  f.present = 1;
}

// Unknown tags and values of an unsuitable size are dropped silently; the caller gets no sign of
// it and goes on with the next tag.
void store_tag(used_tags_from_icc& u, uint16_t tag, value_span v) {
  const card_tag_row* row = card_tag_of(tag);
  if (row == nullptr) return;
  switch (row->keep) {
    case keep_form::none:
      break;
    case keep_form::field:
      store_field(row->field(u), v);
      break;
    case keep_form::code_table:
      store_code_table(u.IssuerCodeTableIndex, v);
      break;
    case keep_form::ac_control:
      // 0xDF29 sets both members, while 0xDF31 sets TermDecision alone. When an answer holds both,
      // the one that comes later decides TermDecision.
      if (v.size() == 1) u.GenerateAcCtrl = u.TermDecision = v[0];
      break;
    case keep_form::term_decision:
      if (v.size() == 1) u.TermDecision = v[0];
      break;
  }
}

// Writing the page's variables; each write's failure is the update's.
class var_writer {
 public:
  // Both references are to the live parser, which must outlive the writer. They are not read-only:
  // code_table fills a missing field through u_.
  explicit var_writer(_icc_parser_obj& o) : o_(o), u_(o.used_tags) {}

  // Whatever code a write returns, the caller sees only ICC_ERR_VARLIB; the trace line is what
  // tells which tag failed.
  int write(uint16_t tag) {
    const int rc = write_tag(tag);
    if (rc != 0) TRACE(ICC_EMV_PARSER, "Unable to update tag: 0x%04X", tag);
    return rc == 0 ? 0 : ICC_ERR_VARLIB;
  }

 private:
  static int text(const char* name, const char* value) { return VarlibWriteString(system_scope, name, value); }
  static int integer(const char* name, int32_t value) { return VarlibWriteInt(system_scope, name, value); }
  static int opaque(const char* name, const uint8_t* bytes, std::size_t len) {
    // The const_cast is there because tml_opaque holds a plain pointer. A length of 0 goes with a
    // null pointer, which is how cryptogram empties its variables.
    const tml_opaque v{static_cast<uint16_t>(len), len == 0 ? nullptr : const_cast<uint8_t*>(bytes)};
    return VarlibWrite(system_scope, name, &v);
  }
  // The field's bytes: a fixed field's size, a variable one's length.
  static value_span bytes_of(const card_field& f) {
    // The stored length is capped at the field's size, so the span cannot reach past the value
    // even if the length is wrong.
    const std::size_t len = f.form == card_field::kind::var ? std::min<std::size_t>(*f.length, f.size) : f.size;
    return {f.value, len};
  }
  static int binary(const char* name, const card_field& f) {
    uint32_t v = 0;
    // The first byte is the most significant: 1C 00 gives 0x1C00, or 7168. The sum holds 32 bits,
    // so a four-byte value with its top bit set reaches the page as a negative integer.
    for (uint8_t b : bytes_of(f)) v = v << 8 | b;
    return integer(name, static_cast<int32_t>(v));
  }
  static int bcd(const char* name, const card_field& f) {
    // The second argument counts bytes, not digits: a two-byte field 09 78 is read as 978.
    return integer(name, static_cast<int32_t>(bcda_long(f.value, static_cast<int>(f.size))));
  }

  // YYMMDD: years below 50 are 20YY.
  static int date(const char* name, const card_field& f, bool end_of_day, bool always) {
    // Starts as all zeros, and that is what is written for an absent field when always is set,
    // replacing the date of an earlier card. Without always, an absent field leaves the variable
    // alone.
    tml_datetime d{};
    if (*f.present != 0) {
      const int yy = static_cast<int>(bcda_long(f.value, 1));
      // The pivot lies between 49 and 50: 49 becomes 2049 and 50 becomes 1950.
      d.year = static_cast<uint16_t>(yy < 50 ? 2000 + yy : 1900 + yy);
      d.month = static_cast<uint8_t>(bcda_long(f.value + 1, 1));
      d.day = static_cast<uint8_t>(bcda_long(f.value + 2, 1));
      // An expiry date is valid through its last day, so the time is moved to 23:59:59.999; a
      // start date keeps midnight.
      if (end_of_day) {
        d.hours = 23;
        d.min = 59;
        d.sec = 59;
        d.msec = 999;
      }
      // The card gives no time zone, so the date is taken in the terminal's current one.
      d.zone = static_cast<int8_t>(VarlibGetCurrentTimezone());
    } else if (!always) {
      return 0;
    }
    return VarlibWrite(system_scope, name, &d);
  }

  // An absent PAN is written as an empty text, not skipped, so the number of an earlier card does
  // not stay in the variable.
  int pan(const char* name) {
    std::string digits;
    if (u_.Pan.present != 0) {
      const std::size_t len = std::min<std::size_t>(u_.Pan.length, sizeof u_.Pan.value);
      // Each byte unpacks to two digits; the extra character gives unpack room for a terminator
      // and is cut off again afterwards.
      digits.resize(2 * len + 1);
      unpack(digits.data(), u_.Pan.value, static_cast<int>(len));
      digits.resize(2 * len);
      // An odd number of digits is padded with F: the bytes 12 34 5F unpack to "12345F" and leave
      // "12345". Without an F, find returns npos and substr keeps the whole text.
      digits = digits.substr(0, digits.find('F'));
    }
    return text(name, digits.c_str());
  }

  int lang_pref(const char* name) {
    if (u_.LanguagePreference.present == 0) return 0;
    // The view ends at the terminating zero, which store_field guarantees by refusing a text that
    // fills its field.
    const std::string_view all(u_.LanguagePreference.value);
    std::string out;
    // Steps over two letters at a time: "enfrde" becomes "en;fr;de". With an odd length, the last
    // letter forms an item of its own.
    for (std::size_t i = 0; i < all.size(); i += 2) {
      if (!out.empty()) out += ';';
      out += all.substr(i, 2);
    }
    return text(name, out.c_str());
  }

  // The card's own value comes first. Without one, the entry that emv_app_list_build wrote for the
  // selected candidate is used and kept in the field, so that later writes find it there.
  int code_table(const char* name) {
    if (u_.IssuerCodeTableIndex.present == 0) {
      const int idx = o_.aid_index;
      // An index outside the list, like a failed lookup below, writes nothing and reports success.
      if (idx >= ICC_APP_LIST_MAX) return 0;
      std::array<char, 64> item{};
      if (GetItemFromStringList("card.emv.icti_list", idx, item.data(), static_cast<int>(item.size())) != 0) return 0;
      std::memset(u_.IssuerCodeTableIndex.value, 0, sizeof u_.IssuerCodeTableIndex.value);
      // Only two characters are copied into the field of three just cleared, so the last one stays
      // zero and ends the text.
      std::memcpy(u_.IssuerCodeTableIndex.value, item.data(), 2);
      u_.IssuerCodeTableIndex.present = 1;
    }
    return text(name, u_.IssuerCodeTableIndex.value);
  }

  int cryptogram() {
    // All three are emptied before one is filled, so at most one cryptogram variable holds a
    // value. This also removes the result of an earlier cryptogram when the card data has none
    // now.
    for (const char* name : {"card.emv.aac", "card.emv.arqc", "card.emv.tc"}) {
      if (const int rc = opaque(name, nullptr, 0); rc != 0) return rc;
    }
    // The CID says what kind of cryptogram it is, so one without the other cannot be assigned to a
    // variable.
    if (u_.Cryptogram.present == 0 || u_.Cid.present == 0) return 0;
    const uint8_t cid = u_.Cid.value[0];
    const char* name = nullptr;
    // The top two bits of the CID give the kind: 0x80 is an ARQC, 0x40 a TC and 0x00 an AAC. 0xC0
    // fits none and fails the update, with the three variables already empty.
    switch (cid & 0xC0) {
      case 0x40: name = "card.emv.tc"; break;
      case 0x80: name = "card.emv.arqc"; break;
      case 0x00: name = "card.emv.aac"; break;
      default: return ICC_ERR_VARLIB;
    }
    if (const int rc = opaque(name, u_.Cryptogram.value, sizeof u_.Cryptogram.value); rc != 0) return rc;
    // The page's variable may be declared as an integer or as opaque bytes; its type is asked at
    // run time and the full CID byte, not just the kind bits, is written to match.
    if (VarlibGetType(system_scope, "card.emv.cid") == TML_VAR_INT) return integer("card.emv.cid", cid);
    return opaque("card.emv.cid", &cid, 1);
  }

  int pan_sequence(const char* name) {
    if (u_.PanSequenceNumber.present == 0) return 0;
    // One BCD byte holds two digits, so 0x12 is sequence number 12, not 18. VarlibCast then
    // converts the integer to the type of the variable.
    const auto v = static_cast<int32_t>(bcda_long(u_.PanSequenceNumber.value, 1));
    return VarlibCast(system_scope, name, &v, TML_VAR_INT, nullptr, 0);
  }

  int aid(const char* name) {
    // The AID comes from the candidate list, not from the card data, so it is there as soon as a
    // candidate is selected. Without one, nothing is written.
    const amgElementAidCandidate_t* c = selected_candidate();
    if (c == nullptr) return 0;
    // An AID has at most 16 bytes, which gives a text of up to 32 hexadecimal digits.
    return text(name, hex_text({c->aidName, std::min<std::size_t>(c->aidLength, 16)}).c_str());
  }

  int auth_code(const char* name) {
    if (u_.AuthRespCode.present == 0) return 0;
    // The two bytes are already characters, 0x30 0x30 being "00"; the local copy only adds the
    // terminating zero.
    const char code[3] = {static_cast<char>(u_.AuthRespCode.value[0]), static_cast<char>(u_.AuthRespCode.value[1]), 0};
    return text(name, code);
  }

  int write_tag(uint16_t tag) {
    const card_tag_row* row = card_tag_of(tag);
    // Tags with no row or no variable succeed without a write, so callers can pass a list without
    // sorting them out first.
    if (row == nullptr || row->write == write_form::none) return 0;
    const char* name = row->variable;
    // A row without a field yields an empty card_field whose pointers are null, hence the null
    // test before present is read.
    const card_field f = row->field != nullptr ? row->field(u_) : card_field{};
    // Most forms write nothing for a field the card did not give.
    const bool present = f.present != nullptr && *f.present != 0;
    switch (row->write) {
      case write_form::none: return 0;
      case write_form::text: return present ? text(name, reinterpret_cast<const char*>(f.value)) : 0;
      case write_form::text_always: return text(name, present ? reinterpret_cast<const char*>(f.value) : "");
      case write_form::opaque: return present ? opaque(name, bytes_of(f).data(), bytes_of(f).size()) : 0;
      case write_form::binary: return present ? binary(name, f) : 0;
      case write_form::bcd: return present ? bcd(name, f) : 0;
      // The two flags are end_of_day and always: an expiry date is written even when absent, an
      // effective date only when the card gave one.
      case write_form::expiry_date: return date(name, f, true, true);
      case write_form::start_date: return date(name, f, false, false);
      case write_form::aid: return aid(name);
      case write_form::pan: return pan(name);
      case write_form::lang_pref: return lang_pref(name);
      case write_form::code_table: return code_table(name);
      case write_form::cryptogram: return cryptogram();
      case write_form::pan_sequence: return pan_sequence(name);
      case write_form::auth_code: return auth_code(name);
    }
    return 0;
  }

  _icc_parser_obj& o_;
  used_tags_from_icc& u_;
};

}  // namespace

// Moves the kernel's last answer from TLVCollectionAppli into used_tags. No page variable changes
// until update_tml_variables is called.
int analyze_answer() {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  const uint8_t* buf = g_icc_parser->TLVCollectionAppli;
  // The buffer opens with its length in two bytes, high byte first: 01 20 means 288 bytes of TLV
  // data. The cap leaves out those two bytes, so parsing stays inside the buffer whatever length
  // they claim.
  const int len = std::min(buf[0] << 8 | buf[1], TLV_COLLECTION_APPLI_SIZE - 2);
  tag_list list{};
  tag_list_get(buf + 2, len, &list, TAG_LIST_TLV);
  // Values are stored in the order of the answer, so when a tag occurs twice the last acceptable
  // value wins.
  for (int i = 0; i < list.Nb; ++i)
    store_tag(g_icc_parser->used_tags, list.Tag[i], value_span(list.ptTag[i], list.TagLength[i]));
  return 0;
}

// Writes what used_tags holds at this moment, so analyze_answer has to run first for fresh kernel
// data to reach the page.
int update_tml_variables(const tag_list* list) {
  if (g_icc_parser == nullptr || list == nullptr) return ICC_ERR_INTERNAL;
  var_writer w(*g_icc_parser);
  // The count is checked against TAG_LIST_MAX as well, since the list comes from the caller and
  // its Nb may exceed the array.
  for (int i = 0; i < list->Nb && i < TAG_LIST_MAX; ++i) {
    // The first failure ends the update: variables of earlier tags keep their new values and later
    // ones are not touched.
    if (const int rc = w.write(list->Tag[i]); rc != 0) return rc;
  }
  return 0;
}
