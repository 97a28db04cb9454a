// A payment on a simulated card through the kernel's calls: the card, the
// terminal's buffers and one helper per step.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/amg_emv.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "utils/common/module_state.h"

namespace emv_test {

using Bytes = std::vector<std::uint8_t>;
using Item = std::pair<std::uint16_t, Bytes>;

// Splits a tag above FF into two bytes, high byte first: 9F36 gives 9F 36, while 4F stays one
// byte.
inline void put_tag(Bytes& out, std::uint16_t tag) {
  if (tag > 0xFF) out.push_back(static_cast<std::uint8_t>(tag >> 8));
  out.push_back(static_cast<std::uint8_t>(tag));
}

// Puts the two-byte, high-byte-first length in front of the content. Both length bytes are worked
// out before the insertion, so they count the content alone: 27 bytes give 00 1B, and empty
// content gives 00 00.
inline Bytes with_length(Bytes content) {
  content.insert(content.begin(), {static_cast<std::uint8_t>(content.size() >> 8),
                                   static_cast<std::uint8_t>(content.size())});
  return content;
}

// A TLV buffer of the items, in order.
inline Bytes tlvs(std::initializer_list<Item> items) {
  Bytes out;
  for (const auto& [tag, value] : items) {
    put_tag(out, tag);
    // A length of 128 or more takes the prefix 81, so 252 is written 81 FC. One length byte
    // follows in either form, hence a value may hold at most 255 bytes.
    if (value.size() >= 0x80) out.push_back(0x81);
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }
  return with_length(out);
}

// A data object list of the tags.
inline Bytes dol(std::initializer_list<std::uint16_t> tags) {
  Bytes out;
  for (std::uint16_t tag : tags) put_tag(out, tag);
  return with_length(out);
}

// High byte first: 5000 gives 00 00 13 88.
inline Bytes be32(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
          static_cast<std::uint8_t>(n)};
}

inline constexpr std::uint32_t kFloorLimit = 5000;

// Runs one payment against a card with a single application. The helpers follow the kernel's
// order: select, init_context, prepare, authenticate, verify, validate, analyse, complete. They
// share `request` and `answer`, which a later step overwrites, so a test must look at them before
// going on.
class EmvPayment : public ::testing::Test {
 protected:
  // The reset comes first so that nothing from an earlier test survives, and the fixed seed makes
  // the kernel's random numbers repeat from run to run. The card is filled in before it is handed
  // to the reader and inserted by its name.
  void SetUp() override {
    zuk::reset_all_state();
    zuk::sim::test_hooks::emv_seed_random(7);
    auto* c = new icc_card;
    c->name = "card";
    app = &c->prepend_app();
    using icc_test::add_item;
    app->aid = add_item(*app, 0x4F, {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10});
    app->aidName = add_item(*app, 0x50, {'V', 'I', 'S', 'A'});
    app->prior = add_item(*app, 0x87, {0x01});
    // Eight zero bytes are the amounts X and Y; one two-byte rule, 05 03, follows.
    app->cvm_list = add_item(*app, 0x8E, {0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x03});
    app->iac_default = add_item(*app, 0x9F0D, {0xF0, 0x40, 0x6C, 0x20, 0x00});
    app->iac_denial = add_item(*app, 0x9F0E, {0x00, 0x10, 0x80, 0x00, 0x00});
    app->iac_online = add_item(*app, 0x9F0F, {0xF0, 0x68, 0x7C, 0xF8, 0x00});
    // One below a carry: the next count turns 00 FF into 01 00, which shows that both bytes are
    // counted.
    app->atc = add_item(*app, 0x9F36, {0x00, 0xFF});
    // Kept as ASCII digits, the same form in which give_pin sends them.
    app->pin = add_item(*app, 0xDF20, {'1', '2', '3', '4'});
    app->approveCfg = add_item(*app, 0xDF3D, {0x09});
    app->terTyp = add_item(*app, 0x9F35, {0x22});
    app->terCap = add_item(*app, 0x9F33, {0xE0, 0xF0, 0xC8});
    app->addTerCap = add_item(*app, 0x9F40, {0xFF, 0x80, 0xF0, 0xA0, 0x01});
    app->tvr = add_item(*app, 0x95, {0, 0, 0, 0, 0});
    app->tsi = add_item(*app, 0x9B, {0, 0});
    app->ac = add_item(*app, 0x9F26, {0, 0, 0, 0, 0, 0, 0, 0});
    app->cid = add_item(*app, 0x9F27, {0});
    app->cvmr = add_item(*app, 0x9F34, {0, 0, 0});
    app->un = add_item(*app, 0x9F37, {0, 0, 0, 0});
    app->td = add_item(*app, 0xDF31, {0});
    app->cv = add_item(*app, 0xDF38, {0, 0, 0, 0});
    app->pin_tries_init = 3;
    card = c;
    zuk::sim::icc_set_cards(c);
    icc_insert("card");
    // Without power amgInitPayment answers AMG_ERR_CARD_PROCESSING and select() gets no further.
    card->power_on = 1;
  }
  void TearDown() override { zuk::reset_all_state(); }

