// The part of a window whose position is kept in the settings document: the
// window's element, and how the position is written back when the settings
// are saved.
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

 protected:
  QDomElement m_settings;
  int layout_off_x = 0;
  int layout_off_y = 0;
  int default_off_x = 0;
  int default_off_y = 0;
  QWidget* parent;
  QWidget* currentW;
};
