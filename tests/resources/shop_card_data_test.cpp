// What the terminal keeps of a card: a chip sale with its PIN, on a card
// that carries its track 2 equivalent (tag 57) with the PAN check
// configured for its application, and a swiped sale, each with the system
// scope written whole while its card's data is in memory and once more
// after it, the store's other writes, and a power cycle. No file of the
// terminal (the trace file and the logs among them) holds a card's PAN,
// track, track 2 equivalent or PIN block, in text or packed; the sale reads
// its card from page to page until its confirm, and the card variables are
// empty once the sale is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/resources/shop_fixture.h"
#include "varlib/var_files.h"
#include "varlib/varlib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ChipSale = shop::ChipTest;

// The simulator's cards (tests/resources/simulator/common).
constexpr const char* kSwipedPan = "4000001234567899";
constexpr const char* kSwipedTrack = "4000001234567899=29121010000000000000";
constexpr const char* kChipPan = "4761739001010119";
// The track 2 equivalent the test gives the PIN card, as real cards carry it.
constexpr const char* kChipTrack = "4761739001010119D301220100000000000F";
constexpr const char* kPin = "1234";

// Digits packed two to a byte.
Bytes bcd(const std::string& digits) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>((digits[i] - '0') << 4 | (digits[i + 1] - '0')));
  return out;
}
std::string hex(const Bytes& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (const std::uint8_t x : b) s += {d[x >> 4], d[x & 15]};
  return s;
}
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// The PIN's blocks: format 2 (the offline PIN to the card) and format 0
// (the PIN with the PAN's twelve digits before its check digit).
Bytes pin_block_2(const std::string& pin) {
  std::string f = "2" + std::to_string(pin.size()) + pin;
  f.resize(16, 'F');
  Bytes out;
  for (std::size_t i = 0; i < 16; i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(f.substr(i, 2), nullptr, 16)));
  return out;
}
Bytes pin_block_0(const std::string& pin, const std::string& pan) {
  Bytes block = pin_block_2(pin);
  block[0] = static_cast<std::uint8_t>(0x00 | pin.size());
  const Bytes account = bcd("0000" + pan.substr(pan.size() - 13, 12));
  for (std::size_t i = 0; i < 8; ++i) block[i] ^= account[i];
  return block;
}

// What no file may hold, each in the forms a file could hold it.
std::vector<std::pair<std::string, Bytes>> card_data() {
  std::vector<std::pair<std::string, Bytes>> out;
  for (const std::string pan : {kSwipedPan, kChipPan}) {
    out.push_back({"PAN " + pan, text(pan)});  // and every track or equivalent in text
    out.push_back({"packed PAN " + pan, bcd(pan)});  // and every packed track 2 or equivalent
  }
  out.push_back({"track 2", text(kSwipedTrack)});
  out.push_back({"track 2 equivalent", text(kChipTrack)});
  for (const auto& [name, block] : {std::pair{"PIN block format 2", pin_block_2(kPin)},
                                    std::pair{"PIN block format 0", pin_block_0(kPin, kChipPan)}}) {
    out.push_back({name, block});
    out.push_back({std::string(name) + " in hex", text(hex(block))});
  }
  return out;
}

// The card variables the sales fill.
constexpr const char* kCardDataVars[] = {"card.pan", "card.mag.iso2_track", "card.mag.iso1_track", "card.mag.aux.iso2",
                                         "card.mag.discretionary_data", "card.mag.cvv", "card.emv.iso_track2",
                                         "card.emv.apdu_list", "card.pin"};

