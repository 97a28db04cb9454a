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

template <std::size_t N>
void store(icc_fixed<N>& f, value_span v) {
  if (v.size() != N) return;
  std::copy(v.begin(), v.end(), f.value);
  f.present = 1;
}

template <std::size_t N>
void store(icc_var<N>& f, value_span v) {
  if (v.size() > N) return;
  std::copy(v.begin(), v.end(), f.value);
  f.length = static_cast<uint16_t>(v.size());
  f.present = 1;
}

template <std::size_t N>
void store(icc_text<N>& f, value_span v) {
  if (v.size() >= N) return;
  std::memset(f.value, 0, N);
  std::copy(v.begin(), v.end(), f.value);
  f.present = 1;
}

void store_code_table(icc_text<3>& f, value_span v) {
  const uint8_t idx = v.size() == 1 && v[0] < 99 ? v[0] : 1;
  std::snprintf(f.value, sizeof f.value, "%02X", idx);
  f.present = 1;
}

void store_tag(used_tags_from_icc& u, uint16_t tag, value_span v) {
  switch (tag) {
    case 0x50: store(u.ApplicationLabel, v); break;
    case 0x9F12: store(u.PreferredName, v); break;
    case 0x5F2D: store(u.LanguagePreference, v); break;
    case 0x5F20: store(u.CardholderName, v); break;
    case 0x8E: store(u.CvmList, v); break;
    case 0x9F11: store_code_table(u.IssuerCodeTableIndex, v); break;
    case 0x57: store(u.Track2, v); break;
    case 0x5A: store(u.Pan, v); break;
    case 0x82: store(u.Aip, v); break;
    case 0x8F: store(u.CaPublicKeyIndex, v); break;
    case 0x95: store(u.Tvr, v); break;
    case 0x9B: store(u.Tsi, v); break;
    case 0x8A: store(u.AuthRespCode, v); break;
    case 0x5F24: store(u.ExpiryDate, v); break;
    case 0x5F25: store(u.EffectiveDate, v); break;
    case 0x5F28: store(u.IssuerCountryCode, v); break;
    case 0x5F30: store(u.ServiceCode, v); break;
    case 0x5F34: store(u.PanSequenceNumber, v); break;
    case 0x9F07: store(u.Auc, v); break;
    case 0x9F08: store(u.AppVersion, v); break;
    case 0x9F0D: store(u.IacDefault, v); break;
    case 0x9F0E: store(u.IacDenial, v); break;
    case 0x9F0F: store(u.IacOnline, v); break;
    case 0x9F10: store(u.IssuerAppData, v); break;
    case 0x9F26: store(u.Cryptogram, v); break;
    case 0x9F27: store(u.Cid, v); break;
    case 0x9F33: store(u.TerminalCaps, v); break;
    case 0x9F34: store(u.CvmResults, v); break;
    case 0x9F35: store(u.TerminalType, v); break;
    case 0x9F36: store(u.Atc, v); break;
    case 0x9F37: store(u.UnpredictableNumber, v); break;
    case 0x9F40: store(u.TerminalAddCaps, v); break;
    case 0x9F42: store(u.AppCurrencyCode, v); break;
    case 0x9F44: store(u.AppCurrencyExponent, v); break;
    case 0xDF11: store(u.IssuerScriptResults, v); break;
    case 0xDF29:
      if (v.size() == 1) u.GenerateAcCtrl = u.TermDecision = v[0];
      break;
    case 0xDF31:
      if (v.size() == 1) u.TermDecision = v[0];
      break;
    default: break;
  }
}

// Writing the page's variables; each write's failure is the update's.
class var_writer {
 public:
  explicit var_writer(_icc_parser_obj& o) : o_(o), u_(o.used_tags) {}

  int write(uint16_t tag) {
    const int rc = write_tag(tag);
    if (rc != 0) TRACE(ICC_EMV_PARSER, "Unable to update tag: 0x%04X", tag);
    return rc == 0 ? 0 : ICC_ERR_VARLIB;
  }

