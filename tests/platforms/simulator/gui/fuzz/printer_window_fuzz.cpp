// Fuzz entry point of the printer window: its settings element's "width"
// and "maxPrinterLines" texts (the first two lines of the input) and then a
// program over the paper: print a raster line (the next 48 bytes, zeros when
// short), clear, render, copy to the clipboard, paint, save the settings.
#include <QApplication>
#include <QDomDocument>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platforms/simulator/gui/printer_scroll_area.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/simulation/eterm_layout.h"

namespace {

// The program has one application for its whole run, as the simulator.
void ensure_application() {
  if (QCoreApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_printer_window";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// The text up to the next line break (at most 24 bytes of it), consumed.
QString take_text(std::span<const std::uint8_t>& in) {
  const auto end = std::find(in.begin(), in.end(), std::uint8_t{'\n'});
  const auto length = static_cast<std::size_t>(end - in.begin());
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(in.data()),
                                           static_cast<qsizetype>(std::min<std::size_t>(length, 24)));
  in = in.subspan(std::min(length + 1, in.size()));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensure_application();
  etl.skinflag = 0;
  etl.printer_body.sx = 409;
  etl.printer_body.sy = 499;
  std::span<const std::uint8_t> in(data, size);

  QDomDocument doc;
  QDomElement settings = doc.createElement(QStringLiteral("Printer"));
  doc.appendChild(settings);
  settings.setAttribute(QStringLiteral("width"), take_text(in));
  settings.setAttribute(QStringLiteral("maxPrinterLines"), take_text(in));

  PrinterWidget window(nullptr, 384, settings);
  auto* paper = window.findChild<PrinterScrollArea*>();
  // An unlimited roll grows by a line a byte at most; keep runs short.
  int printed = 0;
  while (!in.empty() && printed < 4096) {
    const std::uint8_t op = in.front() % 6;
    in = in.subspan(1);
    switch (op) {
      case 0: {
        std::array<unsigned char, 48> line{};
        const std::size_t n = std::min(line.size(), in.size());
        std::copy_n(in.begin(), n, line.begin());
        in = in.subspan(n);
        window.printLine(line.data());
        ++printed;
        break;
      }
      case 1:
        window.clearContentPrinterWidget();
        break;
      case 2: {
        QImage image;
        paper->convertLines2QImage(image);
        break;
      }
      case 3:
        window.clipContentPrinterWidget();
        break;
      case 4:
        paper->viewport()->grab();
        break;
      default:
        window.SaveWindowSettings();
        break;
    }
  }
  return 0;
}
