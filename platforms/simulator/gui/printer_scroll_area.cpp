#include "platforms/simulator/gui/printer_scroll_area.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#include "platforms/simulator/gui/window_helpers.h"

namespace {

// The band's text with a little room above and below it.
int band_height(const QLabel& band) { return band.sizeHint().height() + 6; }

}  // namespace

PrinterLine::PrinterLine(const unsigned char* line) { std::memcpy(buffer.data(), line, buffer.size()); }

PrinterScrollArea::PrinterScrollArea(QWidget* parent, int width) : QAbstractScrollArea(parent), theWidth(width) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(10);
  // The viewport fills itself from its base colour; paper is white whatever
  // the style says.
  QPalette paper = viewport()->palette();
  for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base})
    paper.setColor(role, Qt::white);
  viewport()->setPalette(paper);

  thePaperOutBand = new QLabel(QStringLiteral("Out of paper - right-click to load"), this);
  thePaperOutBand->setAlignment(Qt::AlignCenter);
  thePaperOutBand->setAutoFillBackground(true);
  QPalette band = thePaperOutBand->palette();
  band.setColor(QPalette::Window, QColor(64, 64, 64));
  band.setColor(QPalette::WindowText, Qt::white);
  thePaperOutBand->setPalette(band);
  thePaperOutBand->hide();
}

void PrinterScrollArea::printLine(const unsigned char* line) {
  thePrintedLines.append(PrinterLine(line));
  if (theMaxPrinterLines > 0 && thePrintedLines.size() > theMaxPrinterLines) {
    // A limit of 1 still keeps the line just printed.
    const qsizetype keep = std::max(theMaxPrinterLines / 2, 1);
    thePrintedLines.remove(0, thePrintedLines.size() - keep);
    // The count may be the one the image was built for while the lines are
    // not.
    theUpdateFlag = true;
  }
  updateSizeAndPos();
  if (theUpdateFlag) viewport()->update();
}

void PrinterScrollArea::clearLines() {
  thePrintedLines.clear();
  updateSizeAndPos();
  if (theUpdateFlag) viewport()->update();
}

void PrinterScrollArea::copyToClipboard() {
  clearQClipboard();
  // The image is built on paint; a window not painted since the last change
  // (hidden, minimised) must not hand out paper that is gone or incomplete.
  updateSizeAndPos();
  refreshImage();
  if (thePrinterImage.isNull()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QGuiApplication::clipboard()->setImage(thePrinterImage);
  QGuiApplication::restoreOverrideCursor();
}

void PrinterScrollArea::updateSizeAndPos() {
  if (theHeight == thePrintedLines.size()) return;
  theHeight = static_cast<int>(thePrintedLines.size());
  fitScrollRange();
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->maximum());
  theUpdateFlag = true;
}

void PrinterScrollArea::fitScrollRange() {
  // At the range's end the newest line is the viewport's bottom row.
  const int excess = theHeight - viewport()->height();
  verticalScrollBar()->setRange(0, std::max(excess, 0));
}

void PrinterScrollArea::refreshImage() {
  if (theUpdateFlag && convertLines2QImage(thePrinterImage) > 0) theUpdateFlag = false;
}

int PrinterScrollArea::convertLines2QImage(QImage& image) {
  image = QImage();
  if (theHeight == 0) return 0;
  while (image.isNull() && theHeight > 0) {
    image = QImage(theWidth, theHeight, QImage::Format_Mono);
    if (image.isNull()) {
      thePrintedLines.remove(0, (thePrintedLines.size() + 1) / 2);
      updateSizeAndPos();
    }
  }
  if (image.isNull() || theHeight == 0) return 0;
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Rows wider than a line stay white beyond it.
  image.fill(0);
  const auto row_bytes = static_cast<std::size_t>(std::min<qsizetype>(image.bytesPerLine(), zuk::sim::kPrinterLineBytes));
  const qsizetype rows = std::min<qsizetype>(theHeight, thePrintedLines.size());
  for (qsizetype i = 0; i < rows; ++i)
    std::memcpy(image.scanLine(static_cast<int>(i)), thePrintedLines[i].buffer.data(), row_bytes);
  return theHeight;
}

void PrinterScrollArea::keyPressEvent(QKeyEvent* e) {
  QScrollBar* bar = verticalScrollBar();
  if (e->key() == Qt::Key_Home) {
    bar->setValue(0);
    e->accept();
  } else if (e->key() == Qt::Key_End) {
    bar->setValue(bar->maximum());
    e->accept();
  } else {
    QAbstractScrollArea::keyPressEvent(e);
  }
}

void PrinterScrollArea::setPaperOut(bool out) {
  if (thePaperOut == out) return;
  thePaperOut = out;
  setViewportMargins(0, out ? band_height(*thePaperOutBand) : 0, 0, 0);
  thePaperOutBand->setVisible(out);
  placePaperOutBand();
  // The newest line stays at the bottom of the shorter or taller view.
  fitScrollRange();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void PrinterScrollArea::placePaperOutBand() {
  if (!thePaperOut) return;
  const QRect view = viewport()->geometry();
  const int height = band_height(*thePaperOutBand);
  thePaperOutBand->setGeometry(view.left(), view.top() - height, view.width(), height);
}

void PrinterScrollArea::paintEvent(QPaintEvent* /*e*/) {
  updateSizeAndPos();
  refreshImage();
  if (thePrinterImage.isNull()) return;
  // Only the rows in view: the same picture as drawing the whole image at
  // minus the scroll value, without converting a long roll on every paint.
  const int top = verticalScrollBar()->value();
  const int rows = std::min(viewport()->height(), thePrinterImage.height() - top);
  if (rows <= 0) return;
  QPainter painter(viewport());
  painter.drawImage(QPoint(0, 0), thePrinterImage, QRect(0, top, thePrinterImage.width(), rows));
}

void PrinterScrollArea::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  verticalScrollBar()->setPageStep(viewport()->height());
  // A taller or shorter view changes how far the paper can scroll.
  fitScrollRange();
  placePaperOutBand();
}
