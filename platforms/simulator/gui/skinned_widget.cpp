/*
 * Builds the simulator's stand-alone windows and dresses any window in a skin image. The
 * constructor picks image and geometry by name and sets the window flags; in skinned mode it then
 * loads the image through initSkin and load_window_skin into the pixmap that paintEvent draws. The
 * mouse handlers share a flag and a press position: a press starts a drag, moves follow the
 * pointer, a release ends it.
 */
#include "platforms/simulator/gui/skinned_widget.h"

#include <QBitmap>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/tracelog/tracelog.h"

namespace {

// What a window is made from: its image, where it goes and how large it is.
struct WindowShape {
  QString image;
  QRect geometry;
};

QString layout_file(const layout_text& text) {
  return text.has_value() ? QString::fromLatin1(text->c_str()) : QString();
}

}  // namespace

bool load_window_skin(QWidget* window, const QString& pixmapFileName, QPixmap& pixmap) {
  if (!QFileInfo::exists(pixmapFileName)) {
    TRACE(SIMUL, "SkinnedWidget: No skin file %s", pixmapFileName.toLocal8Bit().constData());
    showError(QStringLiteral("SkinnedWidget: No skin file %1").arg(pixmapFileName));
    return false;
  }
  pixmap = masked_skin(pixmapFileName);
  // The image's size is fixed here and replaces whatever size the window had before.
  window->setFixedSize(pixmap.size());
  const QBitmap mask = pixmap.isNull() ? QBitmap() : pixmap.mask();
  // An image without a mask leaves the window rectangular.
  if (!mask.isNull()) window->setMask(mask);
  window->setAttribute(Qt::WA_OpaquePaintEvent);
  window->setAttribute(Qt::WA_NoSystemBackground);
  return true;
}

SkinnedWidget::SkinnedWidget(QWidget* parent, const QString& name) : QWidget(parent) {
  setObjectName(name);
  Qt::WindowFlags flags = Qt::Window;
  // Any other name serves as the image file itself, with an empty rectangle at 0,0; in skinned
  // mode the image then supplies the size.
  WindowShape shape{name, QRect()};
  if (name == QLatin1String("Terminal")) {
    const term_body& body = etl.sim_body;
    shape = {layout_file(body.body_icon), QRect(body.off_x, body.off_y, body.sx, body.sy)};
    if (!skinned_mode()) flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
  } else if (name == QLatin1String("Printer")) {
    const term_printer_body& body = etl.printer_body;
    shape = {layout_file(body.body_icon), QRect(body.off_x, body.off_y, body.sx, body.sy)};
    flags |= Qt::SubWindow;
  }
  flags |= skinned_mode() ? Qt::FramelessWindowHint : Qt::WindowTitleHint;
  setWindowFlags(flags);
  resize(shape.geometry.size());
  setSizePolicy(QSizePolicy::Fixed, name == QLatin1String("Printer") ? QSizePolicy::Expanding : QSizePolicy::Fixed);
  move(shape.geometry.topLeft());
  // Runs after resize, so that the image's size wins over the layout's.
  if (skinned_mode() && !initSkin(shape.image)) sim_exit(-1);
  flush_window_system();
}

bool SkinnedWidget::initSkin(const QString& pixmapFileName) {
  return load_window_skin(this, pixmapFileName, backgroundPixmap);
}

void SkinnedWidget::mousePressEvent(QMouseEvent* e) {
  theMoving = true;
  theMousePressPos = e->position().toPoint();
  e->accept();
}

void SkinnedWidget::mouseMoveEvent(QMouseEvent* e) {
  // With a press at (10, 20) inside the window and the pointer now at (300, 200) on the screen,
  // the window goes to (290, 180), which keeps the grabbed point under the pointer.
  if (theMoving) move(e->globalPosition().toPoint() - theMousePressPos);
  e->accept();
}

void SkinnedWidget::mouseReleaseEvent(QMouseEvent* e) {
  theMoving = false;
  e->accept();
}

void SkinnedWidget::paintEvent(QPaintEvent* e) {
  if (skinned_mode() && !backgroundPixmap.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, backgroundPixmap);
    return;
  }
  QWidget::paintEvent(e);
}
