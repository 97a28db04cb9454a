// The simulator's start-up: one running copy, the program's directory as
// the working directory, the optional clean-up, the settings, the simulated
// terminal and its windows, then the browser for the whole run.
#pragma once

#include <string>
#include <string_view>

// The command line as given (one argument fewer when the last was
// "-clean"), kept for the restart after a model switch.
extern int main_argc;
extern char** main_argv;
// The working directory the program was started from.
extern char startdir[261];
// The configuration and skin directories, relative to the program's.
extern const char* confdir;
extern const char* skindir;

inline constexpr char kSimVersion[] = "3.1.5.0";

// How the browser's run ended: a start that failed gives its code (not 0)
// and the reason, the code of what failed under it (0 for none); a page that
// could not be compiled is named, with the compiler's error line, and
// `own_page` when the browser cannot start without it (so that removing it
// is no remedy).
struct SimBrowserEnd {
  int code = 0;
  int reason = 0;
  std::string page;
  std::string detail;
  bool own_page = false;
};

// The browser the simulator runs.
struct SimBrowser {
  SimBrowserEnd (*run)();  // returns when the browser has ended
  int (*terminate)();      // shuts the browser down; safe to call at any time
};

// The program: 0 after a normal run, 1 when an initialisation step or the
// browser's start fails (an error box says which), -1 when another copy
// runs or "-clean" fails.
int sim_startup(int argc, char** argv, SimBrowser browser);

// Traces the internal-build disclaimer unless the program's version is a
// release's.
void showDisclaimer();

// The same for a given version text: a release has four decimal fields, the
// last 0.
void showDisclaimerFor(std::string_view version);
