// A window's picture compared pixel for pixel with its approved PNG in the
// golden folder; a difference leaves the actual picture beside it
// ("<name>.actual.png") to look at, a match removes an old one.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

inline void expect_approved_picture(const QImage& picture, const char* name) {
  const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
  const QString approved = QStringLiteral(ZUK_SIMGUI_GOLDEN_DIR "/%1.png").arg(QLatin1String(name));
  const QString actual_path = QStringLiteral(ZUK_SIMGUI_GOLDEN_DIR "/%1.actual.png").arg(QLatin1String(name));
  const QImage expected = QImage(approved).convertToFormat(QImage::Format_RGB32);
  const bool same = !expected.isNull() && expected == actual;
  if (same)
    QFile::remove(actual_path);
  else
    actual.save(actual_path);
  EXPECT_TRUE(same) << "see " << actual_path.toStdString();
}
