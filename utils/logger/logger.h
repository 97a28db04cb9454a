// The logger's life: opened at power-on, after the variable store.
#pragma once

// Opens the user and system logs and makes the trace log record its posted
// lines in the system log. 0 or a negative logger code.
int log_init();
