// Capability queries on the running terminal.
#pragma once

// 1 when the terminal has a printer that was not disabled for this run.
int terminal_has_printer();
// The printer is missing after all: no printing for the rest of the run.
void terminal_printer_disable();
// 1 when the terminal has a touch screen.
int terminal_has_touchscreen();
