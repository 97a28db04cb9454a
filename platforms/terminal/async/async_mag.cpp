// The magnetic-stripe channel and the result buffers of magnetic and
// barcode results.
#include <algorithm>
#include <array>
#include <cstring>

#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/terminal/async/async_channels.h"

namespace {

constexpr std::size_t kAsyncBuffSize = 3751;
constexpr std::size_t kTrackBuffSize = 129;
constexpr std::size_t kTrackMax = 128;

// Shared by magnetic and barcode results, which only point into it: the next get of either kind
// overwrites the text of the last one.
std::array<char, kAsyncBuffSize> g_async_buff{};

int mag_ensure_open(async_per_obj* self) {
  if (async_glob().mag.opened) return 0;
  return mag_open(self);
}

// The reader names a track by its bit.
int track_index(std::uint32_t iso_track_number) {
  switch (iso_track_number) {
    case 1: return ASYNC_ISO_TRACK_1;
    case 2: return ASYNC_ISO_TRACK_2;
    case 4: return ASYNC_ISO_TRACK_3;
    default: return -1;
  }
}

}  // namespace

// The caller sets the type first. Track i starts at 129 * i, so index 2 begins at byte 258; other
// types only get the buffer cleared.
void async_assign_buffs(async_res* res) {
  g_async_buff.fill(0);
  if (res->type == ASYNC_RES_MAGCARD) {
    for (int i = 0; i < ASYNC_MAX_MAG_TRACKS; ++i) {
      res->data.mag_tracks[i].track_id = static_cast<async_mag_track>(i);
      res->data.mag_tracks[i].track = g_async_buff.data() + kTrackBuffSize * static_cast<std::size_t>(i);
    }
  } else if (res->type == ASYNC_RES_IMG) {
    res->data.bin.bin = reinterpret_cast<std::uint8_t*>(g_async_buff.data());
    res->data.bin.len = static_cast<std::uint16_t>(kAsyncBuffSize);
  }
}

int mag_open(async_per_obj*) {
  auto& m = async_glob().mag;
  if (m.opened) return 0;
  if (magOpen("DEFAULT", &m.handle) != 0) return ASYNC_ERR_OPEN;
  m.opened = true;
  return 0;
}

void mag_close(async_per_obj*) {
  auto& m = async_glob().mag;
  if (m.opened) magClose(m.handle);
  m.opened = false;
}

int mag_req(async_per_obj* self) {
  if (const int rc = mag_ensure_open(self); rc != 0) return rc;
  const int rc = magReadReq(async_glob().mag.handle, 0x3fffffff);
  if (rc == 0 || rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc == ERR_BUSY) return ASYNC_REQ_BUSY;
  return ASYNC_ERR;
}

int mag_get(async_per_obj* self, async_res* res) {
  if (const int rc = mag_ensure_open(self); rc != 0) return rc;
  res->type = ASYNC_RES_MAGCARD;
  // Runs before the reader is asked, so even a get that ends as pending wipes the previous result.
  async_assign_buffs(res);
  magTripleResult_t triple{};
  const int rc = magResultGet(async_glob().mag.handle, -1, sizeof triple, &triple);
  if (rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc != 0) return ASYNC_ERR;
  const std::uint32_t count = std::min<std::uint32_t>(triple.numberOfResults, 3);
  for (std::uint32_t i = 0; i < count; ++i) {
    const magMultiResult_t& r = triple.results[i];
    // A track skipped here reads as an empty string, since the buffer was zeroed.
    if (r.isoStatus != 0) continue;
    const int t = track_index(r.isoTrackNumber);
    if (t < 0) continue;
    // Cut to 128, so the terminator lands at the latest on index 128, the last of the track's 129
    // bytes, and cannot reach the next track.
    const std::size_t len = std::min<std::size_t>(r.isoLength, kTrackMax);
    char* dst = res->data.mag_tracks[t].track;
    std::memcpy(dst, r.isoTrack, len);
    dst[len] = '\0';
    // A track of blanks only becomes an empty string, like one that was not read.
    if (std::all_of(dst, dst + len, [](char c) { return c == ' '; })) dst[0] = '\0';
  }
  // Reported even when no track was usable; the caller then finds every text empty.
  return ASYNC_GET_RESULT;
}

// need_req stays as it was when the reader refuses the cancel.
int mag_cancel(async_per_obj* self) {
  if (async_glob().mag.opened && magCancel(async_glob().mag.handle) != 0) return ASYNC_ERR;
  self->need_req = 1;
  return 0;
}

std::uint32_t mag_wait_mask(async_per_obj*) { return 0x10; }
