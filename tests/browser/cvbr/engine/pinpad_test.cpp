// PIN forms: the request handed to PIN entry, the devices handed over and
// back, what PIN entry's answers make of the form, and the account field of
// a DUKPT PIN block.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_tform.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "tests/browser/cvbr/engine/outside_recorder.h"
#include "utils/common/errors.h"

namespace {

constexpr int kPinVarAttr = 31;

// Keeps at most one PIN form open at a time, in fpm_ and cvbr_context.rnm. The tests drive it two
// ways: pin_form followed by FpmTForm runs a whole form, while a direct call of pin_entry_outcome
// checks what one answer turns into without opening a screen.
class PinpadTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    declare_text("card.ig_pars_read", "");
    declare_text("card.parser.cvr", "");
    book.install();
    capture_posts();
  }

  // The form is closed while the engine is still up, before the base class takes it down. Tests
  // that opened no form pass through here too, so close_form has to cope with null pointers.
  void TearDown() override {
    close_form();
    EngineTest::TearDown();
  }

  // What a PIN form reads before PIN entry.
  static void declare_pin_vars() {
    declare_text("card.pin.addon.name", "secaddon");
    declare_text("card.pin.allow_user_bypass", "yes");
    declare_int("card.pin.array", 7);
    declare_text("card.pan", "1234567890123456");
  }

  // A failed ASSERT in a helper returns from the helper only. The test carries on, so a failed
  // declaration shows up as a failure here followed by others later on.
  static void declare_text(const char* name, const char* value) {
    ASSERT_EQ(VarlibAddToScope(system_scope, name, TML_VAR_STRING, value, TML_VAR_STRING, kPinVarAttr, 0, nullptr), 0);
  }
  static void declare_int(const char* name, int32_t value) {
    ASSERT_EQ(VarlibAddToScope(system_scope, name, TML_VAR_INT, &value, TML_VAR_INT, kPinVarAttr, 0, nullptr), 0);
  }

  // A PIN form of `type` asking at least `length` digits, with the screen's
  // time-out in seconds.
  void pin_form(pinentry_type type, uint8_t length = 4, int32_t screen_to = 0) {
    // Closing first lets a test call this in a loop. The page's lambda captures by copy because it
    // stays in book.pages after this function has returned.
    close_form();
    book.pages = {{"emb://embedded.tml#pin", [=](rnm_cx* r) {
                     r->type = TFORM_SCREEN;
                     auto pad = std::make_unique<PinpadProperties>();
                     pad->type = type;
                     pad->length = length;
                     pad->strPrompt = "Enter PIN";
                     r->customScrProps.form.pntPinpad = std::move(pad);
                     r->customScrProps.form.pntCards = {{"never", "read"}};
                     VarlibValrefSet(&r->data->timeout, VALREF_INT, &screen_to, 4);
                   }}};
    cvbr_context.rnm = cvbr_open_screen("emb://embedded.tml#pin");
    ASSERT_NE(cvbr_context.rnm, nullptr);
    fpm_ = FpmInit(cvbr_context.rnm, system_scope);
    ASSERT_NE(fpm_, nullptr);
  }

  // The form goes before the screen it was built on. Both pointers are then cleared, so that the
  // call from TearDown doesn't close them a second time. FpmClose is reached with null on a test's
  // first pin_form.
  void close_form() {
    FpmClose(fpm_);
    fpm_ = nullptr;
    if (cvbr_context.rnm != nullptr) RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }

  // The strings have to fit the struct's arrays together with their final zero, since strcpy
  // doesn't check the size. The result starts zeroed, so whatever isn't set here reads as zero.
  static pinentry_result dukpt_result(const char* block, const char* smid, int length) {
    pinentry_result r{};
    r.type = PINENTRY_DUKPT;
    std::strcpy(r.data.dukpt.pin_block, block);
    std::strcpy(r.data.dukpt.pin_smid, smid);
    r.data.dukpt.pin_length = length;
    return r;
  }

  ScreenBook book;
  fpm_cx* fpm_ = nullptr;
};

