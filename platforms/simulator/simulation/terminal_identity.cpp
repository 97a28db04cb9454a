#include "platforms/simulator/simulation/terminal_identity.h"

namespace zuk::sim {

TerminalIdentity& terminal_identity() {
  static TerminalIdentity identity;
  return identity;
}

}  // namespace zuk::sim