 private:
  static int text(const char* name, const char* value) { return VarlibWriteString(system_scope, name, value); }
  static int integer(const char* name, int32_t value) { return VarlibWriteInt(system_scope, name, value); }
  static int opaque(const char* name, const uint8_t* bytes, std::size_t len) {
    const tml_opaque v{static_cast<uint16_t>(len), len == 0 ? nullptr : const_cast<uint8_t*>(bytes)};
    return VarlibWrite(system_scope, name, &v);
  }
  template <std::size_t N>
  static int opaque(const char* name, const icc_fixed<N>& f) {
    return f.present != 0 ? opaque(name, f.value, N) : 0;
  }
  template <std::size_t N>
  static int opaque(const char* name, const icc_var<N>& f) {
    return f.present != 0 ? opaque(name, f.value, std::min<std::size_t>(f.length, N)) : 0;
  }
  template <std::size_t N>
  static int binary(const char* name, const icc_fixed<N>& f) {
    if (f.present == 0) return 0;
    uint32_t v = 0;
    for (uint8_t b : f.value) v = v << 8 | b;
    return integer(name, static_cast<int32_t>(v));
  }
  template <std::size_t N>
  static int bcd(const char* name, const icc_fixed<N>& f) {
    return f.present != 0 ? integer(name, static_cast<int32_t>(bcda_long(f.value, N))) : 0;
  }

  // YYMMDD: years below 50 are 20YY.
  static int date(const char* name, const icc_fixed<3>& f, bool end_of_day, bool always) {
    tml_datetime d{};
    if (f.present != 0) {
      const int yy = static_cast<int>(bcda_long(f.value, 1));
      d.year = static_cast<uint16_t>(yy < 50 ? 2000 + yy : 1900 + yy);
      d.month = static_cast<uint8_t>(bcda_long(f.value + 1, 1));
      d.day = static_cast<uint8_t>(bcda_long(f.value + 2, 1));
      if (end_of_day) {
        d.hours = 23;
        d.min = 59;
        d.sec = 59;
        d.msec = 999;
      }
      d.zone = static_cast<int8_t>(VarlibGetCurrentTimezone());
    } else if (!always) {
      return 0;
    }
    return VarlibWrite(system_scope, name, &d);
  }

  int pan() {
    std::string digits;
    if (u_.Pan.present != 0) {
      const std::size_t len = std::min<std::size_t>(u_.Pan.length, sizeof u_.Pan.value);
      digits.resize(2 * len + 1);
      unpack(digits.data(), u_.Pan.value, static_cast<int>(len));
      digits.resize(2 * len);
      digits = digits.substr(0, digits.find('F'));
    }
    return text("card.pan", digits.c_str());
  }

  int lang_pref() {
    if (u_.LanguagePreference.present == 0) return 0;
    const std::string_view all(u_.LanguagePreference.value);
    std::string out;
    for (std::size_t i = 0; i < all.size(); i += 2) {
      if (!out.empty()) out += ';';
      out += all.substr(i, 2);
    }
    return text("card.emv.lang_pref", out.c_str());
  }

  int code_table() {
    if (u_.IssuerCodeTableIndex.present == 0) {
      const int idx = o_.aid_index;
      if (idx >= ICC_APP_LIST_MAX) return 0;
      std::array<char, 64> item{};
      if (GetItemFromStringList("card.emv.icti_list", idx, item.data(), static_cast<int>(item.size())) != 0) return 0;
      std::memset(u_.IssuerCodeTableIndex.value, 0, sizeof u_.IssuerCodeTableIndex.value);
      std::memcpy(u_.IssuerCodeTableIndex.value, item.data(), 2);
      u_.IssuerCodeTableIndex.present = 1;
    }
    return text("card.emv.icti", u_.IssuerCodeTableIndex.value);
  }

  int cryptogram() {
    for (const char* name : {"card.emv.aac", "card.emv.arqc", "card.emv.tc"}) {
      if (const int rc = opaque(name, nullptr, 0); rc != 0) return rc;
    }
    if (u_.Cryptogram.present == 0 || u_.Cid.present == 0) return 0;
    const uint8_t cid = u_.Cid.value[0];
    const char* name = nullptr;
    switch (cid & 0xC0) {
      case 0x40: name = "card.emv.tc"; break;
      case 0x80: name = "card.emv.arqc"; break;
      case 0x00: name = "card.emv.aac"; break;
      default: return ICC_ERR_VARLIB;
    }
    if (const int rc = opaque(name, u_.Cryptogram.value, sizeof u_.Cryptogram.value); rc != 0) return rc;
    if (VarlibGetType(system_scope, "card.emv.cid") == TML_VAR_INT) return integer("card.emv.cid", cid);
    return opaque("card.emv.cid", &cid, 1);
  }

