#include "platforms/simulator/simulation/terminal_identity.h"

namespace sim {

TerminalIdentity& terminal_identity() {
  static TerminalIdentity identity;
  return identity;
}

}  // namespace sim
