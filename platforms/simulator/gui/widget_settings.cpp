#include "platforms/simulator/gui/widget_settings.h"

#include <QWidget>
#include <QWindow>

#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/gui/window_helpers.h"

namespace {

struct Axis {
  int parent_pos;
  int parent_size;
  int own_size;
};

// One axis of GetSavedX/GetSavedY; the clamp is the caller's.
int saved_position(const QDomElement& settings, const char* attribute, const Axis& axis, int layout_off,
                   int default_off) {
  if (settings.isNull()) return (axis.parent_size - axis.own_size) / 2 + axis.parent_pos;
  const QString name = QLatin1String(attribute);
  // Text that is no number reads as 0, as the file's other numbers do.
  if (settings.hasAttribute(name)) return settings.attribute(name).toInt(nullptr, 10);
  return axis.parent_pos + (layout_off == 0 ? default_off : layout_off);
}

}  // namespace

WidgetSettings::WidgetSettings(QWidget* parentWidget, QWidget* window) : parent(parentWidget), currentW(window) {}

WidgetSettings::~WidgetSettings() = default;

void WidgetSettings::SaveWindowSettings() {
  if (m_settings.isNull() || currentW == nullptr) return;
  // A window's own place, as the window system last reported it: the
  // widget's copy follows only once the queued move reaches it, and a close
  // that comes right after a move is handled before that.
  const QWindow* native = currentW->isWindow() ? currentW->windowHandle() : nullptr;
  const QPoint place = native != nullptr ? native->framePosition() : currentW->pos();
  m_settings.setAttribute(QStringLiteral("x"), place.x());
  m_settings.setAttribute(QStringLiteral("y"), place.y());
}

int WidgetSettings::GetSavedX() {
  const Axis axis{parent != nullptr ? parent->x() : 0, parent != nullptr ? parent->width() : 0,
                  currentW != nullptr ? currentW->width() : 0};
  return verifyVisibilityX(saved_position(m_settings, "x", axis, layout_off_x, default_off_x));
}

int WidgetSettings::GetSavedY() {
  const Axis axis{parent != nullptr ? parent->y() : 0, parent != nullptr ? parent->height() : 0,
                  currentW != nullptr ? currentW->height() : 0};
  return verifyVisibilityY(saved_position(m_settings, "y", axis, layout_off_y, default_off_y));
}

int WidgetSettings::verifyVisibilityX(int x) {
  return ::verifyVisibilityX(x, currentW != nullptr ? currentW->width() : 0);
}

int WidgetSettings::verifyVisibilityY(int y) {
  return ::verifyVisibilityY(y, currentW != nullptr ? currentW->height() : 0);
}
