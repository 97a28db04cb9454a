/*
 * Drives the focus of one open screen through activation, keys, touches, blinks and leaving,
 * without running the browser's main loop. Activating an element picks its set of operations and,
 * for a text field, copies its variable into the form's input_buf; keys edit that buffer, and the
 * variable changes only once the text passes its check. What should happen next is left in
 * cvbr_context.state_wanted, which the tests read in place of the loop. In these tests a key or a
 * focus change returns 2 for a refused text, and enter returns 1 for an accepted one. The last
 * fixture covers text that is held, unchecked, while the focus is on a reset button.
 */
#include <gtest/gtest.h>

#include <vector>

#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_focus_ops.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/fpm.h"
#include "platforms/terminal/async/sign_capt.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "varlib/varlib.h"

namespace {

// The same rights value that declare_engine_vars gives the engine's own variables.
constexpr int kFocusRights = 31;

// Installed as the widget hook, it makes a text field focused by touch use the keyboard widget;
// with no hook the field gets vkbrd_op.
int widget_ready() {
  return 1;
}

class FocusTest : public EngineTest {
 protected:
  // Each step needs the one before: the page must be in the book when open looks it up, the form
  // is built on the opened screen, and the focus is built on the context that holds both.
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    book_.pages.push_back({"emb://embedded.tml", [](rnm_cx* r) { r->type = DISPLAY_SCREEN; }});
    book_.install();
    cvbr_context.rnm = ScreenBook::open("emb://embedded.tml");
    ASSERT_NE(cvbr_context.rnm, nullptr);
    cvbr_context.rnm->pntScope = system_scope;
    cvbr_context.fpm = FpmInit(cvbr_context.rnm, system_scope);
    ASSERT_NE(cvbr_context.fpm, nullptr);
    ASSERT_EQ(cvbr_focus_init(&cvbr_context.focus, &cvbr_context), 0);
    // A state that activating a text field replaces, so the tests can tell when the focus has
    // asked for another one.
    cvbr_context.state_wanted = CVBR_ST_KEY_PROC;
  }
  // The hook is not tied to this focus, so it is taken out for the next test. The form goes before
  // the screen it was made on, and both pointers are nulled before the base class terminates the
  // browser.
  void TearDown() override {
    cvbr_focus_set_widget_ready(nullptr);
    FpmClose(cvbr_context.fpm);
    cvbr_context.fpm = nullptr;
    RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
    EngineTest::TearDown();
  }

  // Builds a bare field with no limits and no value. Tests add those themselves, and the variable
  // named here has to be declared before the field is activated for text.
  static rnm_focus_element input_element(InputType type, const char* var = "f.v") {
    rnm_focus_element e;
    e.type = RNM_INPUT;
    e.focusElements.input.type = type;
    e.focusElements.input.varname = var;
    e.focusElements.input.scope = system_scope;
    return e;
  }
  static void declare(const char* name, tml_variable_type type, const void* value) {
    ASSERT_GE(VarlibAddToScope(system_scope, name, type, value, type, kFocusRights, 0, nullptr), 0);
  }
  cvbr_focus* focus() { return cvbr_context.focus; }

  ScreenBook book_;
};

