// The simulator: the terminal's windows around the browser.
#include "browser/cvbr/engine/cvbr_main.h"
#include "platforms/simulator/gui/sim_startup.h"

namespace {

SimBrowserEnd run_browser() {
  ApplicationMain();
  const CvbrPowerOnFailure failed = CvbrPowerOnFailed();
  return {failed.code, failed.reason};
}

}  // namespace

int main(int argc, char** argv) { return sim_startup(argc, argv, {run_browser, CvbrTerminate}); }
