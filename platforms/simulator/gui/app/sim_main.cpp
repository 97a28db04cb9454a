// The simulator: the terminal's windows around the browser.
#include "browser/cvbr/engine/cvbr_main.h"
#include "platforms/simulator/gui/sim_startup.h"

#include <utility>

namespace {

SimBrowserEnd run_browser() {
  ApplicationMain();
  // Read after ApplicationMain has returned, so the result covers the whole run; failed is a local
  // copy, so page and detail can be moved out of it.
  CvbrPowerOnFailure failed = CvbrPowerOnFailed();
  return {failed.code, failed.reason, std::move(failed.page), std::move(failed.detail), failed.own_page};
}

}  // namespace

int main(int argc, char** argv) { return sim_startup(argc, argv, {run_browser, CvbrTerminate}); }