// Touch and a ready widget matter only to the typed fields: without touch they keep inp_op even
// when the widget is ready, and a touched radio button keeps check_radio_op.
TEST_F(FocusTest, OperationsByKind) {
  struct Case {
    rnm_focus_types kind;
    InputType input;
    int touch;
    bool ready;
    const cvbr_focus_op* op;
  };
  const Case cases[] = {
      {RNM_ANCHOR, INP_TEXT, 0, false, &anchor_op},
      {RNM_LIST, INP_TEXT, 0, false, &list_op},
      {RNM_SCRL, INP_TEXT, 0, false, &generic_op},
      {RNM_LIST_ITEM, INP_TEXT, 0, false, &generic_op},
      {RNM_INPUT, INP_TEXT, 0, false, &inp_op},
      {RNM_INPUT, INP_TEXT, 0, true, &inp_op},
      {RNM_INPUT, INP_TEXT, 1, false, &vkbrd_op},
      {RNM_INPUT, INP_TEXT, 1, true, &vkbrd_widget_op},
      {RNM_INPUT, INP_TEXTAREA, 0, false, &inp_op},
      {RNM_INPUT, INP_NUMBER, 1, false, &vkbrd_op},
      {RNM_INPUT, INP_DATE, 0, false, &inp_op},
      {RNM_INPUT, INP_PASSWORD, 1, true, &vkbrd_widget_op},
      {RNM_INPUT, INP_CHECKBOX, 0, false, &check_radio_op},
      {RNM_INPUT, INP_RADIO, 1, false, &check_radio_op},
      {RNM_INPUT, INP_SUBMIT, 0, false, &button_op},
      {RNM_INPUT, INP_RESET, 0, false, &button_op},
      {RNM_INPUT, INP_SIGNATURE, 0, false, &sign_op},
      {RNM_INPUT, INP_PINENTRY, 0, false, &generic_op},
  };
  for (const Case& c : cases) {
    rnm_focus_element e;
    e.type = c.kind;
    e.focusElements.input.type = c.input;
    // Set again for each row, since the choice asks the hook at the moment it is made.
    cvbr_focus_set_widget_ready(c.ready ? widget_ready : nullptr);
    EXPECT_EQ(&cvbr_focus_choose(&e, c.touch), c.op) << c.kind << " " << int(c.input) << " " << c.touch;
  }
  // With no element in focus there is still a set of operations to call.
  EXPECT_EQ(&cvbr_focus_choose(nullptr, 0), &generic_op);
}

// The buffer starts with the variable's text, the blink timer is armed, and the loop is asked to
// wait for a key.
TEST_F(FocusTest, ActivatingAnInputStartsEditing) {
  declare("f.v", TML_VAR_STRING, "ab");
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  EXPECT_EQ(focus()->op, &inp_op);
  EXPECT_EQ(cvbr_focus_get_rnm_focus(focus()), &e);
  EXPECT_EQ(focus()->st, INPUT_ST_ON);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_KEY_WAIT);
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "ab");
  EXPECT_NE(cvbr_context.blink_timer.stop, 0u);
}

TEST_F(FocusTest, FailedCheckKeepsEditing) {
  declare("f.v", TML_VAR_STRING, "");
  rnm_focus_element e = input_element(INP_TEXT);
  // The limit counts characters and is not applied while typing: "123" is taken whole, and only
  // enter finds it longer than 2.
  const int32_t max = 2;
  VarlibValrefSet(&e.focusElements.input.input_max, VALREF_INT, &max, 0);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  for (int key : {'1', '2', '3'}) ASSERT_EQ(cvbr_focus_key_proc(focus(), key), 0);
  EXPECT_EQ(focus()->st, INPUT_ST_CHANGED);
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 2);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_BADDATA);
  // The refusal takes the state back from changed to on, so the user goes on editing the same
  // field.
  EXPECT_EQ(focus()->st, INPUT_ST_ON);
  EXPECT_EQ(focus()->validated, 0);
  EXPECT_EQ(text("err.baddata_reason"), "Too long");
}

TEST_F(FocusTest, EnterStoresAValidInput) {
  declare("f.v", TML_VAR_STRING, "");
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  for (int key : {'4', '2'}) ASSERT_EQ(cvbr_focus_key_proc(focus(), key), 0);
  // Enter checks, stores "42" and ends editing in one step; the 1 tells the caller that the field
  // is done.
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 1);
  EXPECT_EQ(text("f.v"), "42");
  EXPECT_EQ(focus()->st, INPUT_ST_OFF);
  EXPECT_EQ(focus()->validated, 1);
}

TEST_F(FocusTest, StopOnAnUnchangedInputDoesNothing) {
  declare("f.v", TML_VAR_STRING, "keep");
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  // Activation asked for CVBR_ST_KEY_WAIT. With another state put in its place, finding it
  // untouched afterwards shows that the stop key asked for nothing.
  cvbr_context.state_wanted = CVBR_ST_KEY_PROC;
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x88), 0);
  EXPECT_EQ(focus()->st, INPUT_ST_ON);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_KEY_PROC);
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "keep");
}

