// Starting the simulator afresh in place of the running process, after a
// model switch or a state reset has written the settings.
#pragma once

#include <QString>
#include <string>

// The program's absolute path, recorded on the first call (at start-up, by
// the model switch's handler): the file may be renamed or removed later.
const std::string& sim_program_path();

// Shuts the browser down, lets go of the window system and of every
// descriptor from 3 up, deletes the clean list's entries, returns to the
// directory the program was started from and executes the program again
// with its path as the one argument. Returns only by ending the process
// (255 after an error box) when the clean-up or the execution fails.
[[noreturn]] void sim_restart();

// The report of an execution that failed with the host's error number:
// where the program was (dirs), what it tried to run, and why not.
QString sim_restart_failure(const QString& dirs, const char* path, char* const argv[], int error);

// Test seam: what executes the program (execv by default; null restores
// it), so that a test's process is not replaced. Returns the previous one.
using SimRestartExec = int (*)(const char* path, char* const argv[]);
SimRestartExec sim_set_restart_exec(SimRestartExec exec);
