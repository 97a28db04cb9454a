// Small window helpers that the start-up, the keypad and the dialogs share.
#pragma once

#include <QString>

class QLabel;
class QPushButton;

// Modal boxes titled "ZUK Simulator: error" / "ZUK Simulator: warning".
// Without a widget application, or in a run nobody watches (environment
// variable ZUK_SIM_UNATTENDED set), the message goes to the trace log instead.
void showError(const QString& message);
void showWarning(const QString& message);

// The error box of a configuration file that stops the start-up: the file
// (as its path reads from the program's directory) and why.
void showFileError(const QString& file, const QString& reason);
// The same below the reader's own headline (such as "Failed to parse MAG
// config").
void showFileError(const QString& headline, const QString& file, const QString& reason);

// Removes a directory: alone (it must be empty), or with everything in it
// (pDirName absolute). The first entry that cannot be removed stops the walk.
bool QT_rmdir(const QString& pDirName, bool bRecursive);

// Keep a window of the given left edge (top edge) and width (height) on the
// desktop of sinfo.
int verifyVisibilityX(int x, int sx);
int verifyVisibilityY(int y, int sy);

// Clears the system clipboard (not the selection).
void clearQClipboard();

// Give a label (a button) the skin image icon and the shape of its
// transparency; size w x h, or the image's size when both are 0. 1 done,
// 0 when the image file does not exist.
int QWidgetShaper(QLabel* label, int w, int h, const char* icon);
int QPushButtonShaper(QPushButton* sw, int w, int h, const char* icon);
