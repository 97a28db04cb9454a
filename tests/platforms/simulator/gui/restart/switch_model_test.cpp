/*
 * These tests drive the model switch and the state reset through their real dialogs, up to the
 * point where the simulator would execute itself again. Answers are queued before the blocking
 * call and picked up as each dialog opens. A replaced exec function prints what would run and
 * exits with 7, so cases that restart or fail run in a child process through EXPECT_EXIT. The
 * parent then checks the files the child left behind.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <QComboBox>
#include <QDomDocument>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platforms/simulator/gui/sim_restart.h"
#include "platforms/simulator/gui/sim_startup.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/switch_model_handler.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/window_construction.h"
#include "tests/platforms/simulator/gui/windows/modal_answer.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "utils/common/container_of.h"

namespace {

namespace fs = std::filesystem;

// This text and the next differ only in their last words, which tell whether the switch or the
// reset asked.
const char kModelQuestion[] =
    "Terminal configuration will be reset to initial state.\nThis also includes clean-up of all cached HTTP "
    "pages,\noffline posts and log entries.\nPlease, confirm model change.";
const char kResetQuestion[] =
    "Terminal configuration will be reset to initial state.\nThis also includes clean-up of all cached HTTP "
    "pages,\noffline posts and log entries.\nPlease, confirm state reset.";

// In place of execv: reports what would run and how many descriptors from 3
// up the new program would find, then ends the test's child.
int reporting_exec(const char* path, char* const argv[]) {
  int open_fds = 0;
  // The listing opens a descriptor of its own, which is left out of the count.
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds))
      if (entry->d_name[0] != '.' && std::atoi(entry->d_name) > 2 && std::atoi(entry->d_name) != ::dirfd(fds))
        ++open_fds;
    ::closedir(fds);
  }
  int argc = 0;
  while (argv[argc] != nullptr) ++argc;
  char cwd[512] = {};
  std::fprintf(stderr, "exec %s [%s] argc %d fds %d cwd %s\n", path, argv[0], argc, open_fds,
               ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");
  // _exit does not flush stdio buffers, so the report is flushed first.
  std::fflush(stderr);
  ::_exit(7);
}

// Behaves as execv does on failure: it returns, with -1 and errno set. A successful execv never
// returns.
int failing_exec(const char*, char* const[]) {
  errno = ENOENT;
  return -1;
}

// Gives each test three models to offer, a settings file that names 8550, and a clean list naming
// "cache" and "posts", whose presence or absence later shows whether the cleaning ran.
class SwitchModel : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // These globals are created only while null and are not freed in TearDown, so later tests
    // reuse them.
    if (silver == nullptr) silver = new QPalette(QColor(157, 172, 175));
    if (box_bg == nullptr) box_bg = new QColor(200, 220, 195);
    start(8550);
    for (const char* model : {"8550", "5100", "6780"}) add_model(model);
    fs::create_directories("common");
    fs::create_directories("cache");
    std::ofstream("cache/page.bin") << "x";
    std::ofstream("posts") << "x";
    std::ofstream("common/killlist.xml")
        << R"(<killlist><direntry value="cache"/><direntry value="posts"/></killlist>)";
    // The settings as a run writes them.
    psettings = new TerminalSettings("common/cv.xml");
    // A QDomElement is a handle to a shared node, so setting the attribute on the returned element
    // changes the settings document itself.
    psettings->GetSimModelSettings().setAttribute(QStringLiteral("value"), QStringLiteral("8550"));
    delete psettings;
    psettings = new TerminalSettings("common/cv.xml");
    // The setter returns the function it replaces, which TearDown puts back.
    previous_exec_ = sim_set_restart_exec(reporting_exec);
  }

  void TearDown() override {
    sim_set_restart_exec(previous_exec_);
    delete psettings;
    psettings = nullptr;
    WindowTest::TearDown();
  }

  // Adding at the tail keeps the order of the calls, which the dialog's list is expected to show.
  // Each node is a separate heap object, linked into the global list through its joint member.
  static void add_model(const char* model) {
    auto* node = new sim_models;
    node->model = model;
    list_add_tail(&node->joint, &etl.sim_models_lh);
  }

  // A file that cannot be opened reads as an empty string.
  static std::string read(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Picks the model in the dialog once shown and presses its "ok".
  static void choose(const char* model) {
    // This only queues the action, so it has to come before switchSim, which blocks while the
    // dialog is open. A choice and an answer can be queued together because each waits for its own
    // dialog type.
    when_modal<SkinnedDialog>([model](SkinnedDialog* dialog) {
      auto* list = dialog->findChild<QComboBox*>();
      list->setCurrentIndex(list->findText(QString::fromLatin1(model)));
      button_labelled(dialog, QStringLiteral("ok"))->click();
    });
  }

  static void answer(QMessageBox::StandardButton button, QString* text = nullptr) {
    when_modal<QMessageBox>([button, text](QMessageBox* box) {
      if (text != nullptr) *text = box->text();
      box->button(button)->click();
    });
  }

  // The result is a regular expression for the line reporting_exec prints, hence the escaped
  // brackets. It expects the program's path both as the file and as the sole argument, and no
  // descriptor above 2 left open for the new program.
  static std::string restart_line(const char* extra = "") {
    const std::string path = sim_program_path();
    return "exec " + path + " \\[" + path + "\\] argc 1 fds 0" + extra;
  }

  SimRestartExec previous_exec_ = nullptr;
};

TEST_F(SwitchModel, DialogListsTheModelsInFileOrder) {
  SwitchModelHandler handler;
  QStringList items;
  when_modal<SkinnedDialog>([&items](SkinnedDialog* dialog) {
    auto* list = dialog->findChild<QComboBox*>();
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(list->pos(), QPoint(18, 10));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Switch simulator model"));
    button_labelled(dialog, QStringLiteral("cancel"))->click();
  });
  handler.switchSim();
  EXPECT_EQ(items, (QStringList{"8550", "5100", "6780"}));
}

TEST_F(SwitchModel, TheListOpensOnTheRunningModel) {
  // The last case falls back to 8550, the first entry of the list.
  const struct {
    int running;
    const char* chosen;
  } cases[] = {{8550, "8550"}, {6780, "6780"}, {5100, "5100"}, {7910, "8550"}};  // 7910: not offered
  for (const auto& c : cases) {
    etl.model = c.running;
    SwitchModelHandler handler;
    QString chosen;
    when_modal<SkinnedDialog>([&chosen](SkinnedDialog* dialog) {
      chosen = dialog->findChild<QComboBox*>()->currentText();
      button_labelled(dialog, QStringLiteral("cancel"))->click();
    });
    handler.switchSim();
    EXPECT_EQ(chosen, QString::fromLatin1(c.chosen)) << c.running;
  }
}

TEST_F(SwitchModel, RunningModelClosesTheDialogWithoutAQuestion) {
  SwitchModelHandler handler;
  bool asked = false;
  QTimer* question = when_modal<QMessageBox>([&asked](QMessageBox* box) {
    asked = true;
    box->button(QMessageBox::No)->click();
  });
  choose("8550");
  handler.switchSim();
  EXPECT_FALSE(asked);
  // If no box appeared, the timer is still waiting and its callback refers to the local variable
  // asked, so it must go before the test returns.
  if (!asked) delete question;
  EXPECT_NE(psettings, nullptr);
}

TEST_F(SwitchModel, NoKeepsTheSettingsAndTheModel) {
  // The whole file is compared, so any rewrite that changes its content is noticed, not just a
  // changed model.
  const std::string before = read("common/cv.xml");
  SwitchModelHandler handler;
  QString question;
  choose("5100");
  answer(QMessageBox::No, &question);
  handler.switchSim();
  EXPECT_EQ(question, QString::fromLatin1(kModelQuestion));
  ASSERT_NE(psettings, nullptr);
  EXPECT_EQ(read("common/cv.xml"), before);
  EXPECT_TRUE(fs::exists("posts"));
}

TEST_F(SwitchModel, NoToTheResetQuestionDoesNothing) {
  SwitchModelHandler handler;
  QString question;
  answer(QMessageBox::No, &question);
  handler.resetSim();
  EXPECT_EQ(question, QString::fromLatin1(kResetQuestion));
  EXPECT_NE(psettings, nullptr);
  EXPECT_TRUE(fs::exists("posts"));
}

TEST_F(SwitchModel, YesWritesTheModelCleansAndRestarts) {
  SwitchModelHandler handler;
  EXPECT_EXIT(
      {
        choose("5100");
        answer(QMessageBox::Yes);
        handler.switchSim();
      },
      ::testing::ExitedWithCode(7), restart_line());
  // The child's changes to memory are lost with it, but its changes to files stay. The parent
  // therefore reads the new model from disk, while its own psettings is still the one from SetUp.
  QDomDocument settings;
  ASSERT_TRUE(settings.setContent(QString::fromStdString(read("common/cv.xml"))));
  EXPECT_EQ(settings.documentElement().firstChildElement("model").attribute("value"), "5100");
  EXPECT_FALSE(fs::exists("posts"));
  EXPECT_FALSE(fs::exists("cache"));
}

TEST_F(SwitchModel, ResetRestartsWithTheSameModelFromTheStartDirectory) {
  fs::create_directories("started_here");
  std::snprintf(startdir, sizeof startdir, "%s", fs::absolute("started_here").c_str());
  // With the file gone, finding 8550 in it afterwards proves that the reset wrote the settings
  // again.
  fs::remove("common/cv.xml");
  SwitchModelHandler handler;
  EXPECT_EXIT(
      {
        answer(QMessageBox::Yes);
        handler.resetSim();
      },
      ::testing::ExitedWithCode(7), restart_line(" cwd .*/started_here\n"));
  // startdir is global too, so it is emptied for the tests that follow.
  startdir[0] = '\0';
  EXPECT_NE(read("common/cv.xml").find("8550"), std::string::npos);
  EXPECT_FALSE(fs::exists("posts"));
}

