// Fuzz entry point of the kernel's answers: the bytes are the answer buffer
// (a 16-bit length, then BER-TLV objects) read into the card data, whose
// every variable is then written. Each field must keep within its room and
// every text stays terminated. As the payment flow does next, the card's
// PAN is checked against its track 2 equivalent data for the AID selected
// (a terminal AID the check is asked for, selected when the first byte is
// 0): the check answers a verdict, and its trace never shows more than six
// digits of a card number in a row. The seeds must get the check to a
// match, to a difference, and to a number traced with its first six and
// last four digits (the replay fails otherwise).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_pan_check.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "cmake/fuzz_reach.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

using zuk_fuzz::expect;

// The AID selected, and the terminal's list of those whose PAN is checked.
constexpr std::uint8_t kCheckedAid[] = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
constexpr const char* kCheckedAids = "A0000000031010";

// An answer whose PAN and track 2 differ in their last digit: the check's
// verdict must be 1, with the PAN's first six and last four digits traced.
constexpr std::uint8_t kDiffering[] = {0x00, 0x17, 0x5A, 0x08, 0x47, 0x61, 0x73, 0x90, 0x01, 0x01, 0x00,
                                       0x10, 0x57, 0x0B, 0x47, 0x61, 0x73, 0x90, 0x01, 0x01, 0x00, 0x11,
                                       0xD4, 0x91, 0x2F};

zuk_fuzz::Reach pan_same{"a card's PAN and track 2 compared and found the same"};
zuk_fuzz::Reach pan_differ{"a card's PAN and track 2 compared and found different"};
zuk_fuzz::Reach pan_shown{"a card number traced with its first six and last four digits"};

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
  bool ok = VarlibAddToScope(system_scope, "card.emv.terminal.pan_check_aid_list", TML_VAR_STRING, kCheckedAids,
                             TML_VAR_STRING, 31, 0, nullptr) >= 0;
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

std::vector<std::string>& check_lines() {
  static std::vector<std::string> lines;
  return lines;
}

// The longest run of decimal digits in any line of the check's trace (a
// line's time stamp has runs of three at most).
std::size_t longest_digit_run() {
  std::size_t longest = 0;
  for (const std::string& line : check_lines()) {
    std::size_t run = 0;
    for (const char c : line) {
      run = c >= '0' && c <= '9' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The answer read into a fresh parser object with the checked AID among
// its candidates.
_icc_parser_obj& read_answer(const uint8_t* data, std::size_t size) {
  _icc_parser_obj* obj = icc_parser_obj_acquire();
  expect(obj != nullptr, "no parser object");
  const std::size_t n = size < sizeof obj->TLVCollectionAppli ? size : sizeof obj->TLVCollectionAppli;
  std::memcpy(obj->TLVCollectionAppli, data, n);
  obj->selection_result.emv.nbAid = 1;
  obj->selection_result.emv.tbAid[0].aidLength = sizeof kCheckedAid;
  std::memcpy(obj->selection_result.emv.tbAid[0].aidName, kCheckedAid, sizeof kCheckedAid);
  obj->aid_index = n > 0 ? data[0] : 0;
  expect(analyze_answer() == 0, "the answer was refused");
  return *obj;
}

// The PAN check's verdict, its trace's lines kept in check_lines().
int pan_check() {
  check_lines().clear();
  TraceLog& trace = tracelog();
  const auto quiet = trace.file;
  trace.file = [](const char* line, bool) {
    check_lines().emplace_back(line);
    return 0;
  };
  const int verdict = PANConsistencyChecking();
  trace.file = quiet;
  expect(verdict == 0 || verdict == 1, "the PAN check answered no verdict");
  expect(longest_digit_run() <= 6, "the PAN check traced a card number unmasked");
  return verdict;
}

bool start() {
  if (zuk_fuzz::start_store("icc_answer") == nullptr || !declare_all()) return false;
  read_answer(kDiffering, sizeof kDiffering);
  return pan_check() == 1 && longest_digit_run() == 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  expect(ready, "the store or the PAN check could not be set up");
  const _icc_parser_obj& obj = read_answer(data, size);
  const used_tags_from_icc& u = obj.used_tags;
  const bool compared = obj.aid_index == 0 && u.Track2.present != 0;
  const int verdict = pan_check();
  expect(compared || verdict == 0, "the PAN check differed without a track 2 of the checked AID");
  if (compared && verdict == 0) pan_same.hit();
  if (verdict == 1) pan_differ.hit();
  if (longest_digit_run() == 6) pan_shown.hit();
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
