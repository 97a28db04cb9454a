/*
 * Real message boxes are opened here and their title, text and icon compared. A box blocks its
 * caller, so a timer is set first; it fires in the box's own event loop, copies what is shown into
 * the caller's BoxSeen and presses Ok, which lets the call return.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platforms/simulator/gui/window_helpers.h"

namespace {

struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Reads the box once it is open and closes it with Ok.
void close_box_soon(BoxSeen& seen) {
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = {box->windowTitle(), box->text(), box->icon()};
    box->button(QMessageBox::Ok)->click();
  });
}

TEST(MessageBoxes, ErrorAndWarningAreTitled) {
  BoxSeen seen;
  close_box_soon(seen);
  showError(QStringLiteral("Cleaning files failed."));
  EXPECT_EQ(seen.title, QStringLiteral("ZUK Simulator: error"));
  EXPECT_EQ(seen.text, QStringLiteral("Cleaning files failed."));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);

  // The first timer fired once and is spent, so the second box needs its own.
  close_box_soon(seen);
  showWarning(QStringLiteral("careful"));
  EXPECT_EQ(seen.title, QStringLiteral("ZUK Simulator: warning"));
  EXPECT_EQ(seen.text, QStringLiteral("careful"));
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

}  // namespace
