// The glue calls that reach the windows, and their headless answers.
#include "platforms/simulator/gui/glue/sim_windows.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "utils/common/module_state.h"

namespace {

// The base class serves as the headless side, so a derived class need override only the calls it
// handles itself.
SimWindows headless;
// Not owned: nothing here deletes it, so whoever installed windows must uninstall them before
// destroying them.
SimWindows* installed_windows = nullptr;

int no_browser() { return 0; }

template <typename E>
struct BeepName {
  E value;
  const char* text;
};

// Rows are taken by the enumerator's value.
constexpr std::array<BeepName<beep_freq>, 3> freqToStrs{{
    {BEEP_LOW, "low"},
    {BEEP_MEDIUM, "mid"},
    {BEEP_HIGH, "high"},
}};
constexpr std::array<BeepName<beep_len>, 3> lenToStrs{{
    {BEEP_CLICK, "click"},
    {BEEP_SHORT, "short"},
    {BEEP_LONG, "long"},
}};

// Drops the pointer only; the windows object is left to its owner.
const zuk::StateReset reset_windows{"sim_windows", [] { installed_windows = nullptr; }};

}  // namespace

zuk::Entry<int()> sim_browser_terminate{"sim_browser_terminate", no_browser};

// The leading :: reaches the system call; without it the name would find this member, which would
// call itself without end.
int SimWindows::select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout) {
  return ::select(n, readfds, writefds, exceptfds, timeout);
}

void SimWindows::update_window(int) {}

void SimWindows::print_line(unsigned char*) {}

void SimWindows::init_dark_color_table(int) {}

void SimWindows::ink_point(int, int, const sim_ink_box&) {}

void SimWindows::ink_line(int, int, int, int, const sim_ink_box&) {}

// The error_code overload reports a failed lookup as false instead of throwing, so it also ends in
// 0.
std::int8_t SimWindows::beep(const char* file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) ? 1 : 0;
}

// Without the windows nobody can answer; declining is the safe verdict.
icc_verdict SimWindows::risk_mgmt_ask(int) { return ICC_DECLINE; }

void SimWindows::close_all() {}

// Looked up again on each glue call, so an installation takes effect with the next call.
SimWindows& sim_windows() { return installed_windows != nullptr ? *installed_windows : headless; }

SimWindows* sim_set_windows(SimWindows* windows) {
  SimWindows* previous = installed_windows;
  installed_windows = windows;
  return previous;
}

int sim_select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout) {
  return sim_windows().select(n, readfds, writefds, exceptfds, timeout);
}

// Events are processed for every chanId: update_window(5) copies no display but still runs the
// pending events.
void update_window(int chanId) {
  if (chanId >= 0 && chanId < 2) sim_windows().update_window(chanId);
  sim_process_events();
}

void sim_ink_point(int x, int y, const sim_ink_box& box) { sim_windows().ink_point(x, y, box); }

void sim_ink_line(int x0, int y0, int x1, int y1, const sim_ink_box& box) { sim_windows().ink_line(x0, y0, x1, y1, box); }

void init_dark_color_table(int strength) { sim_windows().init_dark_color_table(strength); }

void print_line(unsigned char* line) {
  if (line != nullptr) sim_windows().print_line(line);
}

// As std::size_t a negative value becomes huge, so the upper bound alone rejects it. Rows 2 and 1
// give "common/sound/high-short.wav", 27 characters, and no pair gives a longer name.
std::int8_t sim_beep(beep_freq freq, beep_len len) {
  const auto f = static_cast<std::size_t>(freq);
  const auto l = static_cast<std::size_t>(len);
  if (f >= freqToStrs.size() || l >= lenToStrs.size()) return 0;
  char file[48];
  std::snprintf(file, sizeof file, "common/sound/%s-%s.wav", freqToStrs[f].text, lenToStrs[l].text);
  return sim_windows().beep(file);
}

icc_verdict icc_risk_mgmt_ask(int again) { return sim_windows().risk_mgmt_ask(again); }

void sim_exit(int code) {
  // The browser closes its files before the windows and the process go.
  sim_browser_terminate();
  // std::exit() does not unwind the stack, so the windows cannot rely on the callers' local
  // objects being destroyed.
  sim_windows().close_all();
  std::exit(code);
}
