// The printer window's paper: every raster line printed so far, shown as one
// black-on-white image, one line per pixel row, scrolled to the newest line;
// a band above it says when the printer is out of paper.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

#include <array>

#include "platforms/simulator/simulation/printer_raster.h"

class QLabel;

// One raster line of the paper: 384 dots, most significant bit first, a set
// bit a black dot.
struct PrinterLine {
  explicit PrinterLine(const unsigned char* line);

  std::array<unsigned char, zuk::sim::kPrinterLineBytes> buffer{};
};

class PrinterScrollArea : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // width: the paper's width in dots.
  PrinterScrollArea(QWidget* parent, int width);

  // The number of lines kept; 0 or less keeps every line.
  void setMaxPrinterLines(int limit) { theMaxPrinterLines = limit; }
  int maxPrinterLines() const { return theMaxPrinterLines; }

  // Appends a copy of the 48 bytes at line; beyond the limit the older lines
  // go, leaving half the limit.
  void printLine(const unsigned char* line);

  // Empties the paper.
  void clearLines();

  // Shows (true) or hides the band that says the paper is out; it takes a
  // strip of the area above the paper, which keeps every line in view.
  void setPaperOut(bool out);
  bool paperOut() const { return thePaperOut; }

  // Puts the paper's image on the clipboard; an empty paper only clears it.
  void copyToClipboard();

  // Fits the scroll range to the number of lines and moves to the newest
  // one, when that number changed.
  void updateSizeAndPos();

  // Renders the lines into image (null for an empty paper); the number of
  // image rows.
  int convertLines2QImage(QImage& image);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void fitScrollRange();
  // Rebuilds the image when the lines changed since it was last built.
  void refreshImage();
  // Puts the band on the strip above the viewport.
  void placePaperOutBand();

  int theWidth;
  int theHeight = 0;
  int theMaxPrinterLines = 0;
  QImage thePrinterImage;
  QList<PrinterLine> thePrintedLines;
  bool theUpdateFlag = false;
  bool thePaperOut = false;
  QLabel* thePaperOutBand = nullptr;
};
