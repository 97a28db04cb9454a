// The logger's life: opened at power-on, after the variable store.
#pragma once

// Opens the user and system logs, installs the entries through which the
// trace, the variable store and the compiler reach them, and makes the
// trace log record its posted lines in the system log. 0 or a negative
// logger code.
int log_init();
