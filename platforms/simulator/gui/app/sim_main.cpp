// The simulator: the terminal's windows around the browser.
#include "browser/cvbr/engine/cvbr_main.h"
#include "platforms/simulator/gui/sim_startup.h"

int main(int argc, char** argv) { return sim_startup(argc, argv, {ApplicationMain, CvbrTerminate}); }
