/*
 * Puts a text on the application clipboard and checks that clearQClipboard leaves no text there.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "platforms/simulator/gui/window_helpers.h"

namespace {

TEST(Clipboard, IsCleared) {
  QGuiApplication::clipboard()->setText(QStringLiteral("secret"));
  clearQClipboard();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}  // namespace
