// Inter-application messages.
#include "platforms/simulator/simulation/amg.h"

namespace {

bool message_queued = false;

}  // namespace

std::int16_t amgCheckQueue(std::uint32_t /*handle*/) { return message_queued ? 0 : 2; }

namespace sim::test_hooks {

void amg_set_message_queued(bool queued) { message_queued = queued; }

}  // namespace sim::test_hooks
