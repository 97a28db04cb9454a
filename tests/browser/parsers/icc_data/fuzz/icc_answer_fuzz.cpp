// Fuzz entry point of the kernel's answers: the bytes are the answer buffer
// (a 16-bit length, then BER-TLV objects) read into the card data, whose
// every variable is then written. Each field must keep within its room and
// every text stays terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/common_globals.h"

namespace {

using zuk_fuzz::expect;

constexpr uint16_t kTags[] = {0x4F,   0x50,   0x9F12, 0x9F11, 0x5F2D, 0x5F28, 0x57,   0x5A,   0x82,   0x95,
                              0x9B,   0x8E,   0x8A,   0x5F20, 0x5F24, 0x5F25, 0x5F30, 0x5F34, 0x9F07, 0x9F08,
                              0x9F0D, 0x9F0E, 0x9F0F, 0x9F10, 0x9F26, 0x9F34, 0x9F36, 0x9F37, 0x9F42, 0x9F44};

bool declare_all() {
  constexpr const char* kTexts[] = {"card.emv.aid", "card.scheme", "card.emv.appli_pref_name", "card.emv.icti",
                                    "card.emv.icti_list", "card.emv.lang_pref", "card.pan", "payment.auth_resp_code",
                                    "card.cardholder_name", "card.emv.app_pan_seq"};
  constexpr const char* kInts[] = {"card.emv.issuer_country_code", "card.emv.aip", "card.emv.ser_cod", "card.emv.auc",
                                   "card.emv.atc", "card.emv.unumber", "card.emv.app_cur_cod", "card.emv.app_cur_exp",
                                   "card.emv.cid"};
  constexpr const char* kOpaques[] = {"card.emv.iso_track2", "card.emv.tvr", "card.emv.tsi", "card.emv.cvml",
                                      "card.emv.app_ver_num_icc", "card.emv.iac_default", "card.emv.iac_denial",
                                      "card.emv.iac_online", "card.emv.iad", "card.emv.aac", "card.emv.arqc",
                                      "card.emv.tc", "card.emv.cvmr", "payment.emv.issuer_script_results"};
  constexpr const char* kDates[] = {"card.expiry_date", "card.effective_date"};
  const int32_t zero = 0;
  bool ok = true;
  for (const char* n : kTexts)
    ok = VarlibAddToScope(system_scope, n, TML_VAR_STRING, "", TML_VAR_STRING, 31, 0, nullptr) >= 0 && ok;
  for (const char* n : kInts)
    ok = VarlibAddToScope(system_scope, n, TML_VAR_INT, &zero, TML_VAR_INT, 31, 0, nullptr) >= 0 && ok;
  for (const char* n : kOpaques)
    ok = VarlibAddToScope(system_scope, n, TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, 31, 0, nullptr) >= 0 && ok;
  for (const char* n : kDates)
    ok = VarlibAddToScope(system_scope, n, TML_VAR_DATE, nullptr, TML_VAR_DATE, 31, 0, nullptr) >= 0 && ok;
  return ok;
}

template <std::size_t N>
bool terminated(const char (&s)[N]) {
  return std::memchr(s, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = zuk_fuzz::start_store("icc_answer") != nullptr && declare_all();
  expect(ready, "the store could not be set up");
  _icc_parser_obj* obj = icc_parser_obj_acquire();
  expect(obj != nullptr, "no parser object");
  const std::size_t n = size < sizeof obj->TLVCollectionAppli ? size : sizeof obj->TLVCollectionAppli;
  std::memcpy(obj->TLVCollectionAppli, data, n);
  obj->aid_index = n > 0 ? data[0] : 0;
  expect(analyze_answer() == 0, "the answer was refused");
  const used_tags_from_icc& u = obj->used_tags;
  expect(u.Pan.length <= sizeof u.Pan.value && u.Track2.length <= sizeof u.Track2.value &&
             u.CvmList.length <= sizeof u.CvmList.value && u.IssuerAppData.length <= sizeof u.IssuerAppData.value &&
             u.IssuerScriptResults.length <= sizeof u.IssuerScriptResults.value,
         "a value outgrew its field");
  expect(terminated(u.ApplicationLabel.value) && terminated(u.PreferredName.value) &&
             terminated(u.LanguagePreference.value) && terminated(u.CardholderName.value) &&
             terminated(u.IssuerCodeTableIndex.value),
         "a text lost its terminator");
  tag_list list{};
  tag_list_set(&list, kTags, static_cast<int>(std::size(kTags)));
  const int rc = update_tml_variables(&list);
  expect(rc == 0 || rc == -32855, "the update failed with a foreign code");
  return 0;
}
