// Magnetic stripe reader: one channel over the simulated cards, which the
// card dialog swipes into an armed read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/mag_state.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"

namespace zuk::sim {

// Built on the first call, so code in other files gets a constructed state even during static
// initialisation.
MagState& mag_state() {
  static MagState state;
  return state;
}

}  // namespace zuk::sim

namespace {

using zuk::sim::mag_state;

constexpr std::uint32_t kTrackBits = MAG_ISO1 | MAG_ISO2 | MAG_ISO3;
constexpr std::size_t kOneSize = sizeof(magOneResult_t);
constexpr std::size_t kMultiSize = sizeof(magMultiResult_t);
constexpr std::size_t kTripleHead = offsetof(magTripleResult_t, results);
// The smallest buffer for one, two and three tracks, and the smallest that
// takes the multi-track form.
constexpr std::size_t kMultiFormMin = kTripleHead + 2 * kMultiSize;
// Indexed by the number of tracks asked for.
constexpr std::array<std::size_t, 4> kRoomFor{0, kOneSize, kMultiFormMin, sizeof(magTripleResult_t)};
// The answer's form is chosen by buffer length, so a change in the records' size or padding must
// stop the build.
static_assert(kMultiFormMin == 284);

std::int16_t common_checks(std::uint32_t handle) {
  if (handle != MAG_HANDLE) return ERR_INVALID_HANDLE;
  if (!mag_state().open) return ERR_NOT_OPEN;
  return 0;
}

void forget_tracks() { mag_state().tracks = {}; }

// One track's status, length and text at `at` of the caller's buffer; the
// bytes past the length stay as they were.
void put_track(std::span<std::uint8_t> out, std::size_t at, int track) {
  const std::optional<std::string>& text = mag_state().tracks[static_cast<std::size_t>(track)];
  if (!text) {
    zuk::le::write16(out, at, static_cast<std::uint16_t>(MAG_ERR_ISO_TRACK));
    zuk::le::write16(out, at + 2, 0);
    return;
  }
  // Longer text is cut to the maximum and gets no terminator; the reader must go by the length
  // field. The caller has already checked the room.
  const std::size_t length = std::min<std::size_t>(text->size(), MAG_TRACK_LENGTH_MAX);
  zuk::le::write16(out, at, 0);
  zuk::le::write16(out, at + 2, static_cast<std::uint16_t>(length));
  std::memcpy(out.data() + at + 4, text->data(), length);
}

}  // namespace

std::int16_t magOpen(const char* channelName, std::uint32_t* phandle) {
  if (channelName == nullptr || phandle == nullptr) return ERR_INVALID_PARAMETER;
  if (std::string_view(channelName) != "DEFAULT") return ERR_UNKNOWN_CHANNEL;
  auto& s = mag_state();
  if (s.open) return ERR_CONFLICT;
  s.open = true;
  s.pending = false;
  // A swipe left from before the close would otherwise answer every check
  // while nothing can be taken.
  s.swiped = false;
  forget_tracks();
  *phandle = MAG_HANDLE;
  return 0;
}

// Leaves pending and swiped as they are: the calls that use them refuse a closed reader, and
// magOpen clears both.
std::int16_t magClose(std::uint32_t handle) {
  if (const std::int16_t rc = common_checks(handle); rc != 0) return rc;
  forget_tracks();
  mag_state().open = false;
  return 0;
}

std::int16_t magCancel(std::uint32_t handle) {
  if (const std::int16_t rc = common_checks(handle); rc != 0) return rc;
  mag_state().pending = false;
  mag_state().swiped = false;
  forget_tracks();
  return 0;
}

std::int16_t magReadReq(std::uint32_t handle, std::uint32_t tracks) {
  if (const std::int16_t rc = common_checks(handle); rc != 0) return rc;
  auto& s = mag_state();
  // Once a card has been swiped, a new request gets past this line, drops the delivered tracks and
  // waits for another swipe.
  if (s.pending && !s.swiped) return RET_RUNNING;  // the first request's tracks stay
  forget_tracks();
  s.tracks_wanted = tracks;
  s.pending = true;
  s.swiped = false;
  return RET_RUNNING;
}

