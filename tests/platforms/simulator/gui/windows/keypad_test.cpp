#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <deque>
#include <memory>

#include "platforms/simulator/gui/terminal_button.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/terminal_keyboard_widget.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "utils/common/container_of.h"

namespace {

// The built-in keypad of the 8550 in a window of its own, with the keyboard
// of channel 0 open so that keys are queued.
class Keypad : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start(8550);
    ASSERT_EQ(hmiOpen("DEFAULT", &handle_), 0);
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 300);
    keypad_ = new TerminalKeyboardWidget(window_.get());
    window_->show();
    QApplication::setActiveWindow(window_.get());
    pump();
    keys().clear();
  }
  void TearDown() override {
    window_.reset();
    EXPECT_EQ(hmiClose(handle_), 0);
    WindowTest::TearDown();
  }

  static std::deque<std::uint8_t>& keys() { return zuk::sim::hmi_state().channels[0].keys; }

  // The button of the key with `code`.
  static TerminalButton* key(std::uint8_t code) {
    for (list_head* p = etl.sim_keypb_lh.next; p != &etl.sim_keypb_lh; p = p->next) {
      const term_keypb* k = ZUK_CONTAINER_OF(p, term_keypb, joint);
      if (k->hmi_code == code) return static_cast<TerminalButton*>(k->widget);
    }
    return nullptr;
  }

  // An animated click lets go of the button after a while.
  static void wait_released(QAbstractButton* button) {
    for (int i = 0; i < 500 && button->isDown(); ++i) QTest::qWait(10);
    ASSERT_FALSE(button->isDown());
  }

  // A key held down on the window, then let go: the window system repeats
  // a held key by presses that carry the repeat flag, some after the
  // button's animated click has let go, as a second's holding does.
  void hold(Qt::Key typed, const char* text, QAbstractButton* button) {
    QWindow* window = window_->windowHandle();
    const QString t = QString::fromLatin1(text);
    QTest::simulateEvent(window, true, typed, Qt::NoModifier, t, false);
    for (int i = 0; i < 4; ++i) {
      QTest::simulateEvent(window, true, typed, Qt::NoModifier, t, true);
      if (i == 1) wait_released(button);
    }
    QTest::simulateEvent(window, false, typed, Qt::NoModifier, t, false);
    wait_released(button);
  }

  std::uint32_t handle_ = 0;
  std::unique_ptr<QWidget> window_;
  TerminalKeyboardWidget* keypad_ = nullptr;
};

TEST_F(Keypad, BuiltFromTheLayoutWithThePlainKeypadColour) {
  EXPECT_EQ(keypad_->pos(), QPoint(etl.sim_keyp.off_x, etl.sim_keyp.off_y));
  EXPECT_EQ(keypad_->size(), QSize(etl.sim_keyp.sx, etl.sim_keyp.sy));
  int buttons = 0;
  for (list_head* p = etl.sim_keypb_lh.next; p != &etl.sim_keypb_lh; p = p->next) {
    const term_keypb* k = ZUK_CONTAINER_OF(p, term_keypb, joint);
    const auto* button = static_cast<TerminalButton*>(k->widget);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), keypad_);
    EXPECT_EQ(button->geometry(), QRect(k->off_x, k->off_y, k->sx, k->sy));
    EXPECT_EQ(button->text(), QString::fromStdString(k->texton.value_or("")));
    ++buttons;
  }
  EXPECT_EQ(buttons, 25);
  EXPECT_EQ(key(HMI_KEY_ENTER)->palette().color(QPalette::Button), QColor(QStringLiteral("green")));
}

TEST_F(Keypad, ReturnOrEnterSendsTheOkKeyOnce) {
  TerminalButton* ok = key(HMI_KEY_ENTER);
  ASSERT_NE(ok, nullptr);
  for (Qt::Key typed : {Qt::Key_Return, Qt::Key_Enter}) {
    keys().clear();
    QTest::keyClick(window_.get(), typed);
    EXPECT_TRUE(ok->isDown()) << typed;  // shown pressed while the click lasts
    wait_released(ok);
    pump();
    EXPECT_EQ(keys(), std::deque<std::uint8_t>{58}) << typed;
  }
}

// A key typed again before the last animated click has let go of the
// button is a press of its own: "1000" typed quickly gives its three zeros,
// on either of a button's shortcuts.
TEST_F(Keypad, AKeyTypedAgainQuicklyCountsEachTime) {
  const struct {
    Qt::Key typed;
    std::uint8_t key;
  } cases[] = {{Qt::Key_0, '0'}, {Qt::Key_Return, 58}, {Qt::Key_Enter, 58}};
  for (const auto& c : cases) {
    keys().clear();
    for (int i = 0; i < 3; ++i) QTest::keyClick(window_.get(), c.typed);
    wait_released(key(c.key));
    pump();
    EXPECT_EQ(keys(), std::deque<std::uint8_t>(3, c.key)) << c.typed;
  }
}


