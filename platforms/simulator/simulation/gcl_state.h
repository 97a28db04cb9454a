// The communication layer's one recorded connection.
#pragma once

#include <cstdint>
#include <vector>

#include "platforms/simulator/simulation/api/gcl.h"

namespace zuk::sim {

struct GclState {
  gclConfig_t config{};
  std::vector<std::uint8_t> extra;      // config.extraData points here
  std::vector<std::uint8_t> user_data;  // config.userData points here
  bool inited = false;
  std::int16_t state = 0;  // 0 idle, 2 connected
  std::uint16_t error = 0;  // last message the application posted

  void reset() { *this = GclState{}; }
};

GclState& gcl_state();

}  // namespace zuk::sim
