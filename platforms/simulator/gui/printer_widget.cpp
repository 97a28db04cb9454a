#include "platforms/simulator/gui/printer_widget.h"

void PrinterWidget::printLine(unsigned char* /*line*/) {}
