#include "platforms/simulator/gui/widget_settings.h"

#include <QWidget>

WidgetSettings::WidgetSettings(QWidget* parentWidget, QWidget* window) : parent(parentWidget), currentW(window) {}

WidgetSettings::~WidgetSettings() = default;

void WidgetSettings::SaveWindowSettings() {
  if (m_settings.isNull() || currentW == nullptr) return;
  m_settings.setAttribute(QStringLiteral("x"), currentW->x());
  m_settings.setAttribute(QStringLiteral("y"), currentW->y());
}
