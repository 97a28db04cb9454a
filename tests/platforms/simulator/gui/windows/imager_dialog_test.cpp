/*
 * Tests the barcode dialog on its own and together with the simulated imager. The layout tests
 * build an ImagerDialog directly and check geometry, colours and list. The scanning tests let
 * ImagerHandler load the barcodes from common/imager.xml, open the dialog and pass the accepted
 * choice to the imager, whose answer is read back through the com calls. The imager must be open
 * with a read pending, and the answer to the modal dialog must be prepared, before showDialog() is
 * called.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platforms/simulator/gui/imager_dialog.h"
#include "platforms/simulator/gui/imager_handler.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/api/com.h"
#include "tests/platforms/simulator/gui/windows/modal_answer.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"
#include "utils/common/container_of.h"

namespace {

class BarcodeDialog : public WindowTest {
 protected:
  // Does not start the simulator: each test calls start() itself.
  void SetUp() override {
    WindowTest::SetUp();
    // The window construction's colours, as the built-in layout shows them.
    if (silver == nullptr) silver = new QPalette(QColor(157, 172, 175));
    // Both colours are globals, so what an earlier test or the window construction made is kept.
    if (box_bg == nullptr) box_bg = new QColor(200, 220, 195);
  }

  static QComboBox* list_of(QWidget& dialog) { return dialog.findChild<QComboBox*>(); }

  // The imager on "COM4" with scanning enabled, as the driver leaves it.
  static void open_imager() {
    // The handle stays local: scanned() addresses the same port by the number 4.
    std::uint32_t handle = 0;
    ASSERT_EQ(comOpen("COM4", &handle), 0);
    const std::uint8_t activate[] = {0x16, 't', 0x0D};
    ASSERT_EQ(comSendMsgReq(handle, sizeof activate, activate), 0);
    // Leaves a read pending, which a scan has to complete. Without it scanned() would have no
    // result to look at.
    ASSERT_EQ(comReceiveByteReq(handle), RET_RUNNING);
    ASSERT_EQ(comResultCheck(handle, 0), RET_RUNNING);
  }

  // What the imager answers, read as the driver reads it; empty for none.
  static std::string scanned() {
    // A read that is still running gives a result other than 0, so the function returns at once
    // and leaves the read as it is. That lets a test ask again after a later dialog.
    if (comResultCheck(4, 0) != 0) return {};
    std::array<std::uint8_t, 512> out{};
    std::uint16_t length = 0;
    // The 512 bytes hold a head of 4 and up to 508 of data: the length stands in bytes 2 and 3,
    // the text begins at byte 4. The inter-character timeout is the expected end of the message
    // here, not a failure.
    EXPECT_EQ(comReceiveMsgWait(4, 508, nullptr, 100, out.size(), out.data()), COM_INTER_TIMEOUT);
    std::memcpy(&length, out.data() + 2, 2);
    return std::string(reinterpret_cast<const char*>(out.data()) + 4, length);
  }

  // Must run before an ImagerHandler is made, because the handler has its barcodes as soon as it
  // is constructed. The path is relative to the working directory.
  static void write_barcodes() {
    std::filesystem::create_directories("common");
    std::ofstream("common/imager.xml")
        << R"(<imager><barcode name="QR" hhp_id="s" aim_id="]Q1" value="https://x"/>)"
           R"(<barcode name="EAN test" hhp_id="d" aim_id="]E0" value="0123456789"/></imager>)";
  }
};

TEST_F(BarcodeDialog, BuiltInLayout) {
  start(8550);
  ImagerDialog dialog({QStringLiteral("zeta"), QStringLiteral("alpha")});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Barcode scanner"));
  EXPECT_EQ(dialog.size(), QSize(266, 100));
  QComboBox* list = list_of(dialog);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->geometry(), QRect(18, 10, 230, 20));
  ASSERT_EQ(list->count(), 2);
  // The names are passed in against the alphabet, so this also shows that the dialog does not sort
  // them.
  EXPECT_EQ(list->itemText(0), QStringLiteral("zeta"));
  EXPECT_EQ(list->itemText(1), QStringLiteral("alpha"));
  EXPECT_EQ(dialog.currentText(), QStringLiteral("zeta"));
  EXPECT_EQ(dialog.palette().color(QPalette::Window), *box_bg);
  QAbstractButton* ok = button_labelled(&dialog, QStringLiteral("ok"));
  QAbstractButton* cancel = button_labelled(&dialog, QStringLiteral("cancel"));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(ok->geometry(), QRect(20, 60, 50, 30));
  EXPECT_EQ(cancel->geometry(), QRect(80, 60, 50, 30));
  EXPECT_EQ(ok->palette().color(QPalette::Button), silver->color(QPalette::Button));
}

// The built-in dialog as the user sees it, compared pixel for pixel with the
// approved picture beside this test; a difference leaves the actual picture
// next to it (".actual.png").
TEST_F(BarcodeDialog, BuiltInDialogMatchesTheApprovedPicture) {
  start(8550);
  ImagerDialog dialog({QStringLiteral("EAN test"), QStringLiteral("QR")});
  expect_approved_picture(dialog.grab().toImage(), "barcode_dialog");
}

TEST_F(BarcodeDialog, SkinnedLayoutPutsTheListBelowTheSkinsHead) {
  start(8550);
  QImage skin(266, 100, QImage::Format_RGB32);
  skin.fill(QColor(30, 60, 90));
  ASSERT_TRUE(skin.save(QStringLiteral("scanner.png")));
  // A body of the test's own in place of the built-in one, which later
  // tests use as it is.
  term_sdbody body;
  body.title = "Barcode scanner";
  body.sx = 266;
  body.sy = 100;
  body.body_icon = "scanner.png";
  // list_add_tail puts the new node before the one it is given. Given the first entry instead of
  // the head, it lands at the front.
  list_add_tail(&body.joint, etl.sim_sdbody_lh.next);  // first: found first
  etl.skinflag = 1;
  {
    // The dialog has a block of its own so that it is gone before the body, which lives on the
    // stack, is taken out of the list.
    ImagerDialog dialog({QStringLiteral("a")});
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The list moves from y = 10 in the plain layout to y = 64, and the ok button takes the
    // dialog's own colour instead of silver.
    EXPECT_EQ(list_of(dialog)->pos(), QPoint(18, 64));
    QAbstractButton* ok = button_labelled(&dialog, QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->palette().color(QPalette::Button), dialog.palette().color(QPalette::Button));
  }
  list_del(&body.joint);
}

TEST_F(BarcodeDialog, AcceptedNameIsScannedIntoTheImager) {
  start(8550);
  write_barcodes();
  ImagerHandler handler;
  ASSERT_EQ(handler.barcodes().names(), (QList<QString>{QStringLiteral("QR"), QStringLiteral("EAN test")}));
  open_imager();
  // Set up before showDialog(), which returns only after the dialog has been answered. Index 1 is
  // "EAN test", the second entry of the file.
  when_modal<ImagerDialog>([](ImagerDialog* dialog) {
    dialog->findChild<QComboBox*>()->setCurrentIndex(1);
    button_labelled(dialog, QStringLiteral("ok"))->click();
  });
  handler.showDialog();
  // The answer is hhp_id, aim_id and value in a row: "d" + "]E0" + "0123456789".
  EXPECT_EQ(scanned(), "d]E00123456789");
}

TEST_F(BarcodeDialog, CancelAndAnEmptyListScanNothing) {
  start(8550);
  open_imager();
  {
    write_barcodes();
    ImagerHandler handler;
    when_modal<ImagerDialog>([](ImagerDialog* dialog) { button_labelled(dialog, QStringLiteral("cancel"))->click(); });
    handler.showDialog();
  }
  // The cancelled dialog leaves the read from open_imager() pending, so the second half of the
  // test can use it without opening the imager again.
  EXPECT_EQ(scanned(), "");
  // Removed before the second handler is made, which then starts with an empty list.
  std::filesystem::remove("common/imager.xml");
  ImagerHandler empty;
  ASSERT_TRUE(empty.barcodes().entries().isEmpty());
  when_modal<ImagerDialog>([](ImagerDialog* dialog) {
    EXPECT_EQ(dialog->currentText(), QString());
    button_labelled(dialog, QStringLiteral("ok"))->click();
  });
  empty.showDialog();
  EXPECT_EQ(scanned(), "");
}

TEST_F(BarcodeDialog, LayoutWithoutItsButtonsEndsTheSimulator) {
  // A forked child could not end the application: it would wait for the
  // parent's pool threads, which do not exist in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start(8550);
  // The renaming runs in the child only, so the parent's layout keeps its cancel button. The
  // pattern wants two messages in this order, with their slightly different endings, and allows
  // other output between them.
  EXPECT_EXIT(
      {
        ::setenv("ZUK_SIM_UNATTENDED", "1", 1);
        for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
          term_button* button = ZUK_CONTAINER_OF(p, term_button, joint);
          if (button->function == "IMAGERCancel") button->function = "Other";
        }
        ImagerDialog dialog({});
      },
      ::testing::ExitedWithCode(255),
      "ImagerDialog: Missing one of the sdbuttons in Barcode scaner dialog\\.(.|\n)*"
      "ImagerDialog: Missing one of the sdbuttons in Barcode scanerdialog\\.");
}

}  // namespace
