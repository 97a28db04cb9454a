/*
 * Walks a simulated payment through the kernel's calls and checks the return codes, the reader's
 * state, the card's items and the traced commands. The state follows the steps: 2 after selection,
 * 3 once the context is set up, 4 after preparation, 12 after closing the context and 0 after the
 * end of the payment. Pulling the card moves it to 13. GoogleTest builds a new fixture for each
 * test, so none depends on what another left behind.
 */
#include <gtest/gtest.h>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "tests/platforms/simulator/simulation/emv_kernel_fixture.h"

namespace {

using emv_test::be32;
using emv_test::Bytes;
using emv_test::dol;
using emv_test::tlvs;

using EmvSession = emv_test::EmvPayment;

TEST_F(EmvSession, PaymentSessionAndItsOrder) {
  // An unknown channel opens nothing, which is why ending the payment right after it finds no
  // session.
  EXPECT_EQ(amgInitPayment("OTHER", nullptr), AMG_ERR_CHANNEL);
  EXPECT_EQ(amgEndPayment(), AMG_ERR_SESSION_ALREADY_ENDED);
  ASSERT_EQ(select(), 0);
  EXPECT_EQ(state(), 2);
  EXPECT_EQ(amgInitPayment("DEFAULT", nullptr), AMG_ERR_SESSION_ALREADY_OPENED);
  std::array<std::uint8_t, 8> out{};
  // Selection alone is not enough to read data: the context has to be initialised first.
  EXPECT_EQ(amgEmvGetData(no_tags.data(), sizeof out, out.data()), AMG_MANDATORY_FUNCTION_NOT_PERFORMED);
  // Closing is accepted straight after selection, with no context set up, and the payment can then
  // be ended from state 12.
  EXPECT_EQ(amgEmvCloseContext(), 0);
  EXPECT_EQ(state(), 12);
  EXPECT_EQ(amgEndPayment(), 0);
  EXPECT_EQ(state(), 0);
  card->power_on = 0;
  EXPECT_EQ(amgInitPayment("DEFAULT", nullptr), AMG_ERR_CARD_PROCESSING);
}

TEST_F(EmvSession, StepsOutOfOrder) {
  ASSERT_EQ(select(), 0);
  // A refused step must leave the state alone, otherwise the init_context that follows would not
  // succeed.
  EXPECT_EQ(prepare(100), AMG_MANDATORY_FUNCTION_NOT_PERFORMED);
  ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
  EXPECT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), AMG_FUNCTION_ALREADY_PERFORMED);
  ASSERT_EQ(prepare(100), 0);
  // The PIN option is only open after a CV_INITIAL call, which has not been made here.
  EXPECT_EQ(verify(CV_OFFLINEPIN), AMG_ERR_CALLS_SEQUENCE);
  // A PIN before verification misses a step; one after it comes too late.
  EXPECT_EQ(give_pin("1234"), AMG_MANDATORY_FUNCTION_NOT_PERFORMED);
}

TEST_F(EmvSession, ContextLoadsTheTerminalConfiguration) {
  // Cleared so that the 22 expected below must come from the configuration and not from SetUp.
  app->terTyp->value[0] = 0;
  ASSERT_EQ(select(), 0);
  ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
  EXPECT_EQ(state(), 3);
  EXPECT_EQ(Bytes(app->terTyp->value.get(), app->terTyp->value.get() + 1), Bytes{0x22});
  EXPECT_EQ(Bytes(app->terCap->value.get(), app->terCap->value.get() + 3), (Bytes{0xE0, 0xF0, 0xC8}));
  EXPECT_EQ(Bytes(app->addTerCap->value.get(), app->addTerCap->value.get() + 5),
            (Bytes{0xFF, 0x80, 0xF0, 0xA0, 0x01}));
  EXPECT_EQ(byte(app->atc, 0), 0x01);  // counted up across the byte
  EXPECT_EQ(byte(app->atc, 1), 0x00);
  EXPECT_EQ(byte(app->tvr, 0), 0x80);
  // Length zero: the kernel asks for no further items at this point.
  EXPECT_EQ(request[0], 0);
  EXPECT_EQ(request[1], 0);
  EXPECT_EQ(last_command(), (Bytes{0x80, 0xA8, 0x00, 0x00, 0x02}));
}