TEST_F(PinpadTest, TheRequest) {
  declare_pin_vars();
  // The recorder is a local, so the earlier calls are back in place before TearDown closes the
  // form.
  OutsideRecorder outside;
  outside.pin_answer = 0;
  // Two bytes on purpose: only the low one reaches the request, so 0x1234 arrives as a first-key
  // time-out of 0x34, or 52.
  declare_int("card.pin.first_key_to", 0x1234);
  struct Case {
    pinentry_type type;
    bool dukpt;
  } cases[] = {{PINENTRY_EMV, false},        {PINENTRY_DUKPT, true},       {PINENTRY_3DES, false},
               {PINENTRY_DUKPT_3DES, true},  {PINENTRY_DUKPT_LIGHT, true}, {PINENTRY_DUKPT_L3DES, true}};
  for (const Case& c : cases) {
    pin_form(c.type, 5, 20);
    // Cleared once the form is open, so the list below holds only what FpmTForm itself asked for.
    outside.events.clear();
    EXPECT_EQ(FpmTForm(fpm_), 0) << int{c.type};
    // The order matters: the peripherals are closed before PIN entry and initialised again after
    // it, and the plug-in's status is 1 only around that span. "pin 20" is the screen's time-out
    // handed on.
    EXPECT_EQ(outside.events, (std::vector<std::string>{"depth 1", "close 1", "plugin secaddon 1", "pin 20", "init 1",
                                                         "depth 0", "plugin secaddon 0"}));
    const pinentry_config& cfg = outside.pin_request;
    EXPECT_EQ(cfg.type, c.type);
    // The prompt is compared through the recorder's own string. pin_request is a plain struct
    // copy, so its prompt pointer may outlive the text it points to.
    EXPECT_EQ(outside.prompt, "Enter PIN");
    EXPECT_EQ(cfg.echo_char, '*');
    EXPECT_EQ(cfg.min_chars, 5);
    EXPECT_EQ(cfg.max_chars, 12);
    EXPECT_EQ(cfg.first_key_timeout, 0x34);
    EXPECT_EQ(cfg.inter_key_timeout, 15);  // not declared
    // From the PAN 1234567890123456 the last digit is dropped, and the twelve before it,
    // 456789012345, are packed two to a byte behind two zero bytes.
    const uint8_t account[8] = {0, 0, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45};
    const uint8_t none[8] = {};
    EXPECT_EQ(std::memcmp(cfg.specific_data.dukpt.account, c.dukpt ? account : none, 8), 0) << int{c.type};
    // The array number 7 is declared for the whole loop, so the 0 expected for the other types
    // shows that it is passed on for DUKPT types only.
    EXPECT_EQ(cfg.specific_data.dukpt.pin_array, c.dukpt ? 7 : 0) << int{c.type};
  }
}

TEST_F(PinpadTest, DevicesComeBackWhateverTheAnswer) {
  declare_pin_vars();
  OutsideRecorder outside;
  for (const int answer : {0, PINENTRY_ERR_MUTE, PINENTRY_ERR_TIMEOUT, -1}) {
    outside.pin_answer = answer;
    // Here the events are cleared before the form opens, so the exact list also proves that
    // opening it makes none of the recorded calls. The form's return value depends on the answer
    // and is left to the other tests.
    outside.events.clear();
    pin_form(PINENTRY_EMV);
    (void)FpmTForm(fpm_);
    EXPECT_EQ(outside.events, (std::vector<std::string>{"depth 1", "close 1", "plugin secaddon 1", "pin 0", "init 1",
                                                         "depth 0", "plugin secaddon 0"}))
        << answer;
  }
}

