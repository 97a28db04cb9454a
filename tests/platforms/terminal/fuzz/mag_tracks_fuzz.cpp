// Any bytes as the magnetic reader's answer: every track ends inside its
// buffer and is a terminated text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/async/async_per.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  magTripleResult_t triple{};
  std::memcpy(&triple, data, size < sizeof triple ? size : sizeof triple);
  zuk::sim::test_hooks::mag_set_tracks(&triple);
  async_per_obj* mag = GetAsyncPerObjByMask(ASYNC_MAGCARD);
  async_res res{};
  if (mag->get(mag, &res) == ASYNC_GET_RESULT) {
    for (const mag_track& t : res.data.mag_tracks) {
      if (std::strlen(t.track) > 128) __builtin_trap();
    }
  }
  return 0;
}
