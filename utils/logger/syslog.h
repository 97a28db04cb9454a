// The system log: every posted trace line is also recorded in the logs
// "system_log" and "system_log.err_stack" of the embedded service.
#pragma once

// Records one trace line: `mname` the module's short name, `trc` the line's
// message text. 0, or a negative logger code; -34017 while the logger is not
// initialised (the trace then prints the line instead).
int syslog_rec(unsigned long sev, const char* mname, const char* trc);
// Marks the end of an error's records: the next record first empties
// "system_log.err_stack".
void syslog_end_of_err_stack();
