/*
 * Checks how the terminal's AID rows and the applications on a card become a candidate list, and
 * what happens when a candidate is finally selected. Criteria packs the rows and hands them to the
 * kernel, ask() fills `result` from them, and final_select() takes an entry and may change that
 * same `result`. The criteria stay in force until they are deleted, replaced or reset. The last
 * test needs no card: it checks the hash of an authority's RSA key.
 */
#include <gtest/gtest.h>

#include <openssl/rsa.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/platforms/simulator/simulation/emv_kernel_fixture.h"

namespace {

using emv_test::Bytes;

// The terminal's AID list: header with the application's number, then rows.
struct Criteria {
  std::array<std::uint8_t, AMG_CRITERIA_MAX> bytes{};
  std::size_t rows = 0;
  // The number is copied in the machine's own byte order into the first two bytes. Rows start only
  // after the whole header.
  explicit Criteria(std::uint16_t appli = 1) { std::memcpy(bytes.data(), &appli, sizeof appli); }
  // Writes the row behind those already there and returns the object, so calls can be chained.
  // Nothing checks the room: the rows must fit AMG_CRITERIA_MAX and the AID must fit aidName.
  Criteria& row(Bytes aid, std::uint8_t indicator) {
    amgAid_t r{};
    r.aidLength = static_cast<std::uint8_t>(aid.size());
    std::copy(aid.begin(), aid.end(), r.aidName);
    r.aidAppSelIndicator = indicator;
    std::memcpy(bytes.data() + AMG_CRITERIA_HEADER + rows++ * sizeof r, &r, sizeof r);
    return *this;
  }
  // The length passed covers the header and the rows filled so far, not the whole array.
  std::int16_t add() const {
    return amgSelectionCriteriaAdd(2, static_cast<std::uint16_t>(AMG_CRITERIA_HEADER + rows * sizeof(amgAid_t)),
                                   bytes.data());
  }
};

const Bytes kVisa{0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
const Bytes kMaster{0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10};

class EmvSelection : public ::testing::Test {
 protected:
  // Opens the payment session as well, because without one asking for candidates answers
  // AMG_ERR_SESSION_NOT_OPENED. If that fails, GoogleTest skips the test's body.
  void SetUp() override {
    zuk::reset_all_state();
    card = new icc_card;
    card->name = "card";
    // Prepended: the card lists the master application first, then visa.
    visa = &add_app(kVisa, "VISA", 0x9000);
    master = &add_app(kMaster, "MASTER", 0x9000);
    zuk::sim::icc_set_cards(card);
    icc_insert("card");
    card->power_on = 1;
    ASSERT_EQ(amgInitPayment("DEFAULT", nullptr), 0);
  }
  void TearDown() override { zuk::reset_all_state(); }

  // The label is stored without its terminating zero. Callers keep the address of the returned
  // application, and the one for visa has to stay valid when master is prepended.
  icc_app& add_app(const Bytes& aid, const char* label, std::uint16_t status) {
    icc_app& app = card->prepend_app();
    app.aid = app.append(0x4F, aid);
    app.aidName = app.append(0x50, std::span(reinterpret_cast<const std::uint8_t*>(label), std::strlen(label)));
    app.prior = icc_test::add_item(app, 0x87, {0x02});
    app.status = status;
    return app;
  }

  // Number 0 also finds criteria filed under another number, such as the default 1, whereas 8
  // finds nothing filed under 7.
  std::int16_t ask(std::uint16_t appli = 0) { return amgAskSelection(&result, appli, sizeof debug, debug.data()); }

  Bytes candidate(std::size_t i) const {
    const auto& e = result.emv.tbAid[i];
    return {e.aidName, e.aidName + e.aidLength};
  }

  // `result` goes along because the kernel strikes a blocked candidate from it.
  std::int16_t final_select(amgElementAidCandidate_t* chosen) {
    std::uint8_t answer[8]{};
    return amgEmvFinalSelect("DEFAULT", chosen, &result, answer, sizeof debug, debug.data());
  }

  icc_card* card = nullptr;
  icc_app* visa = nullptr;
  icc_app* master = nullptr;
  amgSelectionResult_t result{};
  std::array<std::uint8_t, 512> debug{};
};

TEST_F(EmvSelection, CriteriaCopiedByWholeRows) {
  // Both lengths are out of range, 19 too short and 1237 too long, and are refused before any row
  // counts.
  EXPECT_EQ(amgSelectionCriteriaAdd(2, 19, debug.data()), ERR_INVALID_PARAMETER);
  EXPECT_EQ(amgSelectionCriteriaAdd(2, 1237, debug.data()), ERR_INVALID_PARAMETER);
  EXPECT_EQ(amgSelectionCriteriaAdd(2, 58, nullptr), ERR_INVALID_PARAMETER);
  EXPECT_EQ(amgSelectionCriteriaAdd(3, 58, debug.data()), AMG_ERR_CRITERIA_UNKNOWN);
  EXPECT_EQ(amgSelectionCriteriaDel(3), AMG_ERR_CRITERIA_UNKNOWN);
  // 58 bytes: two whole rows; the third row's first byte is not taken.
  Criteria c;
  c.row(kVisa, 0).row(kMaster, 0).row(kVisa, 0);
  ASSERT_EQ(amgSelectionCriteriaAdd(2, 58, c.bytes.data()), 0);
  ASSERT_EQ(ask(), 0);
  EXPECT_EQ(result.selectionType, 1);
  ASSERT_EQ(result.emv.nbAid, 2);
  // The order is the card's, not that of the rows, which name visa first.
  EXPECT_EQ(candidate(0), kMaster);
  EXPECT_EQ(candidate(1), kVisa);
  EXPECT_EQ(std::string(result.emv.tbAid[0].appName, result.emv.tbAid[0].appName + result.emv.tbAid[0].appNameLength),
            "MASTER");
  EXPECT_EQ(result.emv.tbAid[0].priorityIndic, 0x02);
}

TEST_F(EmvSelection, NoListWithoutCriteriaOrForAnotherApplication) {
  // Having no criteria is not an error: the call succeeds with an empty list.
  ASSERT_EQ(ask(), 0);
  EXPECT_EQ(result.emv.nbAid, 0);
  Criteria c(7);
  c.row(kVisa, 0);
  ASSERT_EQ(c.add(), 0);
  ASSERT_EQ(ask(8), 0);
  EXPECT_EQ(result.emv.nbAid, 0);
  ASSERT_EQ(ask(7), 0);
  EXPECT_EQ(result.emv.nbAid, 1);
  ASSERT_EQ(amgSelectionCriteriaDel(2), 0);
  ASSERT_EQ(ask(), 0);
  EXPECT_EQ(result.emv.nbAid, 0);
}

TEST_F(EmvSelection, PartialMatchByIndicator) {
  Criteria c;
  // Indicator 1 lets a row match the beginning of an AID. These five bytes fit visa but not
  // master, whose fifth byte is 04.
  c.row({0xA0, 0x00, 0x00, 0x00, 0x03}, 1);
  ASSERT_EQ(c.add(), 0);
  ASSERT_EQ(ask(), 0);
  ASSERT_EQ(result.emv.nbAid, 1);
  EXPECT_EQ(candidate(0), kVisa);

  Criteria exact;
  // With indicator 0 the short row no longer counts as a beginning, and visa is listed once,
  // through its full row.
  exact.row({0xA0, 0x00, 0x00, 0x00, 0x03}, 0).row(kVisa, 0);
  ASSERT_EQ(exact.add(), 0);
  ASSERT_EQ(ask(), 0);
  ASSERT_EQ(result.emv.nbAid, 1);
  EXPECT_EQ(candidate(0), kVisa);
}

TEST_F(EmvSelection, BlockedApplications) {
  // Status 6283 keeps visa off the list as long as the card has no payment directory.
  visa->status = 0x6283;
  Criteria c;
  c.row(kVisa, 0).row(kMaster, 0);
  ASSERT_EQ(c.add(), 0);
  ASSERT_EQ(ask(), 0);
  ASSERT_EQ(result.emv.nbAid, 1);
  EXPECT_EQ(candidate(0), kMaster);

  // With the directory on, the block does not show in the list and comes to light only at the
  // final selection. That answers AMG_ERR_RESELECT, removes the entry and puts the reader back to
  // state 1, so the caller can choose again.
  card->pse = 1;
  ASSERT_EQ(ask(), 0);
  ASSERT_EQ(result.emv.nbAid, 2);
  EXPECT_EQ(final_select(&result.emv.tbAid[1]), AMG_ERR_RESELECT);
  ASSERT_EQ(result.emv.nbAid, 1);
  EXPECT_EQ(candidate(0), kMaster);
  EXPECT_EQ(zuk::sim::icc_reader().state, 1);

  amgElementAidCandidate_t other{};
  // Three zero bytes match no candidate. The refusal leaves the list usable, as the next selection
  // shows.
  other.aidLength = 3;
  EXPECT_EQ(final_select(&other), AMG_ERR_AID_SELECTED);
  ASSERT_EQ(final_select(&result.emv.tbAid[0]), 0);
  EXPECT_EQ(zuk::sim::icc_reader().cur_app, master);
  EXPECT_EQ(zuk::sim::icc_reader().state, 2);

  // Unlike 6283, status 6A81 on one application makes the whole request fail, even after the
  // criteria are deleted.
  master->status = 0x6A81;
  EXPECT_EQ(ask(), AMG_ERR_CARD_BLOCKED);
  amgSelectionCriteriaDel(2);
  EXPECT_EQ(ask(), AMG_ERR_CARD_BLOCKED);
}

TEST_F(EmvSelection, SelectCommandsTraced) {
  Criteria c;
  c.row(kVisa, 0);
  ASSERT_EQ(c.add(), 0);
  ASSERT_EQ(ask(), 0);
  // PSE 6A82, then per application the row's SELECT: master 6A82, visa 9000.
  const auto& t = zuk::sim::emv_trace();
  ASSERT_EQ(t.count, 3);
  const auto status = [&t](int i) {
    const auto& e = t.list[static_cast<std::size_t>(i)];
    return Bytes{e.rsp[e.rsplen - 2], e.rsp[e.rsplen - 1]};
  };
  EXPECT_EQ(status(0), (Bytes{0x6A, 0x82}));
  EXPECT_EQ(status(1), (Bytes{0x6A, 0x82}));
  EXPECT_EQ(status(2), (Bytes{0x90, 0x00}));
  // The caller's buffer begins with the SELECT of the directory.
  EXPECT_EQ(Bytes(debug.begin(), debug.begin() + 4), (Bytes{0x80, 0x00, 20, 0x00}));
}

TEST_F(EmvSelection, ReaderChannelAndState) {
  // The two calls want opposite things: asking for candidates is refused while the reader is open,
  // and amgEmvSelectData is refused while it is closed.
  zuk::sim::icc_reader().open = true;
  EXPECT_EQ(ask(), AMG_ERR_CHANNEL);
  const Bytes ask_dol = emv_test::dol({0x50});
  std::array<std::uint8_t, 32> out{};
  ASSERT_EQ(amgEmvSelectData(7, kVisa.data(), ask_dol.data(), out.size(), out.data()), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{0x00, 0x06, 0x50, 0x04, 'V', 'I', 'S', 'A'}));
  // The first six bytes of visa's AID are not enough here; the AID has to match in full.
  EXPECT_EQ(amgEmvSelectData(6, kVisa.data(), ask_dol.data(), out.size(), out.data()), AMG_ERR_CARD_PROCESSING);
  zuk::sim::icc_reader().open = false;
  EXPECT_EQ(amgEmvSelectData(7, kVisa.data(), ask_dol.data(), out.size(), out.data()), AMG_ERR_CHANNEL);
  ASSERT_EQ(amgEndPayment(), 0);
  EXPECT_EQ(ask(), AMG_ERR_SESSION_NOT_OPENED);
  // The missing result is reported ahead of the session, which is already closed by now.
  EXPECT_EQ(amgAskSelection(nullptr, 0, 0, nullptr), ERR_INVALID_PARAMETER);
}

TEST_F(EmvSelection, StatusRowsPerApplication) {
  visa->status = 0x6283;
  amgEmvSelectionDebug_t status{};
  amgEmvSelectStatus(&status);
  ASSERT_EQ(status.nbSelect, 2);
  // Row 1 is visa because the card lists master first. Blocked applications are reported too, with
  // their status word unchanged.
  EXPECT_EQ(Bytes(status.select[1].terminalAidName, status.select[1].terminalAidName + 7), kVisa);
  EXPECT_EQ(status.select[1].selectSW1SW2, 0x6283);
  card->pse = 1;
  amgEmvSelectStatus(&status);
  EXPECT_EQ(status.nbSelect, 0);
  // Switched off again so that the empty answer below can only come from the removal.
  card->pse = 0;
  icc_remove();
  amgEmvSelectStatus(&status);
  EXPECT_EQ(status.nbSelect, 0);
}

// A key of the authority with its hash as the issuer lists it.
amgRsaKeyCheckData_t generated_key() {
  amgRsaKeyCheckData_t k{};
  EVP_PKEY* pkey = EVP_RSA_gen(1024);
  // Both start as null so that OpenSSL allocates the numbers itself; they then belong to this
  // function and are freed below.
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  EVP_PKEY_get_bn_param(pkey, "n", &n);
  EVP_PKEY_get_bn_param(pkey, "e", &e);
  k.KeyIndicator = 0x92;
  const std::uint8_t rid[] = {0xA0, 0x00, 0x00, 0x00, 0x03};
  std::memcpy(k.Rid, rid, sizeof rid);
  // A 1024-bit modulus takes 128 bytes, and the default exponent 65537 takes three: 01 00 01.
  k.KeyLength = static_cast<std::uint8_t>(BN_num_bytes(n));
  BN_bn2bin(n, k.Key);
  k.ExponentLength = static_cast<std::uint8_t>(BN_num_bytes(e));
  BN_bn2bin(e, k.Exponent);
  BN_free(n);
  BN_free(e);
  EVP_PKEY_free(pkey);
  // The hash runs over RID, key index, modulus and exponent, in that order and without the unused
  // ends of the fields: 5 + 1 + 128 + 3 = 137 bytes.
  Bytes data(k.Rid, k.Rid + 5);
  data.push_back(k.KeyIndicator);
  data.insert(data.end(), k.Key, k.Key + k.KeyLength);
  data.insert(data.end(), k.Exponent, k.Exponent + k.ExponentLength);
  SHA1(data.data(), data.size(), k.Hash);
  return k;
}

TEST(EmvKeyCheck, HashOfTheKey) {
  amgRsaKeyCheckData_t k = generated_key();
  EXPECT_EQ(amgEmvRsaKeyCheck(&k), 1);
  k.Key[5] ^= 0x10;
  EXPECT_EQ(amgEmvRsaKeyCheck(&k), 0);
  // With the hash zeroed the check returns 1, although the key still has its flipped bit.
  std::memset(k.Hash, 0, sizeof k.Hash);
  EXPECT_EQ(amgEmvRsaKeyCheck(&k), 1);
  // Lengths beyond their fields make the record invalid, read or not.
  k = generated_key();
  k.KeyLength = 249;
  EXPECT_EQ(amgEmvRsaKeyCheck(&k), 0);
  // Taken afresh so that the hash is right again and the exponent's length is the only thing
  // wrong.
  k = generated_key();
  k.ExponentLength = 33;
  EXPECT_EQ(amgEmvRsaKeyCheck(&k), 0);
}

}  // namespace
