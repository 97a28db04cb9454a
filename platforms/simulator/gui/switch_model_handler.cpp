/*
 * Runs the two user actions that discard the terminal's state and restart the simulator: choosing
 * another model and a plain reset. switchSim builds a modal dialog from the model list in etl and
 * blocks in exec; the button handlers run inside that call and reach the dialog and its list
 * through the members, which are null again afterwards. Both actions ask first, then have the
 * settings written, then restart, in that order.
 */
#include "platforms/simulator/gui/switch_model_handler.h"

#include <QComboBox>
#include <QMessageBox>
#include <algorithm>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/sdbuttons.h"
#include "platforms/simulator/gui/sim_restart.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The modal question before the terminal's state is thrown away.
bool confirmed(const QString& text) {
  // Enter takes the default, Yes; Escape or closing the box counts as No.
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  box.move(330, 350);
  return box.exec() == QMessageBox::Yes;
}

// Writes the settings (with the model they now name) before the restart.
void save_settings() {
  // The writing rests on this deletion, so changes to the settings must be made before it. The
  // null pointer lets later code see that they are gone.
  delete psettings;
  psettings = nullptr;
}

// Callers go on as if the fault were excluded, which holds because sim_exit does not return.
[[noreturn]] void give_up(const char* trace, const QString& box) {
  TRACE(SIMUL, "%s", trace);
  showError(box);
  // Reported as a failure: the user asked for something the simulator
  // could not do.
  sim_exit(-1);
}

}  // namespace

SwitchModelHandler::SwitchModelHandler(QObject* parent) : QObject(parent) { sim_program_path(); }

void SwitchModelHandler::switchSim() {
  dialog = new SkinnedDialog(pTermWidget, QStringLiteral("Switch simulator model"));
  dialog->setModal(true);
  list = new QComboBox(dialog);
  list->resize(dialog->width() - 36, 20);
  // The list is a ring through its head, so the walk ends on coming back to the head; an empty
  // list adds no items.
  for (list_head* p = etl.sim_models_lh.next; p != &etl.sim_models_lh; p = p->next) {
    const sim_models* model = ZUK_CONTAINER_OF(p, sim_models, joint);
    list->addItem(QString::fromLatin1(model->model.value_or(std::string()).c_str()));
  }
  // The running model comes up chosen, so that OK alone changes nothing.
  list->setCurrentIndex(std::max(0, list->findText(QString::number(etl.model))));
  list->setFocus();

  const bool all = attach_dialog_buttons(dialog, {{"SwitchModelOk", [this] { switchmodel_ok(); }},
                                                  {"SwitchModelCancel", [this] { switchmodel_cancel(); }}});
  if (!all) {
    const char* text = "SwitchModelHandler: Missing one of the sdbuttons in Mag Switch Simulator Model.";
    give_up(text, QString::fromLatin1(text));
  }
  place_dialog_list(dialog, list);
  dialog->exec();
  // Deleting the dialog also deletes the combo box, its child, so both members are cleared
  // together.
  delete dialog;
  dialog = nullptr;
  list = nullptr;
}

void SwitchModelHandler::switchmodel_ok() {
  const QString chosen = list != nullptr ? list->currentText() : QString();
  const QString current = QString::number(etl.model);
  if (chosen.isEmpty())
    give_up("SwitchModelHandler: Zero answer from list box!!!!",
            QStringLiteral("SwitchModelHandler: Zero answer from list box"));
  if (chosen == current) return switchmodel_cancel();
  if (!confirmed(QStringLiteral("Terminal configuration will be reset to initial state.\n"
                                "This also includes clean-up of all cached HTTP pages,\n"
                                "offline posts and log entries.\n"
                                "Please, confirm model change.")))
    return switchmodel_cancel();
  // Has to come before save_settings, which deletes the object that holds this element.
  if (psettings != nullptr) psettings->GetSimModelSettings().setAttribute(QStringLiteral("value"), chosen);
  save_settings();
  // Only ends the dialog's exec loop; the deletion is left to switchSim.
  switchmodel_cancel();
  sim_restart();
}

void SwitchModelHandler::switchmodel_cancel() {
  if (dialog != nullptr) dialog->done(0);
}

void SwitchModelHandler::resetSim() {
  if (!confirmed(QStringLiteral("Terminal configuration will be reset to initial state.\n"
                                "This also includes clean-up of all cached HTTP pages,\n"
                                "offline posts and log entries.\n"
                                "Please, confirm state reset.")))
    return;
  save_settings();
  sim_restart();
}