// A keypad key held down gives one key, on either of a button's shortcuts,
// and a key pressed again once let go counts again.
TEST_F(Keypad, AKeyHeldDownGivesOneKeyAPress) {
  const struct {
    Qt::Key typed;
    const char* text;
    std::uint8_t key;
  } cases[] = {{Qt::Key_1, "1", '1'}, {Qt::Key_Return, "\r", 58}, {Qt::Key_Enter, "\r", 58}};
  for (const auto& c : cases) {
    keys().clear();
    for (int i = 0; i < 2; ++i) hold(c.typed, c.text, key(c.key));
    pump();
    EXPECT_EQ(keys(), std::deque<std::uint8_t>(2, c.key)) << c.typed;
  }
}

// The same for the function buttons that have a shortcut: one click a
// press.
TEST_F(Keypad, AFunctionButtonsKeyHeldDownClicksOnce) {
  const struct {
    const char* function;
    Qt::Key typed;
    const char* text;
  } cases[] = {{"SwipeCard", Qt::Key_S, "s"},
               {"InsertCard", Qt::Key_I, "i"},
               {"SwitchSim", Qt::Key_M, "m"},
               {"ClearPrinter", Qt::Key_P, "p"}};
  for (const auto& c : cases) {
    // The built-in layout's button, made again on this window.
    term_button entry;
    for (list_head* p = etl.sim_button_lh.next; p != &etl.sim_button_lh; p = p->next) {
      const term_button* b = ZUK_CONTAINER_OF(p, term_button, joint);
      if (b->function != c.function) continue;
      entry.function = b->function;
      entry.texton = b->texton;
      entry.accel = b->accel;
      entry.sx = b->sx;
      entry.sy = b->sy;
    }
    ASSERT_EQ(entry.function, c.function);
    TerminalFunctionButton button(window_.get(), &entry, false);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    for (int i = 0; i < 2; ++i) hold(c.typed, c.text, &button);
    pump();
    EXPECT_EQ(clicks, 2) << c.function;
  }
}

TEST_F(Keypad, HeldKeySendsOnceAndTheRightButtonNothing) {
  TerminalButton* five = key('5');
  ASSERT_NE(five, nullptr);
  QTest::mousePress(five, Qt::LeftButton);
  QTest::qWait(300);
  EXPECT_EQ(keys(), std::deque<std::uint8_t>{'5'});
  QTest::mouseRelease(five, Qt::LeftButton);
  pump();
  EXPECT_EQ(keys(), std::deque<std::uint8_t>{'5'});

  keys().clear();
  QTest::mouseClick(five, Qt::RightButton);
  pump();
  EXPECT_TRUE(keys().empty());
}

TEST_F(Keypad, KeysAreLostWhileNoKeyboardIsOpen) {
  ASSERT_EQ(hmiClose(handle_), 0);
  QTest::mouseClick(key('7'), Qt::LeftButton);
  EXPECT_TRUE(keys().empty());
  ASSERT_EQ(hmiOpen("DEFAULT", &handle_), 0);
}

using FunctionButton = WindowTest;

TEST_F(FunctionButton, PlainButtonCountsUpFromTheParentsBottom) {
  start(8550);
  QWidget parent;
  parent.resize(300, 200);
  term_button entry;
  entry.off_x = 10;
  entry.off_y = 30;
  entry.sx = 45;
  entry.sy = 30;
  entry.texton = "SWIPE";
  entry.color = "gray";
  TerminalFunctionButton button(&parent, &entry, false);
  EXPECT_EQ(button.geometry(), QRect(10, 170, 45, 30));
  EXPECT_EQ(button.text(), QStringLiteral("SWIPE"));
}

TEST_F(FunctionButton, TriggerWidgetToggles) {
  start(8550);
  QWidget parent;
  parent.resize(300, 200);
  QWidget shown_and_hidden;
  term_button entry;
  entry.trigwidget = static_cast<QObject*>(&shown_and_hidden);
  TerminalFunctionButton button(&parent, &entry, true);
  EXPECT_FALSE(shown_and_hidden.isVisible());
  dialogtrigger(&button);
  EXPECT_TRUE(shown_and_hidden.isVisible());
  button.dialogtrigger();
  EXPECT_FALSE(shown_and_hidden.isVisible());

  // Without a trigger widget nothing happens, and a click only does what
  // its creator connects.
  term_button plain;
  plain.off_y = 100;
  plain.sx = 40;
  plain.sy = 20;
  TerminalFunctionButton other(&parent, &plain, true);
  int clicks = 0;
  QObject::connect(&other, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  QTest::mouseClick(&other, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
