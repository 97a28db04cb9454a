/*
 * Chooses the terminal model from the settings and builds the windows for it. set_terminal_model
 * puts the model number into etl, and init_qt later uses it to decide whether there is a printer
 * window. The layout lists must be filled before init_qt runs, since keys and function buttons are
 * made from them. The terminal window comes first as parent of the rest, and the function buttons
 * come after the printer window because some of them belong to it.
 */
#include "platforms/simulator/gui/window_construction.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <string_view>

#include "platforms/simulator/gui/amg_gui.h"
#include "platforms/simulator/gui/color_tables.h"
#include "platforms/simulator/gui/display_widget.h"
#include "platforms/simulator/gui/emv_handler.h"
#include "platforms/simulator/gui/imager_handler.h"
#include "platforms/simulator/gui/mag_handler.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/risk_mgmt_handler.h"
#include "platforms/simulator/gui/switch_model_handler.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/terminal_keyboard_widget.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"

QPalette* silver = nullptr;
QColor* box_bg = nullptr;
TerminalWidget* pTermWidget = nullptr;
AmgGui* amgGui = nullptr;

namespace {

constexpr char kDefaultModel[] = "8550";
constexpr int kPrinterDots = 384;

// The receivers of the function buttons; they live as long as the process.
struct DeviceHandlers {
  MagHandler* mag;
  EmvHandler* emv;
  ImagerHandler* imager;
  SwitchModelHandler* model;
};

// All null at first; init_qt takes a null mag as the sign that none of the handlers exist yet.
DeviceHandlers device_handlers{};

// Makes the function button of entry for its function, or nothing for a
// function the simulator does not have.
void make_function_button(term_button& entry, const DeviceHandlers& handlers) {
  // Cleared before the button is made, because its constructor connects the dialog toggle to
  // clicked when a trigger is set. With null, only the connections below have an effect.
  entry.trigwidget = nullptr;
  if (!entry.function.has_value()) return;
  const std::string_view function = *entry.function;
  QWidget* parent = pTermWidget;
  const bool printer_button = function == "ClearPrinter" || function == "ClipPrinter";
  if (printer_button) {
    // Without a printer window there is nothing to clear or clip, so the entry gets no button.
    if (printWidget == nullptr) return;
    parent = printWidget;
  }
  // Checked before anything is made, so an unknown name leaves no dead button on the window. A new
  // function needs its name here and its own branch below; with the name alone it would fall to
  // the last else and be connected to clipping.
  const bool known = printer_button || function == "BarcodeScanner" || function == "SwipeCard" ||
                     function == "InsertCard" || function == "SwitchSim" || function == "ResetSim" ||
                     function == "CloseSim" || function == "MinimizeSim";
  if (!known) return;
  auto* button = new TerminalFunctionButton(parent, &entry, false);
  entry.widget = button;
  if (function == "BarcodeScanner")
    QObject::connect(button, &QAbstractButton::clicked, handlers.imager, &ImagerHandler::showDialog);
  else if (function == "SwipeCard")
    QObject::connect(button, &QAbstractButton::clicked, handlers.mag, &MagHandler::swipe);
  else if (function == "InsertCard")
    QObject::connect(button, &QAbstractButton::clicked, handlers.emv, &EmvHandler::insert);
  else if (function == "SwitchSim")
    QObject::connect(button, &QAbstractButton::clicked, handlers.model, &SwitchModelHandler::switchSim);
  else if (function == "ResetSim")
    QObject::connect(button, &QAbstractButton::clicked, handlers.model, &SwitchModelHandler::resetSim);
  else if (function == "CloseSim")
    QObject::connect(button, &QAbstractButton::clicked, pTermWidget, &QWidget::close);
  else if (function == "MinimizeSim")
    QObject::connect(button, &QAbstractButton::clicked, pTermWidget, &QWidget::showMinimized);
  else if (function == "ClearPrinter")
    QObject::connect(button, &QAbstractButton::clicked, printWidget, &PrinterWidget::clearContentPrinterWidget);
  else
    QObject::connect(button, &QAbstractButton::clicked, printWidget, &PrinterWidget::clipContentPrinterWidget);
  // Without a skin the printer window takes its buttons into a panel; with one they are not added
  // to it.
  if (printer_button && etl.skinflag == 0) printWidget->addButtonToPanel(button);
}

}  // namespace

int set_terminal_model() {
  QDomElement model = psettings != nullptr ? psettings->GetSimModelSettings() : QDomElement();
  const QString name = QStringLiteral("value");
  // Only a missing attribute takes the default, giving 8550. A value that is no number, such as
  // "abc", stays in the settings as it is and gives model 0, because toInt returns 0 on failure.
  // Without settings the element is null and writing to it has no effect.
  const QString value = model.hasAttribute(name) ? model.attribute(name) : QString::fromLatin1(kDefaultModel);
  model.setAttribute(name, value);
  etl.model = value.toInt(nullptr, 10);
  return 0;
}

int init_qt() {
  // Built once; they serve every window to the end.
  if (silver == nullptr) silver = new QPalette(QColor(157, 172, 175));
  if (box_bg == nullptr) box_bg = new QColor(200, 220, 195);

  const QScreen* screen = QGuiApplication::primaryScreen();
  // A default QSize is -1 by -1, so that is what sinfo holds when there is no screen.
  const QSize desktop = screen != nullptr ? screen->size() : QSize();
  sinfo = {desktop.width(), desktop.height()};

  // The four handlers are made together, so testing one is enough, and a further call reuses them.
  if (device_handlers.mag == nullptr)
    device_handlers = {new MagHandler, new EmvHandler, new ImagerHandler, new SwitchModelHandler};

  pTermWidget = new TerminalWidget(psettings != nullptr ? psettings->GetTerminalSettings() : QDomElement());
  init_color_tables();
  // The display is given 274 + 20 = 294 as the height to keep below it. The keypad's pointer is
  // not stored, since its Qt parent pTermWidget deletes it.
  displays[0] = new DisplayWidget(pTermWidget, TerminalKeyboardWidget::height + 20, 0);
  new TerminalKeyboardWidget(pTermWidget);

  QObject* application = QCoreApplication::instance();
  risk_mgmt = new RiskManagmentHandler(application);
  amgGui = new AmgGui(application);

  const term_ist* term = model2pterm(etl.model);
  // Set to null first, because the button loop and the show below test it to learn whether this
  // model has a printer.
  printWidget = nullptr;
  if (term != nullptr && term->hasprinter != 0)
    printWidget = new PrinterWidget(pTermWidget, kPrinterDots,
                                    psettings != nullptr ? psettings->GetPrinterSettings() : QDomElement());

  for (list_head* p = etl.sim_button_lh.next; p != &etl.sim_button_lh; p = p->next)
    make_function_button(*ZUK_CONTAINER_OF(p, term_button, joint), device_handlers);

  if (etl.skinflag != 0) {
    // create returns null when Qt cannot supply the style, and the current one then stays.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
  }

  // The printer window is shown first, so that raising and activating the terminal afterwards puts
  // the terminal in front.
  if (printWidget != nullptr) printWidget->show();
  pTermWidget->show();
  pTermWidget->raise();
  pTermWidget->activateWindow();
  return 0;
}
