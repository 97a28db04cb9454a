/*
 * Looks a dialog up by title in the layout's body list and gives it that entry's size, place and,
 * in skinned mode, background image. Construction ends the program when the entry is missing or
 * the skin cannot be loaded. setSettings() works out the final place from the layout's offsets,
 * the defaults and the saved position, and the mouse handlers let the user drag the window by its
 * surface.
 */
#include "platforms/simulator/gui/skinned_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "platforms/simulator/gui/dialog_placement.h"
#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/skinned_widget.h"
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr int kDialogDefaultX = 30;
constexpr int kDialogDefaultY = -155;

// The first entry with the title wins and entries without a title are skipped. The list is
// circular, so the walk ends on returning to its head, and null means no match.
const term_sdbody* dialog_body(const QString& title) {
  const QByteArray wanted = title.toLatin1();
  for (list_head* p = etl.sim_sdbody_lh.next; p != &etl.sim_sdbody_lh; p = p->next) {
    const auto* body = ZUK_CONTAINER_OF(p, term_sdbody, joint);
    if (body->title.has_value() && *body->title == wanted.constData()) return body;
  }
  return nullptr;
}

}  // namespace

SkinnedDialog::SkinnedDialog(QWidget* parent, const QString& name) : QDialog(parent), WidgetSettings(parent, this) {
  setObjectName(name);
  const term_sdbody* body = dialog_body(name);
  if (body == nullptr) {
    const QByteArray text = name.toLocal8Bit();
    TRACE(SIMUL, "SkinnedDialog: No such dialog name -%s-! Leaving last psd!", text.constData());
    showError(QStringLiteral("SkinnedDialog: No such dialog name -%1-! \nLeaving last psd!\n").arg(name));
    // A missing dialog is a broken layout, not a normal end.
    sim_exit(-1);
  }
  // body cannot be null from here on, because sim_exit() ends the process.
  setWindowTitle(QString::fromLatin1(body->title->c_str()));
  setWindowFlags(Qt::Dialog | Qt::SubWindow | (skinned_mode() ? Qt::FramelessWindowHint : Qt::WindowTitleHint));
  setFixedSize(body->sx, body->sy);
  if (skinned_mode()) {
    const QString image = body->body_icon.has_value() ? QString::fromLatin1(body->body_icon->c_str()) : QString();
    if (!initSkin(image)) sim_exit(-1);
  }
  // This has to come before setSettings(), which reads x() and y() back as the layout's offsets.
  move(body->off_x, body->off_y);
  setSettings(QDomElement());
  flush_window_system();
}

bool SkinnedDialog::initSkin(const QString& pixmapFileName) {
  return load_window_skin(this, pixmapFileName, backgroundPixmap);
}

void SkinnedDialog::setSettings(const QDomElement& settings) {
  // A null element keeps the settings of an earlier call, and the place is still worked out again.
  if (!settings.isNull()) m_settings = settings;
  layout_off_x = x();
  layout_off_y = y();
  default_off_x = kDialogDefaultX;
  default_off_y = kDialogDefaultY;
  QPoint place(GetSavedX(), GetSavedY());
  if (!m_settings.isNull()) {
    // A dialog that stays up beside the terminal (the card's eject) must not
    // hide its keys, display or paper, nor be hidden by the terminal window,
    // which is raised to keep the keys.
    const SimulatorWindowAreas areas = simulator_window_areas();
    const std::array<QRect, 2> keep_free{areas.terminal, areas.printer};
    place = place_clear_of(QRect(place, size()), keep_free, QRect(0, 0, sinfo.smaxx, sinfo.smaxy));
  }
  move(place);
}

void SkinnedDialog::mousePressEvent(QMouseEvent* e) {
  theMoving = true;
  // The grip point is kept relative to the dialog, so that it stays under the pointer during the
  // drag.
  theMousePressPos = e->position().toPoint();
  e->accept();
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent* e) {
  // Gripped at (10, 5) with the pointer now at (300, 200) on the screen, the dialog moves to (290,
  // 195).
  if (theMoving) move(e->globalPosition().toPoint() - theMousePressPos);
  e->accept();
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent* e) {
  theMoving = false;
  e->accept();
}

void SkinnedDialog::paintEvent(QPaintEvent* e) {
  // Without a loaded background the dialog falls back to the toolkit's own painting.
  if (skinned_mode() && !backgroundPixmap.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, backgroundPixmap);
    return;
  }
  QDialog::paintEvent(e);
}
