/*
 * Replaces the running process with a new run of the same program. The restart copies the program
 * path, then takes down the browser, the application object and the open descriptors, cleans
 * files, changes directory and executes; the order matters because later steps use what is still
 * left. When cleaning or execution fails, a fresh application object is made just to show the
 * report, and the process exits.
 */
#include "platforms/simulator/gui/sim_restart.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QObject>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platforms/simulator/gui/dir_clean.h"
#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/gui/sim_startup.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

namespace {

SimRestartExec restart_exec = nullptr;

// Once the old application object is gone, a box needs a new one.
void recreate_application() {
  // QApplication keeps referring to argc and argv after its constructor, so these are static and
  // outlive the call.
  static int argc = 1;
  static std::string arg0 = sim_program_path();
  static char* argv[] = {arg0.data(), nullptr};
  if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
}

[[noreturn]] void fail(const QString& report) {
  recreate_application();
  showError(report);
  sim_exit(-1);
}

QString quoted(const char* text) { return QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(text)); }

}  // namespace

const std::string& sim_program_path() {
  // The path comes from the application object, so the first call must be made while one exists;
  // later calls return the stored copy even after that object is deleted.
  static const std::string path = QCoreApplication::applicationFilePath().toLocal8Bit().toStdString();
  return path;
}

SimRestartExec sim_set_restart_exec(SimRestartExec exec) {
  const SimRestartExec previous = restart_exec;
  restart_exec = exec;
  return previous;
}

void sim_restart() {
  // Unquoted: on this host the arguments reach the program as they are.
  std::string path = sim_program_path();
  char* const argv[] = {path.data(), nullptr};

  sim_browser_terminate();
  delete QCoreApplication::instance();
  // The guard's lock and the simulated files are close-on-exec already;
  // sockets, the window system's connection and the rest are not.
  ::close_range(3, ~0U, 0);

  // The configuration directory is relative to the program's, so the cleaning has to come before
  // the change to startdir below.
  char killlist[64];
  std::snprintf(killlist, sizeof killlist, "%s/%s", confdir, "killlist.xml");
  if (clean_dir(killlist) != 0)
    fail(QObject::tr("Cleaning files failed.\nPlease clean files manualy\nusing 'cvbr -clean' option."));

  const QString work = QDir::currentPath();
  QString report = QStringLiteral("Start dir: %1\n").arg(work) + QStringLiteral("Work dir: %1\n").arg(work);
  if (startdir[0] != '\0' && ::chdir(startdir) != 0) TRACE(SIMUL, "Cannot return to %s", startdir);
  report += QStringLiteral("Cur dir:   %1\n").arg(QDir::currentPath());

  SimRestartExec exec = restart_exec;
  if (exec == nullptr) exec = ::execv;
  // A successful execv never returns, so reaching the next line means failure, with the cause
  // still in errno.
  exec(path.c_str(), argv);
  fail(sim_restart_failure(report, path.c_str(), argv, errno));
}

QString sim_restart_failure(const QString& dirs, const char* path, char* const argv[], int error) {
  QString report = QStringLiteral("Restart failed due to unknown reason.\n") + dirs;
  report += QStringLiteral("filename = %1\n").arg(quoted(path));
  // Two entries are read whatever they hold, so argv needs at least two; the terminating null is
  // reported as argv[1] = "".
  for (int i = 0; i < 2; ++i)
    report += QStringLiteral("argv[%1] = %2\n").arg(i).arg(quoted(argv[i] != nullptr ? argv[i] : ""));
  report += QStringLiteral("execv errno = %1: %2\n").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
  return report;
}
