// The trace log's platform side: the trace file "tracelog" in ST_TRACELOG,
// the terminal's clock, task identity and printer.
#pragma once

// Installs the platform's sinks in the trace log; power-on does this first,
// before anything else traces.
void tracelog_platform_init();