TEST_F(FocusTest, StopOnAChangedInputRestoresIt) {
  declare("f.v", TML_VAR_STRING, "keep");
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), '5'), 0);
  // The new character lands after the text already there, and only in the buffer: f.v holds "keep"
  // throughout, which is what the stop key brings back.
  ASSERT_STREQ(cvbr_context.fpm->input_buf, "keep5");
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x88), 0);
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "keep");
  EXPECT_EQ(focus()->st, INPUT_ST_ON);
  EXPECT_EQ(text("f.v"), "keep");
}

// OK on an untouched input checks the value it holds, unless that value
// passed the check on this screen: a STOP that put the variable's value
// back, or a new screen, does not vouch for it.
TEST_F(FocusTest, OkChecksAnUntouchedInputUnlessItsValuePassedOnThisScreen) {
  declare("f.v", TML_VAR_STRING, "");
  rnm_focus_element e = input_element(INP_TEXT);
  // At least one character, so the empty text that the stop key restores fails the check.
  const int32_t min = 1;
  VarlibValrefSet(&e.focusElements.input.input_min, VALREF_INT, &min, 0);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), '5'), 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), 0x88), 0);  // STOP: empty again
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 2);
  EXPECT_EQ(text("err.baddata_reason"), "Too short");

  // This time "7" passes and is stored. Activating the field again reads it back, and OK accepts
  // it as already checked.
  ASSERT_EQ(cvbr_focus_key_proc(focus(), '7'), 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 1);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);  // the same field again
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 1);   // "7" passed here

  // The next screen's field starts from the variable, emptied meanwhile.
  cvbr_focus_reset(focus());
  // f.v still holds the "7" stored above. Emptying it after the reset shows that the earlier pass
  // does not carry over: the empty text is checked and refused.
  ASSERT_EQ(cvbr_var_set_text(system_scope, "f.v", ""), 0);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 2);
}

TEST_F(FocusTest, BlinkTicksThroughTheInput) {
  declare("f.v", TML_VAR_STRING, "");
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  // The second press of the same key turns the pending character into the key's next one, "A",
  // instead of adding another. It stays open to change until enough blink ticks have gone by.
  ASSERT_EQ(cvbr_focus_key_proc(focus(), '2'), 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), '2'), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(cvbr_focus_blink(focus()), 0);
  EXPECT_EQ(cvbr_context.fpm->pos, 1);  // "A" accepted
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "A");
}

TEST_F(FocusTest, VirtualKeyboardTakesCharacters) {
  declare("f.v", TML_VAR_STRING, "");
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 1), 0);
  // Touch without a widget hook leads to the full keyboard's operations.
  ASSERT_EQ(focus()->op, &vkbrd_op);
  // The keyboard did not open (no keyboard yet): nothing is being edited.
  EXPECT_EQ(cvbr_char_entered(focus(), 'x'), 0);
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "");
  // Set by hand to stand for an open keyboard; characters are taken only while the field is being
  // edited.
  focus()->st = INPUT_ST_ON;
  EXPECT_EQ(cvbr_char_entered(focus(), 'x'), 0);
  EXPECT_EQ(cvbr_focus_key_proc(focus(), '5'), 0);  // other keys are the keyboard's
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "x");
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_KBRD_WIDGET);
}

// The widget runs at once and closes: its text is in the input, which the
// keypad then edits and OK checks and submits.
TEST_F(FocusTest, KeyboardWidgetFillsTheInputAndHandsItToTheKeypad) {
  declare("f.v", TML_VAR_STRING, "");
  // Has to be in place before the activation, which is where the operations are chosen.
  cvbr_focus_set_widget_ready(widget_ready);
  rnm_focus_element e = input_element(INP_TEXT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 1), 0);
  // The widget's own operations have already given way to the keypad's by the time activation
  // returns. The text counts as changed, so enter will check and store it.
  EXPECT_EQ(focus()->op, &inp_op);
  EXPECT_EQ(focus()->st, INPUT_ST_CHANGED);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_SCR_REFRESH);
  // Clear acts on the widget's text as on typed text, leaving "12345689", and that edited text is
  // what enter stores.
  EXPECT_EQ(cvbr_focus_key_proc(focus(), CVBR_KEY_CLEAR), 0);
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "12345689");
  EXPECT_EQ(cvbr_focus_key_proc(focus(), CVBR_KEY_ENTER), 1);
  EXPECT_EQ(text("f.v"), "12345689");
}

