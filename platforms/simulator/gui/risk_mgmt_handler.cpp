/*
 * Asks the user for a risk management verdict in a modal dialog and blocks until it closes. Each
 * button stores its verdict in the handler and ends the dialog, after which askVerdict returns the
 * stored value, not the dialog's result code. The dialog lives only as long as one question.
 */
#include "platforms/simulator/gui/risk_mgmt_handler.h"

#include <QLabel>
#include <QPalette>
#include <memory>

#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/sdbuttons.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr char kRiskMissingButtons[] = "RiskManagementHAndler: No sdbutton in RiskManagment dialog";
// A broken layout ends the simulator as a failure.
constexpr int kRiskLayoutBroken = -1;

}  // namespace

void RiskManagmentHandler::answer(icc_verdict v) {
  verdict = v;
  if (dialog != nullptr) dialog->done(static_cast<int>(v));
}

void RiskManagmentHandler::online() { answer(ICC_ONLINE); }
void RiskManagmentHandler::offline() { answer(ICC_OFFLINE); }
void RiskManagmentHandler::decline() { answer(ICC_DECLINE); }

icc_verdict RiskManagmentHandler::askVerdict(int again) {
  // A question closed without an answer must not take an earlier one.
  verdict = ICC_DECLINE;
  // The local pointer owns the dialog, while the member only lets the button callbacks reach it.
  auto owned = std::make_unique<SkinnedDialog>(pTermWidget, QStringLiteral("Risk managment"));
  dialog = owned.get();
  dialog->setModal(true);
  auto* label = new QLabel(again != 0 ? QStringLiteral("Communication failure.\nRisk management decision:")
                                      : QStringLiteral("Risk management decision:"),
                           dialog);
  label->resize(180, 50);
  label->move(20, 20);
  // Going online is offered on the first question only; after a communication failure just offline
  // and decline remain.
  const bool attached =
      again != 0 ? attach_dialog_buttons(dialog, {{"RISKMGTOffline", [this] { offline(); }},
                                                  {"RISKMGTDecline", [this] { decline(); }}})
                 : attach_dialog_buttons(dialog, {{"RISKMGTOffline", [this] { offline(); }},
                                                  {"RISKMGTDecline", [this] { decline(); }},
                                                  {"RISKMGTOnline", [this] { online(); }}});
  if (!attached) {
    TRACE(SIMUL, "%s", kRiskMissingButtons);
    showError(QString::fromLatin1(kRiskMissingButtons));
    sim_exit(kRiskLayoutBroken);
  }
  if (etl.skinflag != 0) {
    label->move(20, 50);
    set_skin_label_colour(label);
    // A child label does not fill its background by default, so without this the grey would not
    // show.
    label->setAutoFillBackground(true);
  } else {
    label->setPalette(QPalette(*box_bg));
    set_plain_colour(dialog, *box_bg);
  }
  dialog->exec();
  // Cleared before the dialog is destroyed on return, so that a later answer() stores its verdict
  // without touching a freed dialog.
  dialog = nullptr;
  return verdict;
}
