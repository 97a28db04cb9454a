// Magnetic stripe reader.
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

bool mag_result_ready = false;

}  // namespace

std::int16_t magResultCheck(std::uint32_t /*handle*/) { return mag_result_ready ? 0 : ERR_UNAVAILABLE; }

namespace zuk::sim::test_hooks {

void mag_set_result_ready(bool ready) { mag_result_ready = ready; }

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_mag_reader{"mag_reader",
                                       [] { zuk::sim::test_hooks::mag_set_result_ready(false); }};

}  // namespace