// Once the full keyboard closes, whether by its enter or by leaving the
// field, the keypad's operations act on the field again.
TEST_F(FocusTest, TheClosedKeyboardLeavesTheFieldToTheKeypad) {
  declare("f.v", TML_VAR_STRING, "");
  rnm_focus_element e = input_element(INP_TEXT);
  // Each round activates the field by touch again, because the round before left it with the
  // keypad's operations.
  for (const int mode : {CVBR_FIN_SUBMIT, CVBR_FIN_RESET}) {
    ASSERT_EQ(cvbr_focus_activate(focus(), &e, 1), 0);
    ASSERT_EQ(focus()->op, &vkbrd_op);
    EXPECT_EQ(cvbr_focus_finalize(focus(), mode), 0) << mode;
    EXPECT_EQ(focus()->op, &inp_op) << mode;
  }
}

TEST_F(FocusTest, CheckBoxes) {
  // A group of check boxes shares one string variable, with the ticked values joined by
  // semicolons. Ticking "b" turns "a" into "a;b", and ticking it again takes it out.
  declare("f.group", TML_VAR_STRING, "a");
  rnm_focus_element e = input_element(INP_CHECKBOX, "f.group");
  e.focusElements.input.value = text_ref("b");
  // Focusing the box from the keypad does not tick it; the key that follows does.
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  EXPECT_EQ(cvbr_focus_key_proc(focus(), '1'), 0);
  EXPECT_EQ(text("f.group"), "a;b");
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_SCR_REFRESH);
  // A touch on the box that already has the focus toggles it just as the key did.
  EXPECT_EQ(cvbr_focus_touch_proc(focus(), &e), 0);
  EXPECT_EQ(text("f.group"), "a");
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 1);
}

TEST_F(FocusTest, ARadioButtonTakesItsValue) {
  declare("f.group", TML_VAR_STRING, "a");
  rnm_focus_element e = input_element(INP_RADIO, "f.group");
  e.focusElements.input.value = text_ref("c");
  // Activated by touch, the button selects itself at once, and its value replaces "a" where a
  // check box would have been added to it.
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 1), 0);
  EXPECT_EQ(text("f.group"), "c");
}

TEST_F(FocusTest, ACheckBoxOnAnIntegerVariable) {
  const int32_t zero = 0;
  declare("f.n", TML_VAR_INT, &zero);
  rnm_focus_element e = input_element(INP_CHECKBOX, "f.n");
  e.focusElements.input.value = text_ref("1");
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  // The list of ticked values needs a string variable, so ticking a box bound to an integer one
  // fails with an error code.
  EXPECT_EQ(cvbr_focus_key_proc(focus(), '1'), CVBR_ERR_CHECKBOX);
}

TEST_F(FocusTest, SignatureNeedsATouchScreen) {
  rnm_focus_element e = input_element(INP_SIGNATURE);
  const uint32_t caps = terminal_info.capabilities;
  // The bit is cleared and then set on a copy of the model's own, so both outcomes are tested
  // whatever the model has.
  terminal_info.capabilities = caps & ~HW_TOUCHSCREEN;
  EXPECT_EQ(cvbr_focus_activate(focus(), &e, 0), CVBR_ERR_SIGN_UNSUPPORTED);
  terminal_info.capabilities = caps | HW_TOUCHSCREEN;
  EXPECT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  EXPECT_EQ(focus()->st, INPUT_ST_ON);
  terminal_info.capabilities = caps;
}