  static int state() { return zuk::sim::icc_reader().state; }
  static std::uint8_t byte(const tlv* item, std::size_t i) { return item->value[i]; }

  // Sets a CVM list: amounts X and Y, then the rules.
  void cvm_list(std::uint32_t x, std::uint32_t y, std::initializer_list<std::uint8_t> rules) {
    Bytes v = be32(x);
    const Bytes yb = be32(y);
    v.insert(v.end(), yb.begin(), yb.end());
    v.insert(v.end(), rules.begin(), rules.end());
    app->cvm_list->length = static_cast<std::uint8_t>(v.size());
    // A new array replaces the one from SetUp, as a list with more rules would not fit there. Two
    // rules, for instance, need 8 + 4 = 12 bytes. The length is stored in one byte, so the whole
    // list must stay within 255.
    app->cvm_list->value = std::make_unique<std::uint8_t[]>(v.size() + 1);
    std::copy(v.begin(), v.end(), app->cvm_list->value.get());
  }

  // Opens the session and selects the card's AID directly, without asking for candidates first, so
  // `result` goes in empty. A failure to open is returned as it is, and the selection is not
  // tried.
  std::int16_t select() {
    if (const std::int16_t rc = amgInitPayment("DEFAULT", nullptr); rc != 0) return rc;
    amgElementAidCandidate_t chosen{};
    chosen.aidLength = 7;
    const std::uint8_t aid[] = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
    std::copy(std::begin(aid), std::end(aid), chosen.aidName);
    amgSelectionResult_t result{};
    std::uint8_t card_answer[64]{};
    return amgEmvFinalSelect("DEFAULT", &chosen, &result, card_answer, 0, nullptr);
  }

  // Extra items go behind the defaults. A tag that is already among them then appears twice, with
  // the caller's value last.
  Bytes application_data(std::initializer_list<Item> extra = {}) const {
    Bytes out = tlvs({{0x9A, {0x26, 0x12, 0x13}},
                      {0x9F09, {0x00, 0x8C}},
                      {0x9F1A, {0x02, 0x50}},
                      {0x9F1B, be32(kFloorLimit)},
                      {0xDF07, be32(0)},
                      {0xDF08, {0}},
                      {0xDF09, {0}},
                      {0xDF15, {0}},
                      {0xDF16, {0}},
                      {0xDF3D, {0x09}}});
    // `more` brings its own two length bytes, which are skipped, and the length in front is then
    // rewritten for the joined content. Without extras `more` is just 00 00 and nothing is added.
    const Bytes more = tlvs(extra);
    out.insert(out.end(), more.begin() + 2, more.end());
    const std::size_t content = out.size() - 2;
    out[0] = static_cast<std::uint8_t>(content >> 8);
    out[1] = static_cast<std::uint8_t>(content);
    return out;
  }

  std::int16_t init_context(const Bytes& appl, const Bytes& txn) {
    std::uint8_t card_answer[64]{};
    return amgEmvInitContext("DEFAULT", 0xDF, card_answer, appl.data(), txn.data(), 0, nullptr, sizeof request,
                             request.data());
  }

  // The amount travels in tag 81 as four binary bytes, 100 being 00 00 00 64. Extras are joined as
  // in application_data.
  std::int16_t prepare(std::uint32_t amount, std::initializer_list<Item> extra = {}) {
    Bytes items = tlvs({{0x81, be32(amount)}, {0x9C, {0x00}}});
    const Bytes more = tlvs(extra);
    items.insert(items.end(), more.begin() + 2, more.end());
    const std::size_t content = items.size() - 2;
    items[0] = static_cast<std::uint8_t>(content >> 8);
    items[1] = static_cast<std::uint8_t>(content);
    return amgEmvTransactionPreparation(no_tags.data(), items.data(), sizeof answer, answer.data(), sizeof request,
                                        request.data());
  }