TEST_F(SwitchModel, FailuresEndTheSimulatorWithTheirBox) {
  SwitchModelHandler handler;
  // Called inside each child, so the variable never gets into the parent's environment.
  const auto unattended = [] { ::setenv("ZUK_SIM_UNATTENDED", "1", 1); };
  EXPECT_EXIT(
      {
        unattended();
        sim_set_restart_exec(failing_exec);
        answer(QMessageBox::Yes);
        handler.resetSim();
      },
      ::testing::ExitedWithCode(255),
      "Restart failed due to unknown reason\\.\nStart dir: .*/simgui_[0-9]+\nWork dir: (.|\n)*filename = \"/");
  // The root element is never closed, so the clean list is not well-formed XML and the cleaning
  // has to report a failure. The broken list stays on disk, but the cases below expect to end in
  // the dialog step, before any cleaning.
  EXPECT_EXIT(
      {
        unattended();
        std::ofstream("common/killlist.xml") << "<killlist>";
        answer(QMessageBox::Yes);
        handler.resetSim();
      },
      ::testing::ExitedWithCode(255),
      "Cleaning files failed\\.\nPlease clean files manualy\nusing 'cvbr -clean' option\\.");
  // With no models the list box is empty, so pressing "ok" yields no choice. The pattern requires
  // the message twice in the output.
  EXPECT_EXIT(
      {
        unattended();
        while (!list_empty(&etl.sim_models_lh)) {
          // Each pass takes the node after the list head and unlinks it before deleting it, so the
          // list never points to freed memory.
          sim_models* model = ZUK_CONTAINER_OF(etl.sim_models_lh.next, sim_models, joint);
          list_del(&model->joint);
          delete model;
        }
        when_modal<SkinnedDialog>(
            [](SkinnedDialog* dialog) { button_labelled(dialog, QStringLiteral("ok"))->click(); });
        handler.switchSim();
      },
      ::testing::ExitedWithCode(255),
      "SwitchModelHandler: Zero answer from list box!!!!(.|\n)*SwitchModelHandler: Zero answer from list box");
  EXPECT_EXIT(
      {
        unattended();
        for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
          // Renaming the function hides the button from a search by that name and leaves the links
          // intact for the walk. No dialog answer is queued, since the switch is expected to fail
          // before one opens.
          term_button* button = ZUK_CONTAINER_OF(p, term_button, joint);
          if (button->function == "SwitchModelOk") button->function = "Other";
        }
        handler.switchSim();
      },
      ::testing::ExitedWithCode(255), "Missing one of the sdbuttons in Mag Switch Simulator Model\\.");
}

// The box of a failed execution, whose end the trace of an unattended run
// cuts off.
TEST(RestartReport, NamesWhatRanAndWhyItFailed) {
  // A writable array, because argv holds pointers to non-const char.
  char path[] = "/opt/zuk/zuksim";
  char* const argv[] = {path, nullptr};
  // The report also lists the null pointer that ends argv, as an empty argv[1]. The last argument
  // is the errno value, and 2 is ENOENT, whose system text closes the report.
  EXPECT_EQ(sim_restart_failure(QStringLiteral("Start dir: /a\nWork dir: /a\nCur dir:   /b\n"), path, argv, 2),
            QStringLiteral("Restart failed due to unknown reason.\nStart dir: /a\nWork dir: /a\nCur dir:   /b\n"
                           "filename = \"/opt/zuk/zuksim\"\nargv[0] = \"/opt/zuk/zuksim\"\nargv[1] = \"\"\n"
                           "execv errno = 2: No such file or directory\n"));
}

}  // namespace
