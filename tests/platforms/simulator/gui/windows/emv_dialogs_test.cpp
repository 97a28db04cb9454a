/*
 * Tests the chip card dialogs that EmvHandler opens over the terminal window: a reader dialog with
 * a list of cards, and an eject dialog while a card is in. A test names its cards, calls
 * handler->insert() and presses the dialogs' buttons, which it reaches through the widget pointers
 * in the layout entries of etl.sim_sdbutton_lh. The outcome is read from the simulated card reader
 * and from the dialogs found below pTermWidget. The death tests rename layout entries, so that a
 * dialog misses a button and the process ends.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <string>

#include "platforms/simulator/gui/emv_handler.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"
#include "utils/common/container_of.h"
#include "utils/common/list.h"

namespace {

class EmvDialogs : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start(8550);
    ASSERT_EQ(init_qt(), 0);
    pump();
  }

  // The handler and the settings go first, while the terminal window still exists. The globals are
  // set back to null so that the next test does not start with pointers left by this one.
  void TearDown() override {
    delete handler;
    // A test may have deleted the settings already and left null here, which delete accepts.
    delete psettings;
    psettings = nullptr;
    delete pTermWidget;  // with the dialogs
    pTermWidget = nullptr;
    displays[0] = nullptr;
    printWidget = nullptr;
    WindowTest::TearDown();
  }

  // Searches by object name, not by window title, among the direct children of the terminal.
  // Hidden dialogs are found too, so a null result means there is no such dialog at all;
  // visibility has to be checked apart.
  static SkinnedDialog* dialog(const char* title) {
    return pTermWidget->findChild<SkinnedDialog*>(QString::fromLatin1(title), Qt::FindDirectChildrenOnly);
  }

  // The dialog button of the layout for `function`, as last made.
  static QAbstractButton* button(const char* function) {
    // The list is a ring whose head sits in etl, so the walk ends when it is back at the head. The
    // first match wins: a second entry of the same function added at the tail is never returned
    // while the earlier one is there.
    for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
      term_button* b = ZUK_CONTAINER_OF(p, term_button, joint);
      if (b->function == function) return static_cast<QAbstractButton*>(b->widget);
    }
    return nullptr;
  }

  // The assertion leaves only this function: after a missing button the calling test goes on.
  static void click(const char* function) {
    QAbstractButton* b = button(function);
    ASSERT_NE(b, nullptr) << function;
    b->click();
    pump();
  }

  // An empty string stands for no card, so that EXPECT_STREQ works in both cases. Otherwise the
  // text belongs to the card and lives no longer than its name does.
  static const char* card_in() {
    const icc_card* card = zuk::sim::icc_reader().cur_card;
    return card != nullptr ? card->name.c_str() : "";
  }

  // The dialog as drawn, compared pixel for pixel with its approved picture;
  // a difference leaves the actual one beside it.
  static void expect_picture(QWidget* window, const char* name) {
    expect_approved_picture(window->grab().toImage(), name);
  }

  // Made together with the fixture object, thus before SetUp() runs. It is a plain owning pointer
  // because a test may delete the handler and put a new one in its place.
  EmvHandler* handler = new EmvHandler;
};

TEST_F(EmvDialogs, InsertAndTakeOutACard) {
  icc_test::use_cards({"Visa online", "MasterCard offline", "Blocked card"});
  handler->insert();
  pump();
  SkinnedDialog* reader = dialog("ICC card reader");
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->isVisible());
  EXPECT_TRUE(reader->isModal());
  auto* list = reader->findChild<QComboBox*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), QStringLiteral("Visa online"));  // file order
  EXPECT_EQ(list->itemText(2), QStringLiteral("Blocked card"));
  // The list keeps 18 pixels free on both sides of a width of 266: 266 - 36 = 230, and 18 + 230
  // ends at 248.
  EXPECT_EQ(list->geometry(), QRect(18, 10, 266 - 36, 20));
  expect_picture(reader, "icc_card_reader");

  // A filled list starts at index 0, so only a handler that reads the selection puts in the second
  // card.
  list->setCurrentIndex(1);
  click("ICCInsert");
  EXPECT_STREQ(card_in(), "MasterCard offline");
  EXPECT_EQ(dialog("ICC card reader"), nullptr);
  SkinnedDialog* eject = dialog("ICC card eject");
  ASSERT_NE(eject, nullptr);
  EXPECT_TRUE(eject->isVisible());
  // Unlike the reader dialog this one must not block the terminal, which stays the active window
  // while the card is in.
  EXPECT_FALSE(eject->isModal());
  EXPECT_EQ(QApplication::activeWindow(), pTermWidget);
  expect_picture(eject, "icc_card_eject");

  // With the card in, INSERT shows nothing.
  handler->insert();
  pump();
  EXPECT_EQ(dialog("ICC card reader"), nullptr);

  click("ICCRemove");
  EXPECT_STREQ(card_in(), "");
  EXPECT_FALSE(eject->isVisible());
  handler->insert();
  ASSERT_NE(dialog("ICC card reader"), nullptr);
  click("ICCCancel");
  EXPECT_EQ(dialog("ICC card reader"), nullptr);
  EXPECT_STREQ(card_in(), "");
  EXPECT_EQ(dialog("ICC card eject"), eject);  // kept for the next card
}

TEST_F(EmvDialogs, WithoutCardsInsertDoesNothing) {
  handler->insert();
  pump();
  SkinnedDialog* reader = dialog("ICC card reader");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->findChild<QComboBox*>()->count(), 0);
  click("ICCInsert");
  // Pressing insert with nothing selected leaves the same dialog in place, and no eject dialog is
  // made.
  EXPECT_EQ(dialog("ICC card reader"), reader);
  EXPECT_EQ(dialog("ICC card eject"), nullptr);
}

TEST_F(EmvDialogs, TheEjectDialogComesBackWhereItWasLeft) {
  icc_test::use_cards({"Visa"});
  psettings = new TerminalSettings("cv.xml");
  handler->insert();
  click("ICCInsert");
  SkinnedDialog* eject = dialog("ICC card eject");
  ASSERT_NE(eject, nullptr);
  eject->move(321, 600);  // clear of the terminal and the paper
  delete psettings;  // saves the position
  psettings = nullptr;

  // The next start.
  delete handler;
  handler = new EmvHandler;
  // The terminal window lives on through this restart, so the old dialog must be deleted by hand;
  // otherwise dialog() could find it in place of the new one.
  delete eject;
  psettings = new TerminalSettings("cv.xml");
  // Checked before the dialog is made again, so that a failure tells a position that was not saved
  // from one that was not applied.
  EXPECT_EQ(psettings->GetEMVCardEjectSettings().attribute(QStringLiteral("x")), QStringLiteral("321"));
  handler->insert();
  click("ICCInsert");
  eject = dialog("ICC card eject");
  ASSERT_NE(eject, nullptr);
  EXPECT_EQ(eject->pos(), QPoint(321, 600));
}

// A layout may give a dialog button twice: each entry becomes a button that
// does the same, and none toggles a window left in its entry.
TEST_F(EmvDialogs, EveryLayoutEntryOfAButtonIsAttached) {
  icc_test::use_cards({"Visa"});
  // Visible from the start, so a single toggle by one of the extra buttons would hide it and show
  // up in the checks below.
  QWidget stray;
  stray.show();
  const auto extra = [&stray](term_button& entry, const char* function) {
    entry.off_x = 150;
    entry.off_y = 40;
    entry.sx = 50;
    entry.sy = 30;
    entry.texton = "again";
    entry.function = function;
    entry.trigwidget = &stray;
  };
  term_button extra_insert;
  term_button extra_remove;
  extra(extra_insert, "ICCInsert");
  extra(extra_remove, "ICCRemove");
  // Both entries must be in the list before insert(), since the dialogs make their buttons from
  // it.
  list_add_tail(&extra_insert.joint, &etl.sim_sdbutton_lh);
  list_add_tail(&extra_remove.joint, &etl.sim_sdbutton_lh);
  // The two entries live on this test's stack but hang in a global list. The destructor takes them
  // out even when an assertion returns early, and since unlink is declared after them it runs
  // before they are destroyed.
  struct Unlink {
    term_button& a;
    term_button& b;
    ~Unlink() {
      list_del(&a.joint);
      list_del(&b.joint);
    }
  } unlink{extra_insert, extra_remove};

  handler->insert();
  pump();
  SkinnedDialog* reader = dialog("ICC card reader");
  ASSERT_NE(reader, nullptr);
  // Three are the built-in insert and cancel buttons and the extra one; the eject dialog below has
  // two, its own and the extra one.
  EXPECT_EQ(reader->findChildren<QAbstractButton*>().size(), 3);
  EXPECT_EQ(extra_insert.trigwidget, nullptr);
  auto* again = static_cast<QAbstractButton*>(extra_insert.widget);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->parent(), reader);
  EXPECT_EQ(again->text(), QStringLiteral("again"));
  again->click();
  pump();
  EXPECT_STREQ(card_in(), "Visa");
  EXPECT_TRUE(stray.isVisible());

  SkinnedDialog* eject = dialog("ICC card eject");
  ASSERT_NE(eject, nullptr);
  EXPECT_EQ(eject->findChildren<QAbstractButton*>().size(), 2);
  EXPECT_EQ(extra_remove.trigwidget, nullptr);
  auto* second_remove = static_cast<QAbstractButton*>(extra_remove.widget);
  ASSERT_NE(second_remove, nullptr);
  EXPECT_EQ(second_remove->parent(), eject);
  second_remove->click();
  pump();
  EXPECT_STREQ(card_in(), "");
  EXPECT_FALSE(eject->isVisible());
  EXPECT_TRUE(stray.isVisible());
}

class EmvDialogsDeath : public EmvDialogs {
 protected:
  void SetUp() override {
    // In this style the child process runs the test program anew up to the death statement,
    // instead of going on from a fork that has only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EmvDialogs::SetUp();
  }

  // Renames the entry rather than unlinking it, so the list stays whole while a search by function
  // fails. Called inside a death statement it changes only the child's layout.
  static void drop_button(const char* function) {
    for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
      term_button* b = ZUK_CONTAINER_OF(p, term_button, joint);
      if (b->function == function) b->function = "gone";
    }
  }
};

TEST_F(EmvDialogsDeath, MissingButtonsEndTheSimulator) {
  icc_test::use_cards({"Visa"});
  // Each pass gets a child of its own, so exactly one of the two buttons is missing at a time.
  for (const char* function : {"ICCInsert", "ICCCancel"}) {
    EXPECT_EXIT(
        {
          ::setenv("ZUK_SIM_UNATTENDED", "1", 1);
          drop_button(function);
          handler->insert();
        },
        ::testing::ExitedWithCode(255), "EmvHandler: Missing one of the sdbuttons in ICC Card reader.")
        << function;
  }
  // The eject dialog comes only once a card goes in, so the child has to press insert before the
  // missing button can matter.
  EXPECT_EXIT(
      {
        drop_button("ICCRemove");
        handler->insert();
        click("ICCInsert");
      },
      ::testing::ExitedWithCode(255), "EmvHandler: No sdbutton -ICCRemove-");
}

}  // namespace