// The user signs in the focused box; enter stores the one-bit image, with
// its header, in the box's variable, and the wait gets its touch screen back.
TEST_F(FocusTest, SignatureIsStoredOnEnter) {
  // The model's touch screen and its resolution, as a touch terminal's
  // power-on reads them.
  terminal_info.capabilities |= HW_TOUCHSCREEN;
  g_HmiTouchscreenResolutionX = zuk::sim::hmi_state().resolution.x_dimension;
  g_HmiTouchscreenResolutionY = zuk::sim::hmi_state().resolution.y_dimension;
  ASSERT_EQ(g_HmiTouchscreenResolutionX, 1536u);
  // An opaque variable starts out empty here; enter replaces it with the stored image.
  const tml_opaque none{0, nullptr};
  declare("f.sig", TML_VAR_OPAQUE, &none);
  rnm_focus_element e = input_element(INP_SIGNATURE, "f.sig");
  e.focusElements.input.w = 240;
  e.focusElements.input.h = 120;
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  // Signing and the ordinary touch wait exclude each other: while the box is signed in, the
  // signature's bit is in per_mask and the touch bit is out.
  EXPECT_NE(cvbr_context.per_mask & static_cast<int>(ASYNC_SIGNATURE), 0);
  EXPECT_EQ(cvbr_context.per_mask & CVBR_PER_TOUCH, 0);
  async_per_obj* ch = GetAsyncPerObjByMask(ASYNC_SIGNATURE);
  // The capture has to be pending before the touches are simulated, so that they go to the
  // signature.
  ASSERT_EQ(ch->req(ch), ASYNC_PENDING);
  // One stroke along y = 20, pressed at x = 10, drawn to x = 30 and lifted there.
  sim_touch_scr_event(0, 10, 20, 1);
  sim_touch_scr_event(0, 30, 20, 2);
  sim_touch_scr_event(0, 30, 20, 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), CVBR_KEY_ENTER), 0);

  auto stored = VarlibRead(system_scope, "f.sig");
  ASSERT_TRUE(stored.ok());
  const auto* value = static_cast<const tml_opaque*>(*stored);
  // A row of 240 pixels takes 240 / 8 = 30 bytes, so 120 rows and the 6 bytes of header make 3606.
  ASSERT_EQ(value->length, 6 + 30 * 120);
  const std::vector<uint8_t> head(value->bytes, value->bytes + 6);
  // Width and height come first, two bytes each with the high byte first.
  EXPECT_EQ(head, (std::vector<uint8_t>{0, 240, 0, 120, 0, 1}));
  int black = 0;
  // The leftmost pixel is the top bit of its byte. For x = 10, y = 20 that is byte 6 + 20 * 30 + 1
  // = 607, mask 0x80 >> 2 = 0x20.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 240; ++x)
      if ((value->bytes[6 + y * 30 + x / 8] & (0x80 >> (x % 8))) != 0) {
        ++black;
        EXPECT_EQ(y, 20);
      }
  // Both ends of the stroke count: 10 to 30 is 21 pixels.
  EXPECT_EQ(black, 21);
  EXPECT_EQ(cvbr_context.per_mask & static_cast<int>(ASYNC_SIGNATURE), 0);
  EXPECT_NE(cvbr_context.per_mask & CVBR_PER_TOUCH, 0);
}

// A page left while its box is signing gives the wait its touch screen back
// and lets go of the board: nothing is left to stop.
TEST_F(FocusTest, LeavingThePageEndsTheSigning) {
  terminal_info.capabilities |= HW_TOUCHSCREEN;
  rnm_focus_element e = input_element(INP_SIGNATURE);
  e.focusElements.input.w = 240;
  e.focusElements.input.h = 120;
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  async_per_obj* ch = GetAsyncPerObjByMask(ASYNC_SIGNATURE);
  // Signing is under way from here, so closing the screen has something to end.
  ASSERT_EQ(ch->req(ch), ASYNC_PENDING);
  ASSERT_EQ(screen_close(), 0);
  EXPECT_EQ(cvbr_context.per_mask & static_cast<int>(ASYNC_SIGNATURE), 0);
  EXPECT_NE(cvbr_context.per_mask & CVBR_PER_TOUCH, 0);
  // The code for a capture that is not running shows that the close had already stopped it.
  EXPECT_EQ(sign_capt_stop(), ASYNC_ERR_NOT_INIT);
}

TEST_F(FocusTest, ButtonsMoveOn) {
  rnm_focus_element e = input_element(INP_SUBMIT);
  ASSERT_EQ(cvbr_focus_activate(focus(), &e, 0), 0);
  // Unlike a field, a button returns 0 on enter: it moves on by asking for CVBR_ST_NEXTSC.
  EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEXTSC);
}

