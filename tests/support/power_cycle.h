// Power-cycles the simulated terminal inside a test: every module's RAM state
// is forgotten and every installed entry is back to its fallback, while the
// simulated disk keeps its files. What a module installs or loads at power-on
// (the store's VarlibInit, the trace sinks...) is then the test's to redo.
#pragma once

namespace zuk_test {

void power_cycle();

}  // namespace zuk_test
