#include "platforms/simulator/gui/printer_widget.h"

#include <QAction>
#include <QBoxLayout>

#include "platforms/simulator/gui/printer_scroll_area.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/printer_state.h"

namespace {

// Beside the terminal, at its top, unless the layout or the user says where.
constexpr int kPrinterDefaultX = 350;
constexpr int kPrinterDefaultY = 0;

constexpr char kWidthAttribute[] = "width";
constexpr char kDefaultWidth[] = "409";
constexpr char kLimitAttribute[] = "maxPrinterLines";
constexpr char kPaperAttribute[] = "paperLoaded";

}  // namespace

PrinterWidget::PrinterWidget(TerminalWidget* parent, int dotWidth, QDomElement settings)
    : SkinnedWidget(parent, QStringLiteral("Printer")), WidgetSettings(parent, this) {
  m_settings = settings;
  const term_printer_body& body = etl.printer_body;
  layout_off_x = body.off_x;
  layout_off_y = body.off_y;
  default_off_x = kPrinterDefaultX;
  default_off_y = kPrinterDefaultY;
  setWindowTitle(QStringLiteral("CV simulator printer output"));
  if (etl.skinflag == 0) resize(GetSavedWidth(), body.sy);

  psv = new PrinterScrollArea(this, dotWidth);
  if (etl.skinflag != 0) {
    psv->move(body.of_off_x, body.of_off_y);
    psv->resize(body.of_sx, body.of_sy);
  } else {
    setFixedWidth(body.sx);
    vlayout = new QVBoxLayout(this);
    vlayout->setSizeConstraint(QLayout::SetNoConstraint);
    // The window is only as wide as the paper with its frame and scroll
    // bar: side margins would hide the right-hand dots.
    const QMargins margins = vlayout->contentsMargins();
    vlayout->setContentsMargins(0, margins.top(), 0, margins.bottom());
    vlayout->addWidget(psv);
    hlayout = new QHBoxLayout;
    hlayout->setSpacing(10);
    hlayout->addStrut(20);
    vlayout->addLayout(hlayout);
    vlayout->addSpacing(5);
  }

  move(GetSavedX(), GetSavedY());
  psv->setMaxPrinterLines(getMaxPrinterLines());

  // On the whole window, paper and buttons alike: a skinned window has no
  // other place for it.
  paperLoadedAction = new QAction(QStringLiteral("Paper loaded"), this);
  paperLoadedAction->setCheckable(true);
  addAction(paperLoadedAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(paperLoadedAction, &QAction::toggled, this, &PrinterWidget::setPaperLoaded);
  // The simulated printer takes the window's paper from the start.
  setPaperLoaded(GetSavedPaperLoaded());
  if (psettings != nullptr) psettings->AddToSaveCollection(this);
}

void PrinterWidget::printLine(unsigned char* line) { psv->printLine(line); }

void PrinterWidget::addButtonToPanel(QWidget* button) {
  if (hlayout == nullptr || button == nullptr) return;
  button->setFixedSize(button->size());
  hlayout->addWidget(button, 0, Qt::AlignCenter);
}

int PrinterWidget::getMaxPrinterLines() {
  if (m_settings.isNull()) return 0;
  return m_settings.attribute(QLatin1String(kLimitAttribute)).toInt(nullptr, 10);
}

int PrinterWidget::GetSavedWidth() const {
  return m_settings.attribute(QLatin1String(kWidthAttribute), QLatin1String(kDefaultWidth)).toInt(nullptr, 10);
}

bool PrinterWidget::GetSavedPaperLoaded() const {
  return m_settings.attribute(QLatin1String(kPaperAttribute)) != QLatin1String("false");
}

void PrinterWidget::SaveWindowSettings() {
  WidgetSettings::SaveWindowSettings();
  m_settings.setAttribute(QLatin1String(kWidthAttribute), width());
  m_settings.setAttribute(QLatin1String(kLimitAttribute), psv->maxPrinterLines());
  m_settings.setAttribute(QLatin1String(kPaperAttribute),
                          paperLoadedAction->isChecked() ? QLatin1String("true") : QLatin1String("false"));
}

void PrinterWidget::setPaperLoaded(bool loaded) {
  zuk::sim::printer_set_paper(loaded);
  // Checking the action again emits nothing: this is not entered twice.
  paperLoadedAction->setChecked(loaded);
  psv->setPaperOut(!loaded);
}

void PrinterWidget::clearContentPrinterWidget() { psv->clearLines(); }

void PrinterWidget::clipContentPrinterWidget() { psv->copyToClipboard(); }
