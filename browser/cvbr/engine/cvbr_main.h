// The browser's application entry and its shut-down.
#pragma once

// Runs the browser for the whole life of the program; all window activity
// happens inside it, through the simulation's waits.
void ApplicationMain();

// Shuts the browser down when it runs; safe to call when it never started or
// has already stopped. Returns 0.
int CvbrTerminate();