std::int16_t magResultCheck(std::uint32_t handle) {
  if (const std::int16_t rc = common_checks(handle); rc != 0) return rc;
  const auto& s = mag_state();
  if (s.swiped) return 0;
  return s.pending ? RET_RUNNING : ERR_UNAVAILABLE;
}

// Taking a result does not use up the swipe: the same tracks can be fetched again, or one by one,
// until a new request, a cancel or a reopening clears them.
std::int16_t magResultGet(std::uint32_t handle, std::int32_t tracks, std::uint32_t resultLength, void* result) {
  if (const std::int16_t rc = common_checks(handle); rc != 0) return rc;
  auto& s = mag_state();
  // Forced records come before the checks for an armed read and a swipe, and answer one call. A
  // buffer that is too small leaves them in place for the next try.
  if (s.forced) {
    if (result == nullptr || resultLength < sizeof(magTripleResult_t)) return ERR_INSUFFICIENT_OUT_BUFFER;
    std::memcpy(result, &*s.forced, sizeof(magTripleResult_t));
    s.forced.reset();
    return 0;
  }
  if (!s.pending) return ERR_UNAVAILABLE;
  if (!s.swiped) return RET_RUNNING;
  const auto asked = static_cast<std::uint32_t>(tracks);
  if ((asked & MAG_WANT_MASK) == 0) return ERR_INVALID_PARAMETER;
  const std::uint32_t wanted = asked & kTrackBits;
  // Each track asked for must have been armed. With tracks 1 and 2 armed (0x3), asking for 1 and 3
  // (0x5) leaves 0x4 and fails. An armed track the card lacks passes here and is reported in its
  // own status field.
  if ((wanted & ~s.tracks_wanted) != 0) return MAG_ERR_ISO_TRACK;
  if (wanted == 0) return ERR_INVALID_EVENT;
  if (result == nullptr) return ERR_INVALID_PARAMETER;
  const auto count = static_cast<std::size_t>(std::popcount(wanted));
  if (resultLength < kRoomFor[count]) return ERR_INSUFFICIENT_OUT_BUFFER;

  const std::span<std::uint8_t> out(static_cast<std::uint8_t*>(result), resultLength);
  // Only a one-track request can get here, since two or three tracks needed at least kMultiFormMin
  // above. The buffer length decides the form: one track with 284 bytes or more gets the
  // multi-track form with a count of 1.
  if (resultLength < kMultiFormMin) {
    put_track(out, 0, std::countr_zero(wanted));
    return 0;
  }
  out[0] = static_cast<std::uint8_t>(count);
  // Records are packed without gaps: for tracks 1 and 3 (0x5) the count is 2, and track 3 goes
  // into the second record.
  std::size_t at = kTripleHead;
  for (int track = 0; track < 3; ++track) {
    const std::uint32_t bit = 1U << track;
    if ((wanted & bit) == 0) continue;
    zuk::le::write32(out, at, MAG_HANDLE);
    zuk::le::write32(out, at + 4, bit);
    put_track(out, at + offsetof(magMultiResult_t, isoStatus), track);
    at += kMultiSize;
  }
  return 0;
}

namespace zuk::sim::test_hooks {

void mag_set_tracks(const magTripleResult_t* tracks) {
  if (tracks != nullptr)
    mag_state().forced = *tracks;
  else
    mag_state().forced.reset();
}

// Zero lets no byte through, while a negative count lifts the limit. The room is used up across
// saves, not renewed for each one.
void mag_cut_writes_after(long bytes) {
  if (bytes < 0)
    mag_state().write_room.reset();
  else
    mag_state().write_room = static_cast<std::size_t>(bytes);
}

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_mag_reader{"mag_reader", [] { mag_state().reset(); }};

}  // namespace