TEST_F(FocusTest, ChangingTheFocusFinishesTheInput) {
  declare("f.v", TML_VAR_STRING, "");
  declare("f.w", TML_VAR_STRING, "w");
  rnm_focus_element first = input_element(INP_TEXT);
  rnm_focus_element second = input_element(INP_TEXT, "f.w");
  ASSERT_EQ(cvbr_focus_activate(focus(), &first, 0), 0);
  ASSERT_EQ(cvbr_focus_key_proc(focus(), '7'), 0);
  // A count left from earlier refusals, which moving to another element must clear.
  cvbr_context.baddata_cnt = 2;
  EXPECT_EQ(cvbr_focus_change_kbrd(focus(), &second), 0);
  EXPECT_EQ(text("f.v"), "7");
  EXPECT_EQ(cvbr_focus_get_rnm_focus(focus()), &second);
  EXPECT_STREQ(cvbr_context.fpm->input_buf, "w");
  EXPECT_EQ(cvbr_context.baddata_cnt, 0);
  EXPECT_EQ(cvbr_focus_change_kbrd(focus(), &second), 0);  // the same element: nothing
}

// Fields of at most two characters, typed into and left by a key.
class LeavingATypedField : public FocusTest {
 protected:
  // The variables can be declared only after the base set-up has powered the browser on. Only
  // field_ gets the limit; other_ has none.
  void SetUp() override {
    FocusTest::SetUp();
    declare("f.v", TML_VAR_STRING, "");
    declare("f.w", TML_VAR_STRING, "w");
    VarlibValrefSet(&field_.focusElements.input.input_max, VALREF_INT, &kMax, 0);
  }
  // The field typed into, nothing stored yet, no refusal recorded.
  void type(const char* typed) {
    cvbr_focus_reset(focus());
    ASSERT_EQ(cvbr_var_set_text(system_scope, "f.v", ""), 0);
    ASSERT_EQ(cvbr_var_set_text(system_scope, "err.baddata_reason", ""), 0);
    ASSERT_EQ(cvbr_focus_activate(focus(), &field_, 0), 0);
    for (const char* c = typed; *c != '\0'; ++c) ASSERT_EQ(cvbr_focus_key_proc(focus(), *c), 0);
  }
  // Refused: the field has the focus again, in editing, "Too long".
  void expect_refused() {
    EXPECT_EQ(cvbr_focus_get_rnm_focus(focus()), &field_);
    EXPECT_EQ(focus()->op, &inp_op);
    EXPECT_EQ(focus()->st, INPUT_ST_ON);
    EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_BADDATA);
    EXPECT_EQ(text("err.baddata_reason"), "Too long");
  }

  enum class Next { reset, submit, other };
  rnm_focus_element& element(Next next) {
    return next == Next::reset ? reset_ : next == Next::submit ? submit_ : other_;
  }

  // Counted in characters: "12" passes and "123" is refused.
  static constexpr int32_t kMax = 2;
  rnm_focus_element field_ = input_element(INP_TEXT);
  rnm_focus_element reset_ = input_element(INP_RESET, "f.r");
  // A second reset button, to move between two of them while a text is held.
  rnm_focus_element second_reset_ = input_element(INP_RESET, "f.r2");
  rnm_focus_element submit_ = input_element(INP_SUBMIT, "f.s");
  rnm_focus_element other_ = input_element(INP_TEXT, "f.w");
};