TEST_F(PinpadTest, WhatCannotBeReadStopsBeforeTheEntry) {
  OutsideRecorder outside;
  // Each case lacks the variable that the next one declares.
  struct Case {
    // The order of the rows is part of the test. A row gets its own error only because the
    // variables of the rows above it have been declared by then. The last two use DUKPT types,
    // since the array and the PAN go into the request for those.
    const char* missing;
    pinentry_type type;
    int rc;
  } cases[] = {
      {"card.pin.addon.name", PINENTRY_EMV, PINENTRY_ERR_FAILED},
      {"card.pin.allow_user_bypass", PINENTRY_EMV, FPM_ERR_FORMAT},
      {"card.pin.array", PINENTRY_DUKPT_3DES, FPM_ERR_DUKPT_KEY},
      {"card.pan", PINENTRY_DUKPT, FPM_ERR_PAN},
  };
  for (const Case& c : cases) {
    pin_form(c.type);
    posts().clear();
    EXPECT_EQ(FpmTForm(fpm_), c.rc) << c.missing;
    // No event at all means that the screen depth, the peripherals and the plug-in were left
    // alone, so there is nothing to restore after such a failure.
    EXPECT_TRUE(outside.events.empty()) << c.missing;
    EXPECT_FALSE(posts().empty()) << c.missing;
    // Declares what this row lacked, so that the next row gets one step further. The array is an
    // integer variable and needs the other helper.
    if (std::strcmp(c.missing, "card.pin.array") == 0)
      declare_int(c.missing, 1);
    else
      declare_text(c.missing, "no");
  }
}

// The real secure keypad: nobody presses a key, its first-key time-out ends
// the entry.
TEST_F(PinpadTest, AnUnansweredPinpadTimesOut) {
  declare_pin_vars();
  // No recorder is installed here, so the real calls run. card.ig_pars_read is still empty from
  // SetUp, which is why the time-out ends as bad data and not as FPM_TFORM_TIMEOUT.
  pin_form(PINENTRY_EMV);
  EXPECT_EQ(FpmTForm(fpm_), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "FPM timeout");
}

TEST_F(PinpadTest, EveryFailureOfTheEntryIsBadData) {
  // Pairs an answer of PIN entry with the form error whose text becomes the reason. Several
  // answers share one text: -34560, -34562, -34563, -34564 and -34572 all give that of -32280.
  struct Case {
    int answer;
    int form;
  } cases[] = {{-34550, -32267}, {-34551, -32268}, {-34552, -32269}, {-34553, -32270}, {-34554, -32271},
               {-34556, -32274}, {-34557, -32273}, {-34558, -32279}, {-34560, -32280}, {-34562, -32280},
               {-34563, -32280}, {-34564, -32280}, {-34572, -32280}, {-34561, -32281}, {-34565, -32282},
               {-34566, -32283}, {-34567, -32284}, {-34568, -32285}, {-34569, -32286}, {-34570, -32287},
               {-34571, -32288}};
  const pinentry_result none{};
  for (const Case& c : cases) {
    // Emptied for each row, so that a reason left by the row before can't pass for this one's.
    set_text("err.baddata_reason", "");
    EXPECT_EQ(pin_entry_outcome(c.answer, none, true), FPM_ERR_BADDATA) << c.answer;
    EXPECT_EQ(text("err.baddata_reason"), cvbr_strerror(c.form)) << c.answer;
  }
  // Still holds the text of the last row, -34571 to -32288. Comparing it with a literal ties the
  // table to real wording and not just to cvbr_strerror.
  EXPECT_EQ(text("err.baddata_reason"), "DUKPT PIN encryption error");
}

TEST_F(PinpadTest, TimeoutsAndBypasses) {
  const pinentry_result none{};
  // With "true" the time-out keeps its own code and writes no reason; with "false" the same answer
  // becomes bad data with a reason.
  set_text("card.ig_pars_read", "true");
  EXPECT_EQ(pin_entry_outcome(PINENTRY_ERR_TIMEOUT, none, true), FPM_TFORM_TIMEOUT);
  EXPECT_EQ(text("err.baddata_reason"), "");
  set_text("card.ig_pars_read", "false");
  EXPECT_EQ(pin_entry_outcome(PINENTRY_ERR_TIMEOUT, none, true), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "FPM timeout");

  // The last argument says whether a bypass is allowed. Without it the bypass counts as a cancel
  // and the CVR text stays empty; with it the entry succeeds and the CVR text records the bypass.
  EXPECT_EQ(pin_entry_outcome(PINENTRY_ERR_BYPASSED, none, false), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "Cancelled by user");
  EXPECT_EQ(text("card.parser.cvr"), "");
  EXPECT_EQ(pin_entry_outcome(PINENTRY_ERR_BYPASSED, none, true), 0);
  EXPECT_EQ(text("card.parser.cvr"), "bypassed");
}

