// The simulated terminal manager's own side: the serializers of its replies
// and the pending plug-in request.
#pragma once

#include <array>
#include <cstdint>

#include "platforms/simulator/simulation/api/gma.h"

namespace zuk::sim {

// Serializers of the wire records (little-endian, exact sizes).
std::array<std::uint8_t, GMA_STRUCT_HEADER_SIZE> serialize_gma_header(const gmaStructHeader_t& header);
std::array<std::uint8_t, GEN_PLUGIN_COMM_PG_NAME_SIZE> make_pg_name_reply();
std::array<std::uint8_t, GMA_MSG_START_CONNECT_REPLY_SIZE> make_start_connect_reply();

// The pending plug-in request.
struct GmaState {
  int g_is_request = 0;
  std::uint32_t g_struct_id = 0;

  void reset() { *this = GmaState{}; }
};

GmaState& gma_state();

}  // namespace zuk::sim