  std::int16_t authenticate() {
    return amgEmvDataAuthentication(no_tags.data(), empty.data(), sizeof answer, answer.data(), sizeof request,
                                    request.data());
  }

  // Called first with CV_INITIAL. If that leaves the reader in state 5, a PIN is due: give_pin
  // comes next, then a second call with CV_OFFLINEPIN.
  std::int16_t verify(amgEMVCVEntryOption_t option) {
    return amgEmvCardHolderVerification(option, no_tags.data(), empty.data(), sizeof answer, answer.data(),
                                        sizeof request, request.data());
  }

  // Builds tag, length and digits with no overall length in front: "1234" gives DF 20 04 31 32 33
  // 34. The record has room for 29 digits.
  std::int16_t give_pin(const char* digits) {
    std::array<std::uint8_t, 32> record{0xDF, 0x20};
    record[2] = static_cast<std::uint8_t>(std::char_traits<char>::length(digits));
    std::copy(digits, digits + record[2], record.begin() + 3);
    return amgEmvSetPinandVerify(record.data(), 1);
  }

  std::int16_t validate() {
    return amgEmvTransactionValidation(empty.data(), no_tags.data(), empty.data(), sizeof answer, answer.data(),
                                       sizeof request, request.data());
  }

  std::int16_t analyse(const Bytes& items) {
    return amgEmvActionAnalysis(no_tags.data(), items.data(), sizeof answer, answer.data(), sizeof request,
                                request.data());
  }
  std::int16_t analyse() { return analyse(empty); }

  std::int16_t complete(std::uint8_t crypto, const Bytes& items) {
    return amgEmvTransactionCompletion(crypto, empty.data(), no_tags.data(), items.data(), sizeof answer,
                                       answer.data());
  }

  // Up to validation, with the PIN given right (or no CVM list) and `amount`.
  void run_to_validation(std::uint32_t amount, std::initializer_list<Item> appl_extra = {}) {
    // A failing ASSERT leaves this helper only, and the calling test carries on unless it checks
    // for a fatal failure itself.
    ASSERT_EQ(select(), 0);
    ASSERT_EQ(init_context(application_data(appl_extra), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
    ASSERT_EQ(prepare(amount), 0);
    ASSERT_EQ(authenticate(), 0);
    ASSERT_EQ(verify(CV_INITIAL), 0);
    // State 5 depends on the CVM list; in other states the PIN steps are skipped.
    if (state() == 5) {
      ASSERT_EQ(give_pin("1234"), 0);
      ASSERT_EQ(verify(CV_OFFLINEPIN), 0);
    }
    ASSERT_EQ(validate(), 0);
  }

  // The last exchange traced: the command and the response.
  static Bytes last_command() {
    // Needs at least one traced exchange, because count - 1 is used as the index.
    const auto& t = zuk::sim::emv_trace();
    const auto& e = t.list[t.count - 1];
    return {e.cmd.begin(), e.cmd.begin() + e.cmdlen};
  }
  static Bytes last_status() {
    const auto& t = zuk::sim::emv_trace();
    const auto& e = t.list[t.count - 1];
    // The status word is the last two bytes of the response, whatever comes before it.
    return {e.rsp.begin() + e.rsplen - 2, e.rsp.begin() + e.rsplen};
  }

  // Drops the two length bytes and returns as many bytes as they announce: 00 0E gives the 14 that
  // follow.
  Bytes answered() const { return {answer.begin() + 2, answer.begin() + 2 + (answer[0] << 8 | answer[1])}; }

  // Both pointers are borrowed: the card is handed to the reader in SetUp and is not deleted here.
  icc_card* card = nullptr;
  icc_app* app = nullptr;
  std::array<std::uint8_t, 64> request{};
  std::array<std::uint8_t, 512> answer{};
  // Both hold 00 00; the two names tell an empty item buffer from an empty tag list at the calls.
  const Bytes empty = tlvs({});
  const Bytes no_tags = dol({});
};

}  // namespace emv_test
