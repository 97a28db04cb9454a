// Inter-application messages.
#include "platforms/simulator/simulation/amg_messages.h"

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

bool message_queued = false;

}  // namespace

std::int16_t amgCheckQueue(std::uint32_t /*handle*/) { return message_queued ? 0 : 2; }

namespace zuk::sim::test_hooks {

void amg_set_message_queued(bool queued) { message_queued = queued; }

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_amg_messages{"amg_messages",
                                         [] { zuk::sim::test_hooks::amg_set_message_queued(false); }};

}  // namespace

// No message configuration is read yet: no screen has messages.
int init_amg_config() { return 0; }
