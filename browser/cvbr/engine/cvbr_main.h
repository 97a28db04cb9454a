// The browser's entries: the application entry the simulator's start-up
// calls, power-on, one browsing run, and shut-down.
#pragma once

#include <string>

// Powers the browser on, runs it from its start page (or the inbound message
// of "iomsg_inp.bin") and writes the reply to "iomsg_out.bin".
void ApplicationMain();
// 0 on success (also when the browser must not restart), the chip-reader
// open code when that fails, -1 on any other failure.
int CvbrPowerOn();

// What made the last power-on fail: the engine's code (or the chip reader's)
// and its reason, the callee's code; both 0 when it did not fail. The
// simulator tells the user, as a browser that cannot start has no page.
// An embedded page that cannot be compiled stops the first run before any
// page shows: then `page` names it and `detail` is the compiler's error line;
// `own_page` tells one of the browser's own pages, which it cannot start
// without, from a page of the terminal's owner.
struct CvbrPowerOnFailure {
  int code = 0;
  int reason = 0;
  std::string page;
  std::string detail;
  bool own_page = false;
};
CvbrPowerOnFailure CvbrPowerOnFailed();
// One run from `uri` or from the inbound message in `buff_in`: the size of
// the reply built in `buff_out`, -1 when the run ends on an error, 0 at once
// when the browser is not powered on.
int CvbrRun(const char* uri, char* buff_in, int in_size, char* buff_out, int out_size);
// Shuts the browser down; always 0.
int CvbrTerminate();
// 1 when powered on and "cvbr.run_on_startup" is "yes".
int CvbrRunOnStartup();
