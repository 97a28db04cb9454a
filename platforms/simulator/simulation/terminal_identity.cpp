#include "platforms/simulator/simulation/terminal_identity.h"

#include "utils/common/module_state.h"

namespace zuk::sim {

TerminalIdentity& terminal_identity() {
  static TerminalIdentity identity;
  return identity;
}

namespace {

// Read again from the identity file at the next start-up.
const StateReset reset_terminal_identity{"terminal_identity", [] { terminal_identity().reset(); }};

}  // namespace

}  // namespace zuk::sim