class CardData : public ChipSale {
 protected:
  // Every file of the terminal: the program directory but the simulator's
  // own files ("common", which describe the cards the simulator offers)
  // and the test gateway's.
  void expect_no_card_data_on_disk(const char* when) {
    SCOPED_TRACE(when);
    const auto needles = card_data();
    std::size_t files = 0;
    for (const auto& entry : e2e::fs::recursive_directory_iterator(root_)) {
      const auto relative = entry.path().lexically_relative(root_).string();
      if (!entry.is_regular_file() || relative.rfind("common", 0) == 0 || relative.rfind("gateway", 0) == 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
      ++files;
      for (const auto& [what, needle] : needles) {
        const bool found = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
        EXPECT_FALSE(found) << what << " in " << relative;
      }
    }
    EXPECT_GT(files, 10u);
  }

  // What a page's declaration or the gateway's configuration does: a new
  // system variable, and the scope written whole at its commit; then the
  // transaction data committed and the persistent file written, as the
  // unique-id counter's save writes it.
  void rewrite_system_scope() {
    const std::string name = "cvbr.card_data_test_" + std::to_string(++added_);
    const std::int32_t one = 1;
    ASSERT_EQ(VarlibAddToScope(system_scope, name.c_str(), TML_VAR_INT, &one, TML_VAR_INT, 24, 256, nullptr), 0);
    ASSERT_EQ(VarlibCommit(system_scope), 0);
    ASSERT_EQ(VarlibCommitTxnData(system_scope), 0);
    ASSERT_EQ(SaveScope(system_scope, VAR_CLASS_PERSISTENT), 0);
  }

  // The card variables all empty: their types' empty values.
  void expect_card_variables_empty() {
    for (const char* name : kCardDataVars) EXPECT_EQ(text(name), "") << name;
  }

  // The simulator's PIN card with its track 2 equivalent, read again as its
  // start-up reads the cards.
  void give_the_pin_card_its_track() {
    const e2e::fs::path cards = root_ / "common" / "emv.xml";
    std::ifstream in(cards);
    std::string xml{std::istreambuf_iterator<char>(in), {}};
    const std::string pan_tag = std::string("<tlv tag=\"5A\" value=\"") + kChipPan + "\"/>";
    const auto at = xml.find(pan_tag);
    ASSERT_NE(at, std::string::npos);
    xml.insert(at + pan_tag.size(), std::string("\n      <tlv tag=\"57\" value=\"") + kChipTrack + "\"/>");
    std::ofstream(cards, std::ios::trunc) << xml;
    ASSERT_EQ(init_icc_reader(), 0);
  }

  // The trace file of this run.
  std::string trace_file() const {
    for (const auto& entry : e2e::fs::recursive_directory_iterator(root_))
      if (entry.path().filename() == "tracelog") {
        std::ifstream in(entry.path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
      }
    return {};
  }

  int added_ = 0;
};

TEST_F(CardData, NoFileHoldsACardsDataAndItLivesAsLongAsItsSale) {
  give_the_pin_card_its_track();
  initialise_blank_terminal();
  e2e::set_setting("card.emv.terminal.pan_check_aid_list", "A0000000031010");

  // A chip sale with its PIN: between the card's pages and the confirm the
  // sale still reads the card's number, while the scope is written whole.
  std::string pan_before_confirm;
  std::vector<e2e::Step> chip{{sale_at("card"), nullptr, 0, insert("Shop PIN card")}};
  chip = then(chip, pin_typed(chip_at("pin"), kPin));
  chip = then(chip, {{sale_at("approved"),
                      [&] {
                        pan_before_confirm = text("card.pan");
                        rewrite_system_scope();
                        expect_no_card_data_on_disk("chip sale, before its confirm");
                      },
                      e2e::key('1')},
                     {chip_at("remove"),
                      [&] {
                        // Confirmed: the card's data are gone, what the page
                        // reads after the confirm is there.
                        expect_card_variables_empty();
                        EXPECT_EQ(text("card.input_type"), "2");
                        EXPECT_EQ(text("card.parser.verdict"), "offline");
                      },
                      0, remove_card},
                     {shop::kStartMenu, nullptr, 0}});
  run(shop::kSaleUri, then(amount_typed("1234"), chip));
  EXPECT_EQ(pan_before_confirm, kChipPan);
  EXPECT_NE(gateway_log().find("476173******0119"), std::string::npos);  // read on the submit's page
  // The PAN check ran on the card's track 2 equivalent: its trace names
  // the card masked.
  const std::string trace = trace_file();
  EXPECT_NE(trace.find("PAN: 476173******0119"), std::string::npos);
  EXPECT_NE(trace.find("TRK: 476173******0119"), std::string::npos);
  EXPECT_NE(trace.find("PAN and track 2 match"), std::string::npos);
  rewrite_system_scope();
  expect_no_card_data_on_disk("after the chip sale");

  // A swiped sale, the same.
  std::string track_before_confirm;
  run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                 {sale_at("approved"),
                                                  [&] {
                                                    pan_before_confirm = text("card.pan");
                                                    track_before_confirm = text("card.mag.iso2_track");
                                                    rewrite_system_scope();
                                                    expect_no_card_data_on_disk("swiped sale, before its confirm");
                                                  },
                                                  e2e::key('1')},
                                                 {sale_at("check_signature"), nullptr, e2e::key('1')},
                                                 {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(pan_before_confirm, kSwipedPan);
  EXPECT_EQ(track_before_confirm, kSwipedTrack);
  expect_card_variables_empty();
  EXPECT_EQ(text("card.input_type"), "1");
  EXPECT_EQ(totals(), (Totals{2, 1934}));
  rewrite_system_scope();
  expect_no_card_data_on_disk("after the swiped sale");

  power_cycle_as(8550);
  expect_card_variables_empty();
  rewrite_system_scope();
  expect_no_card_data_on_disk("after a power cycle");
}

}  // namespace
