// The glue calls that reach one window each.
#include "platforms/simulator/gui/display_widget.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/risk_mgmt_handler.h"
#include "platforms/simulator/gui/sim_glue.h"
#include "platforms/simulator/gui/socket_waiter.h"
#include "platforms/simulator/gui/window_globals.h"

int sim_select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout) {
  const SocketWaiter waiter;
  return waiter.wait(n, readfds, writefds, exceptfds, timeout);
}

void update_window(int chanId) {
  if (chanId >= 0 && chanId < 2 && displays[chanId] != nullptr) displays[chanId]->drawCanvas();
  sim_process_events();
}

void print_line(unsigned char* line) {
  if (printWidget != nullptr && line != nullptr) printWidget->printLine(line);
}

icc_verdict icc_risk_mgmt_ask(int again) {
  // Without the windows nobody can answer; declining is the safe verdict.
  if (risk_mgmt == nullptr) return ICC_DECLINE;
  return risk_mgmt->askVerdict(again);
}