TEST_F(EmvSession, ContextRefusesWhatItCannotUse) {
  ASSERT_EQ(select(), 0);
  // The currency code 5F2A is the one item left out compared with the successful calls.
  EXPECT_EQ(init_context(application_data(), tlvs({})), AMG_ERR_MISSING_MANDATORY_TERM_DATA);
  // Without a configuration index the terminal's items are needed.
  const Bytes no_cfg = tlvs({{0x9A, {0x26, 0x12, 0x13}}, {0x9F09, {0, 0}}, {0x9F1A, {2, 0x50}},
                             {0x9F1B, be32(1)}, {0xDF07, be32(0)}, {0xDF08, {0}}, {0xDF09, {0}},
                             {0xDF15, {0}}, {0xDF16, {0}}});
  EXPECT_EQ(init_context(no_cfg, tlvs({{0x5F2A, {0x09, 0x78}}})), AMG_ERR_MISSING_MANDATORY_TERM_DATA);
  // An index without a configuration copies nothing.
  EXPECT_EQ(init_context(application_data({{0xDF3D, {22}}}), tlvs({{0x5F2A, {0x09, 0x78}}})), AMG_ERR_EMV_TLV_FORMAT);
  // The refused index 22 has not replaced the card's own DF3D.
  EXPECT_EQ(byte(app->approveCfg, 0), 0x09);
  // 9F02 is given five bytes here, and the whole call is refused for its format.
  EXPECT_EQ(init_context(application_data({{0x9F02, {0, 0, 0, 0, 1}}}), tlvs({{0x5F2A, {0x09, 0x78}}})),
            AMG_ERR_EMV_TLV_FORMAT);
  // None of the refusals moved the reader, so initialisation could still be tried again in this
  // session.
  EXPECT_EQ(state(), 2);
  std::uint8_t answer_buf[8]{};
  const Bytes appl = application_data();
  const Bytes txn = tlvs({{0x5F2A, {0x09, 0x78}}});
  // Called directly because the helper fixes two values that differ here: 9F instead of DF, and
  // only 2 bytes of room for the request.
  EXPECT_EQ(amgEmvInitContext("DEFAULT", 0x9F, answer_buf, appl.data(), txn.data(), 0, nullptr, 2, request.data()),
            ERR_INVALID_PARAMETER);
}

TEST_F(EmvSession, PreparationAndAuthentication) {
  ASSERT_EQ(select(), 0);
  ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
  ASSERT_EQ(prepare(100), 0);
  EXPECT_EQ(state(), 4);
  // 00 1B announces 27 bytes: three one-byte tags and twelve two-byte tags. With the length itself
  // that makes the 29 bytes compared.
  const Bytes wanted{0x00, 0x1B, 0x81, 0x9A, 0x9C, 0x5F, 0x2A, 0x9F, 0x02, 0x9F, 0x03, 0x9F, 0x04, 0x9F, 0x1A,
                     0x9F, 0x1B, 0xDF, 0x03, 0xDF, 0x04, 0xDF, 0x05, 0xDF, 0x07, 0xDF, 0x08, 0xDF, 0x09};
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 29), wanted);
  EXPECT_EQ(zuk::sim::emv_trace().count, 2);  // the list starts afresh: GET PROCESSING OPTIONS, READ RECORD
  EXPECT_EQ(last_command(), (Bytes{0x00, 0xB2, 0x01, 0x0C, 0x00}));
  ASSERT_EQ(authenticate(), 0);
  // Initialisation had set this byte to 80; authentication clears it and sets 80 in the TSI
  // instead.
  EXPECT_EQ(byte(app->tvr, 0), 0);
  EXPECT_EQ(byte(app->tsi, 0), 0x80);
}

