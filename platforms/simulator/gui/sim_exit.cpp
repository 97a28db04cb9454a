#include <QCoreApplication>

#include <cstdlib>

#include "platforms/simulator/gui/sim_glue.h"

// The browser engine's shut-down; it tolerates a browser that never started.
int CvbrTerminate();

void sim_exit(int code) {
  // The browser closes its files before the windows and the process go.
  CvbrTerminate();
  delete QCoreApplication::instance();
  std::exit(code);
}
