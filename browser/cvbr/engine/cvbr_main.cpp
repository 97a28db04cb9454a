#include "browser/cvbr/engine/cvbr_main.h"

#include "platforms/simulator/gui/glue/sim_glue.h"

// Until the browser runs here, the windows live on while the thread waits;
// the program ends from the windows (sim_exit).
void ApplicationMain() {
  for (;;) sim_sleep(10);
}

int CvbrTerminate() { return 0; }
