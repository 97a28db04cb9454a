// The debug buffers the browser registers for the kernel's command trace:
// the kernel's data name them by handle, never by address.
#include <algorithm>
#include <array>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "utils/common/module_state.h"

namespace {

// A place is taken as long as its handle is not 0. The memory behind buffer stays the caller's:
// the table keeps just the pointer, so the buffer must live until it is unregistered.
struct Registered {
  std::uint8_t* buffer = nullptr;
  std::uint16_t size = 0;
  std::uint32_t handle = 0;  // 0: free place
};

struct DebugBuffers {
  std::array<Registered, 4> places{};
  // Kept apart from the places so that a freed handle is not handed out again at once: after 1 is
  // registered and released, the next is 2.
  std::uint32_t last_handle = 0;
};

DebugBuffers& debug_buffers() {
  static DebugBuffers buffers;
  return buffers;
}

Registered* registered_place(std::uint32_t handle) {
  // Free places carry handle 0, so without this test a search for 0 would return one of them as
  // registered.
  if (handle == 0) return nullptr;
  auto& places = debug_buffers().places;
  const auto it = std::find_if(places.begin(), places.end(), [handle](const Registered& r) { return r.handle == handle; });
  return it != places.end() ? &*it : nullptr;
}

const zuk::StateReset reset_debug_buffers{"emv_debug_buffers", [] { debug_buffers() = {}; }};

}  // namespace

std::int16_t amgEmvDebugBufferRegister(std::uint8_t* buffer, std::uint16_t size, std::uint32_t* handle) {
  if (buffer == nullptr || size == 0 || handle == nullptr) return ERR_INVALID_PARAMETER;
  auto& b = debug_buffers();
  const auto free_place =
      std::find_if(b.places.begin(), b.places.end(), [](const Registered& r) { return r.handle == 0; });
  if (free_place == b.places.end()) return ERR_SYS_RESOURCE_PB;
  // Handles are not reused soon, so a stale one names no buffer.
  do {
    // The count wraps from 0xFFFFFFFF to 0, which marks a free place and is skipped, as is a
    // handle still in use. Four places at most are taken, so the loop ends.
    ++b.last_handle;
  } while (b.last_handle == 0 || registered_place(b.last_handle) != nullptr);
  *free_place = {buffer, size, b.last_handle};
  *handle = b.last_handle;
  return 0;
}

std::int16_t amgEmvDebugBufferUnregister(std::uint32_t handle) {
  Registered* place = registered_place(handle);
  if (place == nullptr) return ERR_INVALID_HANDLE;
  // The trace must hear of the release while the place still holds the pointer; clearing the place
  // first would pass it null.
  zuk::sim::emv_trace_buffer_released(place->buffer);
  *place = {};
  return 0;
}

namespace zuk::sim {

// An unknown or released handle gives an empty span, so callers test for empty instead of an error
// code.
std::span<std::uint8_t> emv_debug_buffer(std::uint32_t handle) {
  const Registered* place = registered_place(handle);
  if (place == nullptr) return {};
  return {place->buffer, place->size};
}

}  // namespace zuk::sim
