// The part of a window whose position is kept in the settings document: the
// window's element, where the window goes when it is placed, and how the
// position is written back when the settings are saved.
#pragma once

#include <QDomElement>

class QWidget;

class WidgetSettings {
 public:
  WidgetSettings(QWidget* parent, QWidget* currentW);
  WidgetSettings(const WidgetSettings&) = delete;
  WidgetSettings& operator=(const WidgetSettings&) = delete;
  virtual ~WidgetSettings();

  // Writes the window's position into its element as x and y; nothing
  // without an element.
  virtual void SaveWindowSettings();

  // Where to place the window: centred over the parent without an element;
  // else the saved x (y), else the layout offset, else the default offset,
  // both from the parent's corner; always kept on the desktop.
  int GetSavedX();
  int GetSavedY();

  // The coordinate that keeps the window fully on the desktop where it fits
  // and pins it to the left (top) edge where it does not.
  int verifyVisibilityX(int x);
  int verifyVisibilityY(int y);

 protected:
  QDomElement m_settings;
  int layout_off_x = 0;
  int layout_off_y = 0;
  int default_off_x = 0;
  int default_off_y = 0;
  QWidget* parent;
  QWidget* currentW;
};
