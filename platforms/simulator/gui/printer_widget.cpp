#include "platforms/simulator/gui/printer_widget.h"

#include "platforms/simulator/gui/terminal_widget.h"

// The paper roll comes with the printer's window; until then the window is
// an empty one beside the terminal.
PrinterWidget::PrinterWidget(TerminalWidget* parent, int /*dotWidth*/, QDomElement /*settings*/)
    : QWidget(parent, Qt::Window | Qt::SubWindow) {
  setObjectName(QStringLiteral("Printer"));
}

void PrinterWidget::printLine(unsigned char* /*line*/) {}

void PrinterWidget::addButtonToPanel(QWidget* /*button*/) {}

void PrinterWidget::clearContentPrinterWidget() {}

void PrinterWidget::clipContentPrinterWidget() {}