TEST_F(EmvSession, CardRemovedMidTransaction) {
  ASSERT_EQ(select(), 0);
  ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
  icc_remove();
  EXPECT_EQ(state(), 13);
  // Removal takes precedence over the order of steps: even those whose turn has not come report
  // the missing card. Closing the context still works.
  EXPECT_EQ(prepare(100), AMG_ERR_CARD_REMOVED);
  EXPECT_EQ(authenticate(), AMG_ERR_CARD_REMOVED);
  EXPECT_EQ(verify(CV_INITIAL), AMG_ERR_CARD_REMOVED);
  EXPECT_EQ(validate(), AMG_ERR_CARD_REMOVED);
  EXPECT_EQ(analyse(), AMG_ERR_CARD_REMOVED);
  EXPECT_EQ(complete(0, empty), AMG_ERR_CARD_REMOVED);
  EXPECT_EQ(amgEmvCloseContext(), 0);
  EXPECT_EQ(state(), 12);
}

TEST_F(EmvSession, DataObjectListAnswers) {
  ASSERT_EQ(select(), 0);
  ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
  // An answer one byte short of its room.
  const Bytes ask = dol({0x4F, 0x9F36});
  // Two length bytes, then 4F with its length and 7 bytes, then 9F36 with its length and 2 bytes:
  // 2 + 9 + 5 = 16. Room for 15 is refused, and the answer's own length reads 14.
  const std::size_t needed = 2 + (2 + 7) + (3 + 2);
  std::array<std::uint8_t, 32> out{};
  EXPECT_EQ(amgEmvGetData(ask.data(), static_cast<std::uint16_t>(needed - 1), out.data()), ERR_INSUFFICIENT_OUT_BUFFER);
  ASSERT_EQ(amgEmvGetData(ask.data(), static_cast<std::uint16_t>(needed), out.data()), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + needed),
            (Bytes{0x00, 0x0E, 0x4F, 0x07, 0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10, 0x9F, 0x36, 0x02, 0x01, 0x00}));
  // Long items take the two-byte length.
  app->cvm_list->length = 252;
  app->cvm_list->value = std::make_unique<std::uint8_t[]>(253);
  std::fill_n(app->cvm_list->value.get(), 252, 0x1F);
  const Bytes ask_cvm = dol({0x8E});
  std::array<std::uint8_t, 300> big{};
  ASSERT_EQ(amgEmvGetData(ask_cvm.data(), big.size(), big.data()), 0);
  // Tag, 81, FC and 252 bytes of value make 255, hence 00 FF in front.
  EXPECT_EQ(Bytes(big.begin(), big.begin() + 6), (Bytes{0x00, 0xFF, 0x8E, 0x81, 0xFC, 0x1F}));
  // A two-byte tag cut short.
  const Bytes cut{0x00, 0x01, 0x9F};
  EXPECT_EQ(amgEmvGetData(cut.data(), big.size(), big.data()), AMG_ERR_INVALID_DATA_OBJECT_LIST);
}

TEST_F(EmvSession, VersionRecords) {
  std::array<std::uint8_t, 46> transac{}, select_version{};
  std::uint8_t kind = 3;
  ASSERT_EQ(amgEmvTransacGetVersion(&kind, transac.data()), 0);
  ASSERT_EQ(amgEmvSelectGetVersion(&kind, select_version.data()), 0);
  EXPECT_EQ(transac, select_version);
  // Two fields padded to 16 characters and a six-character version fill 38 bytes; eight more bytes
  // complete the record of 46.
  EXPECT_EQ(std::string(transac.begin(), transac.begin() + 38), "ZUK SIMULATOR   EMVSIMU         04.001");
  EXPECT_EQ(Bytes(transac.begin() + 38, transac.end()), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
