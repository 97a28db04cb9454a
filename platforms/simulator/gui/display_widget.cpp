/*
 * Shows one simulated screen and feeds mouse actions back to it as touches. drawCanvas turns the
 * screen's memory into displayPixmap, and paintEvent does nothing but copy that pixmap to the
 * widget. Ink events draw straight onto the same pixmap, so ink lasts until the next drawCanvas
 * replaces it. The mouse handlers share clickPressPos and gotclick, through which a release knows
 * the last point touched.
 */
#include "platforms/simulator/gui/display_widget.h"

#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPainter>

#include <cstdint>
#include <vector>

#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "utils/tracelog/tracelog.h"

DisplayWidgetDrawPointEvent::~DisplayWidgetDrawPointEvent() = default;
DisplayWidgetDrawLineEvent::~DisplayWidgetDrawLineEvent() = default;

namespace {

constexpr int kFullBacklight = 100;

// Any handle other than 1 maps to the main screen, which keeps the index within the two-entry
// arrays.
std::size_t screen_index(int screen) { return static_cast<std::size_t>(screen == 1 ? 1 : 0); }

}  // namespace

DisplayWidget::DisplayWidget(QWidget* parent, int extraHeight, int screen) : QWidget(parent), handle(screen) {
  setObjectName(QStringLiteral("DisplayWidget"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  const std::size_t s = screen_index(screen);
  const screen_ist* scr = etl.pscreen_cur[s];
  const mode_ist* mode = etl.pmode_cur[s];
  const int dsf = etl.dsf[s];
  // The 10 extra pixels are the margin of 5 on either side that move(5, 5) leaves.
  if (parent != nullptr && scr != nullptr) parent->resize(scr->maxw * dsf + 10, scr->maxh * dsf + extraHeight);
  if (mode != nullptr) {
    w = mode->w;
    h = mode->h;
  }
  resize(w * dsf, h * dsf);
  move(5, 5);
  // With a skin, the layout's position replaces that margin.
  if (etl.skinflag != 0) move(etl.sim_screen.off_x, etl.sim_screen.off_y);
  setBackgroundRole(QPalette::Base);
}

void DisplayWidget::drawCanvas() {
  const std::size_t s = screen_index(handle);
  const mode_ist* mode = etl.pmode_cur[s];
  std::uint8_t* bm = get_current_bm(handle);
  if (mode == nullptr || bm == nullptr) return;
  w = mode->w;
  h = mode->h;
  const std::vector<std::uint32_t>& table =
      get_backlight(handle) == kFullBacklight ? mode->colorTable : mode->darkColorTable;
  // maxcolor is the highest index, so a 1-bit mode with maxcolor 1 needs two entries.
  const int colors = mode->maxcolor + 1;

  QImage::Format format = QImage::Format_Invalid;
  if (mode->bpp == 1)
    format = QImage::Format_Mono;
  else if (mode->bpp == 8)
    format = QImage::Format_Indexed8;
  if (format == QImage::Format_Invalid) {
    TRACE(SIMUL, "DisplayWidget::drawCanvas: unsupported color depth: %d", mode->bpp);
    return;
  }
  // Colour tables are built with the windows; none means nothing to show yet.
  if (colors <= 0 || table.size() < static_cast<std::size_t>(colors)) return;

  // The display memory's rows are packed to the byte; the image is told so
  // rather than given a padded copy.
  const qsizetype bytes_per_line = (static_cast<qsizetype>(w) * mode->bpp + 7) / 8;
  // A 1-bit row of 132 pixels takes (132 + 7) / 8 = 17 bytes. This image reads bm in place, so bm
  // must stay valid until the pixels are copied below.
  QImage image(bm, w, h, bytes_per_line, format);
  image.setColorCount(colors);
  image.setColorTable(QList<QRgb>(table.begin(), table.begin() + colors));
  const int dsf = etl.dsf[s];
  // Fast transformation takes the nearest pixel, so each display pixel becomes a solid square of
  // dsf by dsf.
  if (dsf != 1) image = image.scaled(w * dsf, h * dsf, Qt::KeepAspectRatio, Qt::FastTransformation);
  // fromImage copies, so the pixmap does not hold on to the display memory.
  displayPixmap = QPixmap::fromImage(image);
  // Paints at once, where the ink events only queue a paint with update().
  repaint();
}

bool DisplayWidget::event(QEvent* e) {
  if (e->type() == DisplayWidgetDrawPointEvent::kType) {
    const auto* point = static_cast<DisplayWidgetDrawPointEvent*>(e);
    {
      QPainter painter(&displayPixmap);
      painter.setClipRect(point->drawingRect());
      painter.setPen(point->color());
      painter.drawPoint(point->pos());
    }
    update();
    return true;
  }
  if (e->type() == DisplayWidgetDrawLineEvent::kType) {
    const auto* line = static_cast<DisplayWidgetDrawLineEvent*>(e);
    const QRect area = line->drawingRect();
    if (area.contains(line->oldPos()) || area.contains(line->pos())) {
      {
        QPainter painter(&displayPixmap);
        painter.setClipRect(area);
        painter.setPen(line->color());
        painter.drawLine(line->oldPos(), line->pos());
      }
      update();
    }
    return true;
  }
  return QWidget::event(e);
}

// press is 1 for a press, 2 for a move and 0 for a release. The position goes out in widget
// pixels, not divided by dsf.
void DisplayWidget::touch(QPoint pos, int press) {
  sim_touch_scr_event(handle, static_cast<std::int16_t>(pos.x()), static_cast<std::int16_t>(pos.y()), press);
}

void DisplayWidget::mousePressEvent(QMouseEvent* e) {
  clickPressPos = e->position().toPoint();
  gotclick = 1;
  touch(clickPressPos, 1);
}

// The widget keeps the mouse while a button is held, so a drag goes on
// beyond its edges; only points on the screen are touch samples, and the
// release reports the last of them.
void DisplayWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (!rect().contains(pos)) return;
  clickPressPos = pos;
  gotclick = 1;
  touch(pos, 2);
}

void DisplayWidget::mouseReleaseEvent(QMouseEvent*) {
  // A release with no press or move since the last release sends nothing.
  if (gotclick != 0) {
    clickPos = clickPressPos;
    touch(clickPos, 0);
  }
  gotclick = 0;
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, displayPixmap);
}
