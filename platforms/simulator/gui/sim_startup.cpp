#include "platforms/simulator/gui/sim_startup.h"

#include <unistd.h>

#include <QApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/gui/config_paths.h"
#include "platforms/simulator/gui/dir_clean.h"
#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/gui/key_press_time.h"
#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/gui/mag_config.h"
#include "platforms/simulator/gui/qt_glue.h"
#include "platforms/simulator/gui/single_instance.h"
#include "platforms/simulator/gui/term_config.h"
#include "platforms/simulator/gui/term_layout.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

int main_argc = 0;
char** main_argv = nullptr;
char startdir[261] = {};
const char* confdir = zuk::sim::kConfDir;
const char* skindir = zuk::sim::kSkinDir;

namespace {

constexpr char kGuardId[] = "zuk started at";
constexpr std::size_t kMaxProgramDir = 260;
constexpr int kInitFailed = 1;
constexpr int kRefused = -1;

// Both live as long as the process: the windows need the application
// object, and the guard holds its lock until the end.
QApplication* application = nullptr;
SingleInstanceGuard* guard = nullptr;

// Makes the program's directory the working directory, remembering the one
// the program was started from.
void enter_program_dir() {
  char dir[kMaxProgramDir + 1] = {};
  const QByteArray path = QCoreApplication::applicationDirPath().toLocal8Bit();
  std::strncpy(dir, path.constData(), kMaxProgramDir);
  if (dir[0] == '\0') return;
  if (::getcwd(startdir, sizeof startdir) == nullptr) startdir[0] = '\0';
  if (::chdir(dir) != 0) TRACE(SIMUL, "Cannot change to the program's directory %s", dir);
}

bool clean_requested(int argc, char** argv) {
  return argc > 1 && argv[argc - 1] != nullptr && std::strcmp(argv[argc - 1], "-clean") == 0;
}

// The initialisation chain: every step reports its own failure.
bool init_chain() {
  if (set_terminal_model() != 0) return false;
  if (init_mag_reader() != 0) return false;
  if (init_icc_reader() != 0) return false;
  if (init_terminal_config() != 0) return false;
  if (check_terminal_model() != 0) return false;
  if (init_amg_config() != 0) return false;
  // Fixes the origin of the platform's tick counter before the display runs.
  static_cast<void>(psyGetTicks());
  if (init_hmi() != 0) return false;
  TRACE(SIMUL, "Init hmi ok");
  if (init_terminal_layout_config() != 0) return false;
  if (init_qt() != 0) return false;
  TRACE(SIMUL, "Init qt ok");
  return true;
}

// One decimal field of a version text: its value, and the rest after it;
// nothing for no digits or an overflow.
bool version_field(std::string_view& text, unsigned& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool release_version(std::string_view text) {
  unsigned value = 0;
  for (int field = 0; field < 3; ++field) {
    if (!version_field(text, value) || text.empty() || text.front() != '.') return false;
    text.remove_prefix(1);
  }
  return version_field(text, value) && text.empty() && value == 0;
}

// Where the program directory keeps an embedded page: "emb://x.tml" is the
// file "emb/x.tml"; any other address is named as it stands.
std::string page_file_of(const std::string& page) {
  constexpr std::string_view kEmbedded = "emb://";
  if (page.starts_with(kEmbedded)) return "emb/" + page.substr(kEmbedded.size());
  return page;
}

// A browser that cannot start shows no page at all: the box is all the user
// gets, with what the trace says too.
void report_failed_start(const SimBrowserEnd& end) {
  QString text = QObject::tr("The browser could not start: %1 (%2)")
                     .arg(QString::fromLocal8Bit(cvbr_strerror(end.code)))
                     .arg(end.code);
  if (end.reason != 0)
    text += QObject::tr("\nReason: %1 (%2)").arg(QString::fromLocal8Bit(cvbr_strerror(end.reason))).arg(end.reason);
  if (!end.page.empty()) {
    text += QObject::tr("\nPage: %1\n%2")
                .arg(QString::fromLocal8Bit(end.page.c_str()), QString::fromLocal8Bit(end.detail.c_str()));
    // A clean start installs the same pages again: only the page can mend
    // it, and the browser's own pages cannot even be removed.
    const QString file = QString::fromLocal8Bit(page_file_of(end.page).c_str());
    if (end.own_page)
      text += QObject::tr("\nCorrect the page (%1 in the program's directory), then start again: the browser "
                          "cannot start without it.")
                  .arg(file);
    else
      text += QObject::tr("\nCorrect the page, or remove it (%1 in the program's directory), then start again.")
                  .arg(file);
  } else {
    text += QObject::tr("\nSee the trace for details; \"-clean\" as the last argument starts a blank terminal.");
  }
  showError(text);
}

}  // namespace

void showDisclaimerFor(std::string_view version) {
  if (release_version(version)) return;
  const std::string dashes(80, '-');
  TRACE(SIMUL, "%s\n%s", "Disclaimer - Corvalink Internal Build", dashes.c_str());
  TRACE(SIMUL, "Please be aware that the version of Corvalink product");
  TRACE(SIMUL, "you are using is an internal build and is not suitable");
  TRACE(SIMUL, "%s\n%s", "for production environments.", dashes.c_str());
}

void showDisclaimer() { showDisclaimerFor(kSimVersion); }

int sim_startup(int argc, char** argv, SimBrowser browser) {
  static int app_argc = argc;
  application = new QApplication(app_argc, argv);
  watch_key_press_times(application);
  guard = new SingleInstanceGuard(kGuardId);
  if (guard->isRunning()) {
    showError(QObject::tr("Other instance of ZUK started from this directory.\n"
                          "Only one instance may be started from same directory."));
    return kRefused;
  }
  sim_glue_install_windows();
  sim_browser_terminate.install(browser.terminate);

  main_argc = argc;
  main_argv = argv;
  enter_program_dir();

  if (clean_requested(argc, argv)) {
    char killlist[64];
    std::snprintf(killlist, sizeof killlist, "%s/%s", confdir, "killlist.xml");
    if (clean_dir(killlist) != 0) {
      showError(QObject::tr("Cleaning files failed.\nPlease clean files manualy (see common/killlist.xml)."));
      return kRefused;
    }
    --main_argc;
  }

  showDisclaimer();

  char settings[64];
  std::snprintf(settings, sizeof settings, "%s/%s", confdir, "cv.xml");
  psettings = new TerminalSettings(settings);

  // A failed step leaves the settings unwritten and the browser untouched.
  if (!init_chain()) return kInitFailed;

  TRACE(SIMUL, "AppMainFunc");
  const SimBrowserEnd end = browser.run();
  if (end.code != 0) report_failed_start(end);

  delete psettings;
  psettings = nullptr;
  browser.terminate();
  return end.code != 0 ? kInitFailed : 0;
}