TEST_F(PinpadTest, ABypassIsACancelWhereTheVariableSaysNo) {
  declare_pin_vars();
  OutsideRecorder outside;
  outside.pin_answer = PINENTRY_ERR_BYPASSED;
  // Replaces the "yes" from declare_pin_vars before the form runs, so this covers the way from the
  // variable to the last argument of pin_entry_outcome.
  set_text("card.pin.allow_user_bypass", "no");
  pin_form(PINENTRY_EMV);
  EXPECT_EQ(FpmTForm(fpm_), FPM_ERR_BADDATA);
  EXPECT_EQ(text("err.baddata_reason"), "Cancelled by user");
}

TEST_F(PinpadTest, OtherAnswersStand) {
  const pinentry_result none{};
  // The last value works out at -33573, well away from the -345xx answers that are turned into bad
  // data, so it comes back unchanged like the others.
  for (const int answer : {0, 1, -1, -34573 + 1000})
    EXPECT_EQ(pin_entry_outcome(answer, none, true), answer) << answer;
}

TEST_F(PinpadTest, ADukptEntryKeepsItsBlockWhereDeclared) {
  const pinentry_result dukpt = dukpt_result("0123456789abcdef", "ffff9876543210e00001", 4);
  // Undeclared: nothing to write, the entry stands.
  EXPECT_EQ(pin_entry_outcome(0, dukpt, true), 0);
  // Variables that aren't declared are no error here: the call returns 0 and posts nothing.
  EXPECT_TRUE(posts().empty());

  declare_text("card.pin", "");
  declare_text("card.pin.smid", "");
  declare_int("card.pin.length", 0);
  EXPECT_EQ(pin_entry_outcome(0, dukpt, true), 0);
  EXPECT_EQ(text("card.pin"), "0123456789abcdef");
  EXPECT_EQ(text("card.pin.smid"), "ffff9876543210e00001");
  EXPECT_EQ(number("card.pin.length"), 4);

  // Not a DUKPT entry, or not a success: nothing written.
  pinentry_result emv = dukpt_result("1111111111111111", "2222", 6);
  // The block is filled in and only the type differs, so a wrong write would show as
  // 1111111111111111 and length 6 in place of the earlier block and 4.
  emv.type = PINENTRY_EMV;
  EXPECT_EQ(pin_entry_outcome(0, emv, true), 0);
  EXPECT_EQ(pin_entry_outcome(-1, dukpt_result("1111111111111111", "2222", 6), true), -1);
  EXPECT_EQ(text("card.pin"), "0123456789abcdef");
  EXPECT_EQ(number("card.pin.length"), 4);
}

TEST(PinAccountBlock, TheTwelveDigitsBeforeTheCheckDigit) {
  using Block = std::array<uint8_t, 8>;
  // An empty optional means a PAN that can't be used, which differs from an all-zero block: "7"
  // has no digits left once its last one is dropped, and that is a valid result. Short numbers are
  // right-aligned, so "12345" leaves 1234 and ends in 0x12, 0x34.
  struct Case {
    const char* pan;
    std::optional<Block> block;
  } cases[] = {
      {"1234567890123456", Block{0, 0, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45}},
      {"12345", Block{0, 0, 0, 0, 0, 0, 0x12, 0x34}},
      {"4111111111111111111", Block{0, 0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}},
      {"7", Block{}},
      {"", Block{}},
      {"12a45", std::nullopt},
      {"123456789012345X", Block{0, 0, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45}},  // the check digit is not read
  };
  for (const Case& c : cases) EXPECT_EQ(pin_account_block(c.pan), c.block) << c.pan;
}

}  // namespace
