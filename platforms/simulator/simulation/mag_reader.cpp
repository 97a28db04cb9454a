// Magnetic stripe reader.
#include <cstring>

#include "platforms/simulator/simulation/mag_reader.h"

#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

bool mag_result_ready = false;
bool mag_tracks_set = false;
magTripleResult_t mag_tracks{};

}  // namespace

std::int16_t magResultCheck(std::uint32_t /*handle*/) { return mag_result_ready ? 0 : ERR_UNAVAILABLE; }

std::int16_t magOpen(const char* /*channelName*/, std::uint32_t* phandle) {
  if (phandle == nullptr) return ERR_INVALID_HANDLE;
  *phandle = 1;
  return 0;
}

std::int16_t magClose(std::uint32_t /*handle*/) { return 0; }

std::int16_t magReadReq(std::uint32_t /*handle*/, std::uint32_t /*tracks*/) { return RET_RUNNING; }

std::int16_t magResultGet(std::uint32_t /*handle*/, std::int32_t /*event*/, std::uint32_t resultLength,
                          void* result) {
  if (!mag_tracks_set) return RET_RUNNING;
  if (result == nullptr || resultLength < sizeof(magTripleResult_t)) return ERR_INSUFFICIENT_OUT_BUFFER;
  std::memcpy(result, &mag_tracks, sizeof mag_tracks);
  mag_tracks_set = false;
  return 0;
}

std::int16_t magCancel(std::uint32_t /*handle*/) { return 0; }

namespace zuk::sim::test_hooks {

void mag_set_tracks(const magTripleResult_t* tracks) {
  mag_tracks_set = tracks != nullptr;
  if (tracks != nullptr) mag_tracks = *tracks;
}

void mag_set_result_ready(bool ready) { mag_result_ready = ready; }

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_mag_reader{"mag_reader",
                                       [] {
                                         zuk::sim::test_hooks::mag_set_result_ready(false);
                                         zuk::sim::test_hooks::mag_set_tracks(nullptr);
                                       }};

}  // namespace

// No card file is read yet: the reader starts with no cards.
int init_mag_reader() { return 0; }
