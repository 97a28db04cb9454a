/*
 * Tests the magnetic card dialogs of MagHandler: choosing, swiping, adding and deleting cards.
 * Since handler_.swipe() runs modal dialogs and returns only when they are closed, a test hands
 * over a script of steps beforehand, and timers play them inside the dialogs' own event loops.
 * Afterwards the test looks at the simulated reader, the card list or the file mag_cards.xml.
 * Cards put in with mag_card_add() are in the list but not yet in the file.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/mag_handler.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"

namespace {

constexpr char kSwipe[] = "Magnetic stripe card";
constexpr char kAdd[] = "Add card";
constexpr char kBox[] = "";  // the message box
// With 5 ms between tries this gives at least 10 seconds (2000 * 5 ms), shared by all steps of one
// swipe() call.
constexpr int kMaxRetries = 2000;

// What to do once the modal window of that title is on top.
struct Step {
  const char* window;
  std::function<void(QWidget*)> act;
};

bool on_top(QWidget* modal, const char* window) {
  if (modal == nullptr || !modal->isVisible()) return false;
  // A message box is recognised by its type, the other windows by their title.
  if (*window == '\0') return qobject_cast<QMessageBox*>(modal) != nullptr;
  return modal->windowTitle() == QLatin1String(window);
}

class MagDialogs : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start(8550);
    // As the window construction makes them.
    if (silver == nullptr) silver = new QPalette(QColor(157, 172, 175));
    if (box_bg == nullptr) box_bg = new QColor(200, 220, 195);
    // A relative name: file_text() and the checks for the file look in the same working directory.
    mag_set_conf_name("mag_cards.xml");
    // A steady text cursor, so that a picture does not catch it blinking.
    flash_time_ = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
  }

  void TearDown() override {
    // The flash time belongs to the whole application, so the value saved in SetUp() is put back.
    QApplication::setCursorFlashTime(flash_time_);
    WindowTest::TearDown();
  }

  // Runs handler.swipe() with the steps played in turn on the modal window on
  // top, each as soon as the event loop runs after the one before.
  void swipe(std::vector<Step> steps) {
    // Shared because each pending timer keeps the queue alive through its own copy of the pointer.
    // The steps are copied, so steps.size() still gives the full number at the end.
    auto queue = std::make_shared<std::deque<Step>>(steps.begin(), steps.end());
    played_ = 0;
    retries_ = 0;
    // The first timer must be set before swipe(), which blocks until the dialog is closed.
    next(queue);
    handler_.swipe();
    pump();
    // A timer may still be pending; with the queue empty it returns without doing anything. The
    // count below then reports steps that were never reached because the dialogs closed too early.
    queue->clear();
    EXPECT_EQ(played_, static_cast<int>(steps.size()));
  }

  void next(const std::shared_ptr<std::deque<Step>>& queue) {
    QTimer::singleShot(5, [this, queue] {
      if (queue->empty()) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (!on_top(modal, queue->front().window)) {
        if (++retries_ < kMaxRetries) return next(queue);  // not open yet
        ADD_FAILURE() << "never on top: \"" << queue->front().window << '"';
        queue->clear();
        // Closes the window on top so that its event loop ends and the test can fail instead of
        // hanging.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
        return;
      }
      // Taken out of the queue before it runs: a step that clicks "add" does not return until the
      // add dialog closes, and the steps for that dialog are drawn from the same queue meanwhile.
      Step step = std::move(queue->front());
      queue->pop_front();
      next(queue);  // before the step, which may run a dialog of its own
      ++played_;
      step.act(modal);
    });
  }

  // Records the failure itself and returns null, so callers only have to skip the click.
  static QAbstractButton* button(QWidget* dialog, const char* text) {
    for (auto* b : dialog->findChildren<QAbstractButton*>())
      if (b->text() == QLatin1String(text)) return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }

  // Only the pointers are kept until the step runs, so both texts must live that long, as string
  // literals do.
  static Step click(const char* window, const char* text) {
    return {window, [text](QWidget* dialog) {
      if (QAbstractButton* b = button(dialog, text)) b->click();
    }};
  }

  static std::vector<std::string> listed(QWidget* dialog) {
    std::vector<std::string> out;
    auto* list = dialog->findChild<QComboBox*>();
    for (int i = 0; list != nullptr && i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
  }

  static Step expect_listed(std::vector<std::string> names) {
    return {kSwipe, [names](QWidget* dialog) { EXPECT_EQ(listed(dialog), names); }};
  }

  // Types the add dialog's fields: track 1 to 3, then the name.
  static Step type(std::vector<QString> texts) {
    return {kAdd, [texts](QWidget* dialog) {
      // The fields are taken in the order in which the search finds them, with the name at index
      // 3. Fewer than four texts leave the remaining fields alone; more would run past the end.
      const auto fields = dialog->findChildren<QLineEdit*>();
      ASSERT_EQ(fields.size(), 4);
      for (std::size_t i = 0; i < texts.size(); ++i) fields[static_cast<qsizetype>(i)]->setText(texts[i]);
    }};
  }

  // The dialog as shown, compared pixel for pixel with its approved picture.
  static Step matches_picture(const char* window, const char* name) {
    return {window, [name](QWidget* dialog) {
      // Whether the focused field shows its focus depends on which window
      // the platform made active: the picture is taken without.
      if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
      expect_approved_picture(dialog->grab().toImage(), name);
    }};
  }

  // Read in binary so that line ends are compared as written. A missing file gives an empty
  // string.
  static std::string file_text() {
    std::ifstream in("mag_cards.xml", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The handle is not kept: the tests address the reader by the number 1.
  static void open_reader() {
    std::uint32_t handle = 0;
    ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
  }

  MagHandler handler_;
  int played_ = 0;
  int retries_ = 0;
  int flash_time_ = 0;
};

TEST_F(MagDialogs, ListsTheCardsInFileOrderAndSwipesTheChosenOne) {
  ASSERT_EQ(mag_card_add("first", nullptr, ";1?", nullptr, 0), 0);
  ASSERT_EQ(mag_card_add("second", nullptr, ";2?", nullptr, 0), 0);
  open_reader();
  // The read has to be waiting before the card is swiped; the last test shows that a swipe without
  // one is not delivered later.
  ASSERT_EQ(magReadReq(1, MAG_ALL_ISO), RET_RUNNING);
  swipe({expect_listed({"first", "second"}), matches_picture(kSwipe, "mag_swipe_dialog"),
         {kSwipe, [](QWidget* dialog) { dialog->findChild<QComboBox*>()->setCurrentIndex(1); }},
         click(kSwipe, "swipe")});
  ASSERT_EQ(magResultCheck(1), 0);
  magTripleResult_t out{};
  ASSERT_EQ(magResultGet(1, -1, sizeof out, &out), 0);
  // Index 1 is track 2, where mag_card_add() put ";2?". The text is taken by its length, here 3,
  // not up to a terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.results[1].isoTrack), out.results[1].isoLength), ";2?");
}

TEST_F(MagDialogs, WithoutCardsSwipeAndDeleteDoNothing) {
  swipe({click(kSwipe, "swipe"), click(kSwipe, "delete"), expect_listed({}), click(kSwipe, "cancel")});
  EXPECT_FALSE(QFile::exists(QStringLiteral("mag_cards.xml")));
}

TEST_F(MagDialogs, DeletingTheLastCardKeepsTheDialogOpen) {
  ASSERT_EQ(mag_card_add("only", nullptr, ";1?", nullptr, 0), 0);
  swipe({click(kSwipe, "delete"), expect_listed({}), click(kSwipe, "cancel")});
  EXPECT_EQ(mag_card_first(), nullptr);
  // Deleting writes the file even when no card is left, with an empty mag element.
  EXPECT_EQ(file_text(), "<?xml version=\"1.0\"?>\n<mag>\n</mag>\n");
}

TEST_F(MagDialogs, AnAddedCardIsListedLastAndWrittenFirst) {
  ASSERT_EQ(mag_card_add("first", nullptr, ";1?", nullptr, 0), 0);
  // Tracks 1 and 3 are typed empty and do not appear in the file. The new card comes last in the
  // dialog but first in the file.
  swipe({click(kSwipe, "add"), matches_picture(kAdd, "mag_add_dialog"), type({"", QStringLiteral(";9=1?"), "", "new"}),
         click(kAdd, "ok"), expect_listed({"first", "new"}), click(kSwipe, "cancel")});
  EXPECT_EQ(file_text(),
            "<?xml version=\"1.0\"?>\n<mag>\n    <card name=\"new\" track2=\";9=1?\"/>\n"
            "    <card name=\"first\" track2=\";1?\"/>\n</mag>\n");
}

TEST_F(MagDialogs, AnExistingNameIsRefusedAndTheAddDialogStays) {
  ASSERT_EQ(mag_card_add("first", nullptr, ";1?", nullptr, 0), 0);
  swipe({click(kSwipe, "add"), type({"%1?", "", "", "first"}), click(kAdd, "ok"),
         {kBox,
          [](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            EXPECT_EQ(message->text(), QStringLiteral("Failed to add: inconsistent data or existing card"));
            // Ends only the message box; the add dialog below it is on top again with its fields
            // as typed.
            message->done(0);
          }},
         {kAdd,
          [](QWidget* dialog) {
            EXPECT_EQ(dialog->findChildren<QLineEdit*>().at(3)->text(), QStringLiteral("first"));
          }},
         click(kAdd, "cancel"), expect_listed({"first"}), click(kSwipe, "cancel")});
  // Neither mag_card_add() nor the refused card wrote the file.
  EXPECT_FALSE(QFile::exists(QStringLiteral("mag_cards.xml")));
}

TEST_F(MagDialogs, ASwipeWithoutAnArmedReadClosesTheDialogAlone) {
  ASSERT_EQ(mag_card_add("first", nullptr, ";1?", nullptr, 0), 0);
  open_reader();
  swipe({click(kSwipe, "swipe")});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(magResultCheck(1), ERR_UNAVAILABLE);
  // A read armed after the swipe stays running, which shows that the earlier card was dropped and
  // not stored.
  ASSERT_EQ(magReadReq(1, MAG_ALL_ISO), RET_RUNNING);
  EXPECT_EQ(magResultCheck(1), RET_RUNNING);
}

}  // namespace
