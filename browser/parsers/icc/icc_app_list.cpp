// The candidate applications as the page shows them: one item per candidate,
// in candidate order, in each of the card.emv.*_list variables.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_hex.h"

namespace {

// 50, 5F56, DF62, 9F12, 9F11 as a kernel tag list.
constexpr std::array<std::uint8_t, 11> kCandidateTags{0x00, 0x09, 0x50, 0x5F, 0x56, 0xDF, 0x62, 0x9F, 0x12, 0x9F, 0x11};

// The view owns no bytes. It may be used only while the answer lives, which here is one pass of
// the candidate loop; the items built from it are copies.
template <std::size_t N>
std::string_view value_of(std::uint16_t tag, const std::array<std::uint8_t, N>& answer) {
  const std::span<const std::uint8_t> v = kernel_answer_value(tag, answer.data(), answer.size());
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}

}  // namespace

// Needs g_icc_parser set and selection_result filled. The order of lists, items and kNames must
// stay the same, since one index k ties them together.
int emv_app_list_build(bool* is_manual) {
  _icc_parser_obj& p = *g_icc_parser;
  const amgEmvCandidateList_t& r = p.selection_result.emv;
  if (r.nbAid == 0) return ICC_ERR_SELECTION;
  std::array<std::string, 7> lists;
  bool manual = false;
  smart_card_channel_open();
  for (int i = 0; i < r.nbAid; ++i) {
    const amgElementAidCandidate_t& c = r.tbAid[i];
    // Bit 0x80 of the EMV priority indicator asks for the cardholder's confirmation: 0x81 on an
    // enabled candidate makes the selection manual, 0x01 does not.
    if ((c.priorityIndic & 0x80) != 0 && c.flagDesable == 0) manual = true;
    std::array<std::uint8_t, 512> answer{};
    std::array<std::uint8_t, kCandidateTags.size()> dol = kCandidateTags;
    std::array<std::uint8_t, sizeof c.aidName> aid{};
    std::copy(std::begin(c.aidName), std::end(c.aidName), aid.begin());
    // A failed call may leave part of an answer behind; zeroing it keeps those bytes from being
    // read as this candidate's values.
    if (EmvSelectData(c.aidLength, aid.data(), dol.data(), answer.size(), answer.data()) != 0) answer.fill(0);
    const std::string_view label = value_of(0x50, answer);
    const std::string_view country = value_of(0x5F56, answer);
    const std::string_view asf_bytes = value_of(0xDF62, answer);
    const std::string_view pref_name = value_of(0x9F12, answer);
    const std::string_view code_table = value_of(0x9F11, answer);
    // The top two bits of the second byte become two digits: 0x80 gives "10", 0x40 gives "01". A
    // value shorter than two bytes keeps "XX".
    std::string asf_item = "XX";
    if (asf_bytes.size() >= 2) {
      const auto b = static_cast<std::uint8_t>(asf_bytes[1]);
      asf_item = std::to_string((b >> 7) & 1) + std::to_string((b >> 6) & 1);
    }
    // Every missing value gets a placeholder, so item i of each list belongs to candidate i. The
    // code table lookup in icc_card_data.cpp relies on that position.
    const std::string items[] = {
        label.empty() ? std::string("UNNAMED") : std::string(label),
        hex_text({c.aidName, std::min<std::size_t>(c.aidLength, sizeof c.aidName)}),
        country.size() == 3 ? std::string(country) : std::string("UNK"),
        asf_item,
        c.flagDesable == 1 ? "inactive" : "active",
        pref_name.empty() ? std::string("UNNAMED") : std::string(pref_name),
        code_table.size() == 1 ? hex_text({reinterpret_cast<const std::uint8_t*>(code_table.data()), 1}) : std::string("01"),
    };
    for (std::size_t k = 0; k < lists.size(); ++k) {
      if (i > 0) lists[k] += ';';
      lists[k] += items[k];
    }
  }
  static constexpr const char* kNames[] = {"card.emv.app_list",        "card.emv.aid_list",
                                           "card.emv.icc_list",        "card.emv.asf_list",
                                           "card.emv.app_status_list", "card.emv.app_pref_name_list",
                                           "card.emv.icti_list"};
  // The first failed write ends the update; lists written before it stay, and is_manual is left
  // untouched.
  for (std::size_t k = 0; k < lists.size(); ++k)
    if (icc_write_text(kNames[k], lists[k].c_str()) != 0) return ICC_ERR_VARLIB;
  if (is_manual != nullptr) *is_manual = manual;
  return 0;
}