  int pan_sequence() {
    if (u_.PanSequenceNumber.present == 0) return 0;
    const auto v = static_cast<int32_t>(bcda_long(u_.PanSequenceNumber.value, 1));
    return VarlibCast(system_scope, "card.emv.app_pan_seq", &v, TML_VAR_INT, nullptr, 0);
  }

  int write_tag(uint16_t tag) {
    switch (tag) {
      case 0x4F: {
        const amgElementAidCandidate_t* c = selected_candidate();
        if (c == nullptr) return 0;
        return text("card.emv.aid", hex_text({c->aidName, std::min<std::size_t>(c->aidLength, 16)}).c_str());
      }
      case 0x50: return u_.ApplicationLabel.present != 0 ? text("card.scheme", u_.ApplicationLabel.value) : 0;
      case 0x9F12:
        return u_.PreferredName.present != 0 ? text("card.emv.appli_pref_name", u_.PreferredName.value) : 0;
      case 0x9F11: return code_table();
      case 0x5F2D: return lang_pref();
      case 0x5F28: return bcd("card.emv.issuer_country_code", u_.IssuerCountryCode);
      case 0x57: return opaque("card.emv.iso_track2", u_.Track2);
      case 0x5A: return pan();
      case 0x82: return binary("card.emv.aip", u_.Aip);
      case 0x95: return opaque("card.emv.tvr", u_.Tvr);
      case 0x9B: return opaque("card.emv.tsi", u_.Tsi);
      case 0x8E: return opaque("card.emv.cvml", u_.CvmList);
      case 0x8A: {
        if (u_.AuthRespCode.present == 0) return 0;
        const char code[3] = {static_cast<char>(u_.AuthRespCode.value[0]), static_cast<char>(u_.AuthRespCode.value[1]), 0};
        return text("payment.auth_resp_code", code);
      }
      case 0x5F20: return text("card.cardholder_name", u_.CardholderName.present != 0 ? u_.CardholderName.value : "");
      case 0x5F24: return date("card.expiry_date", u_.ExpiryDate, true, true);
      case 0x5F25: return date("card.effective_date", u_.EffectiveDate, false, false);
      case 0x5F30: return bcd("card.emv.ser_cod", u_.ServiceCode);
      case 0x5F34: return pan_sequence();
      case 0x9F07: return binary("card.emv.auc", u_.Auc);
      case 0x9F08: return opaque("card.emv.app_ver_num_icc", u_.AppVersion);
      case 0x9F0D: return opaque("card.emv.iac_default", u_.IacDefault);
      case 0x9F0E: return opaque("card.emv.iac_denial", u_.IacDenial);
      case 0x9F0F: return opaque("card.emv.iac_online", u_.IacOnline);
      case 0x9F10: return opaque("card.emv.iad", u_.IssuerAppData);
      case 0x9F26: return cryptogram();
      case 0x9F34: return opaque("card.emv.cvmr", u_.CvmResults);
      case 0x9F36: return binary("card.emv.atc", u_.Atc);
      case 0x9F37: return binary("card.emv.unumber", u_.UnpredictableNumber);
      case 0x9F42: return bcd("card.emv.app_cur_cod", u_.AppCurrencyCode);
      case 0x9F44: return bcd("card.emv.app_cur_exp", u_.AppCurrencyExponent);
      case 0xDF11: return opaque("payment.emv.issuer_script_results", u_.IssuerScriptResults);
      default: return 0;
    }
  }

  _icc_parser_obj& o_;
  used_tags_from_icc& u_;
};

}  // namespace

int analyze_answer() {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  const uint8_t* buf = g_icc_parser->TLVCollectionAppli;
  const int len = std::min(buf[0] << 8 | buf[1], TLV_COLLECTION_APPLI_SIZE - 2);
  tag_list list{};
  tag_list_get(buf + 2, len, &list, TAG_LIST_TLV);
  for (int i = 0; i < list.Nb; ++i)
    store_tag(g_icc_parser->used_tags, list.Tag[i], value_span(list.ptTag[i], list.TagLength[i]));
  return 0;
}

int update_tml_variables(const tag_list* list) {
  if (g_icc_parser == nullptr || list == nullptr) return ICC_ERR_INTERNAL;
  var_writer w(*g_icc_parser);
  for (int i = 0; i < list->Nb && i < TAG_LIST_MAX; ++i) {
    if (const int rc = w.write(list->Tag[i]); rc != 0) return rc;
  }
  return 0;
}