// A key that takes the focus onto a reset button leaves what was typed
// unchecked and unstored, kept for OK there to undo; onto anything else the
// field is checked as it is left.
TEST_F(LeavingATypedField, OntoAResetButtonUncheckedElsewhereChecked) {
  struct Case {
    const char* typed;
    Next next;
    int rc;
    const char* stored;
  };
  // "123" would fail the check, so its 0 onto the reset button shows that no check ran; "12" would
  // pass, and its empty stored text shows that nothing was written either.
  const Case cases[] = {
      {"123", Next::reset, 0, ""}, {"12", Next::reset, 0, ""},    {"123", Next::submit, 2, ""},
      {"123", Next::other, 2, ""}, {"12", Next::submit, 0, "12"},
  };
  for (const Case& c : cases) {
    rnm_focus_element& next = element(c.next);
    SCOPED_TRACE(std::string(c.typed) + " onto " + std::to_string(next.focusElements.input.type));
    type(c.typed);
    EXPECT_EQ(cvbr_focus_change_kbrd(focus(), &next), c.rc);
    EXPECT_EQ(text("f.v"), c.stored);
    // The focus never reached the next element, so the checks below do not apply to this row.
    if (c.rc == 2) {
      expect_refused();
      continue;
    }
    EXPECT_EQ(cvbr_focus_get_rnm_focus(focus()), &next);
    const bool onto_reset = c.next == Next::reset;
    // Points to the field whose text waits in the buffer; a field that was checked on leaving is
    // not held.
    EXPECT_EQ(focus()->held, onto_reset ? &field_ : nullptr);
    EXPECT_EQ(text("err.baddata_reason"), "");
    if (onto_reset) {
      // The buffer still belongs to the held field although a button has the focus.
      EXPECT_STREQ(cvbr_context.fpm->input_buf, c.typed);
    }
  }
}

// From the reset button what was kept there goes on as its field's: back to
// the field it is edited on; another element, or a screen left submitting,
// checks it (a refusal gives the field the focus back); a screen left
// without submitting drops it.
TEST_F(LeavingATypedField, FromTheResetButtonTheFieldIsFinishedOrEditedOn) {
  enum class Leave { back, other, submit, drop };
  struct Case {
    const char* typed;
    Leave leave;
    int rc;
    const char* stored;
  };
  // "123" separates the ways out: returning to the field and dropping the text do not check it,
  // while moving on and submitting do. The drop row ends with 0 and nothing stored, the submit row
  // with 2.
  const Case cases[] = {
      {"123", Leave::back, 0, ""},    {"12", Leave::other, 0, "12"}, {"123", Leave::other, 2, ""},
      {"12", Leave::submit, 0, "12"}, {"123", Leave::submit, 2, ""}, {"123", Leave::drop, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(static_cast<int>(c.leave)));
    type(c.typed);
    ASSERT_EQ(cvbr_focus_change_kbrd(focus(), &reset_), 0);
    ASSERT_EQ(cvbr_focus_change_kbrd(focus(), &second_reset_), 0);  // still unchecked
    ASSERT_EQ(focus()->held, &field_);
    // Makes sure that a CVBR_ST_BADDATA found below was asked for by the leaving itself.
    cvbr_context.state_wanted = CVBR_ST_KEY_PROC;
    int rc = 0;
    switch (c.leave) {
      case Leave::back:
        rc = cvbr_focus_change_kbrd(focus(), &field_);
        break;
      case Leave::other:
        rc = cvbr_focus_change_kbrd(focus(), &other_);
        break;
      case Leave::submit:
        // The focus is on a reset button, so it is the held field that gets checked and stored
        // here.
        rc = cvbr_focus_finalize(focus(), CVBR_FIN_SUBMIT);
        break;
      case Leave::drop:
        rc = cvbr_focus_finalize(focus(), CVBR_FIN_RESET);
        break;
    }
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(text("f.v"), c.stored);
    // However the button is left, the hold ends, even when the text is refused: the field then has
    // the focus itself.
    EXPECT_EQ(focus()->held, nullptr);
    if (rc == 2) {
      expect_refused();
    } else if (c.leave == Leave::back) {
      EXPECT_EQ(cvbr_focus_get_rnm_focus(focus()), &field_);
      // Still marked as changed, because the text was never checked; this is why enter refuses
      // "123" at the end of the row.
      EXPECT_EQ(focus()->st, INPUT_ST_CHANGED);
      EXPECT_STREQ(cvbr_context.fpm->input_buf, c.typed);
      EXPECT_EQ(cvbr_focus_key_proc(focus(), 0x8A), 2);  // OK checks it now
    } else {
      // Finalizing does not move the focus, so after a submit or a drop it stays on the second
      // reset button.
      EXPECT_EQ(cvbr_focus_get_rnm_focus(focus()), c.leave == Leave::other ? &other_ : &second_reset_);
      EXPECT_EQ(text("err.baddata_reason"), "");
    }
  }
}

}  // namespace
