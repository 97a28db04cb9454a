// The record format of the stored offline posts ("posts"): each record is a
// fixed header followed by the complete POST request. Headers are written
// and read field by field, little-endian, at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr uint16_t OFFLINE_POST_VERSION = 3;
inline constexpr uint16_t OFFLINE_POST_VERSION_V1 = 1;
inline constexpr std::size_t OFFLINE_POST_HEADER_SIZE = 600;
inline constexpr std::size_t OFFLINE_POST_HEADER_V1_SIZE = 308;

inline constexpr std::size_t OFFLINE_POST_URI_SIZE = 129;
inline constexpr std::size_t OFFLINE_POST_SID_SIZE = 33;
inline constexpr std::size_t OFFLINE_POST_NAME_SIZE = 33;
inline constexpr std::size_t OFFLINE_POST_DESC_SIZE = 257;

// Field offsets, shared by both versions up to `service_id`.
namespace offline_post_at {
inline constexpr std::size_t version = 0;
inline constexpr std::size_t size = 4;
inline constexpr std::size_t post_id = 8;
inline constexpr std::size_t time = 12;
inline constexpr std::size_t uri = 16;
inline constexpr std::size_t sender = uri + OFFLINE_POST_URI_SIZE;
inline constexpr std::size_t service_id = sender + OFFLINE_POST_URI_SIZE;
inline constexpr std::size_t service_name = service_id + OFFLINE_POST_SID_SIZE;
inline constexpr std::size_t desc = service_name + OFFLINE_POST_NAME_SIZE;
inline constexpr std::size_t end = desc + OFFLINE_POST_DESC_SIZE;
}  // namespace offline_post_at

static_assert(offline_post_at::sender == 145 && offline_post_at::service_id == 274);
static_assert(offline_post_at::service_name == 307 && offline_post_at::desc == 340);
static_assert(offline_post_at::end + 3 == OFFLINE_POST_HEADER_SIZE);
static_assert(offline_post_at::service_name + 1 == OFFLINE_POST_HEADER_V1_SIZE);

// One record header of either version; texts are always terminated.
struct offline_post_header {
  uint16_t version = OFFLINE_POST_VERSION;
  uint32_t size = 0;  // the whole record: header and request
  uint32_t post_id = 0;
  uint32_t time = 0;
  char uri[OFFLINE_POST_URI_SIZE] = {};
  char sender[OFFLINE_POST_URI_SIZE] = {};
  char service_id[OFFLINE_POST_SID_SIZE] = {};
  char service_name[OFFLINE_POST_NAME_SIZE] = {};  // version 3 only
  char desc[OFFLINE_POST_DESC_SIZE] = {};          // version 3 only
};

// The header length of a record of `version`; 0 for an unknown version.
std::size_t offline_post_header_size(uint16_t version);

// Writes a version-3 header into exactly 600 bytes (padding zeroed).
void offline_post_header_write(const offline_post_header& h, std::span<uint8_t, OFFLINE_POST_HEADER_SIZE> out);

// Reads the header at the start of `in`: nothing when `in` is shorter than
// the header of its version or the version is unknown.
std::optional<offline_post_header> offline_post_header_read(std::span<const uint8_t> in);

// Copies `text` into a field of `N` bytes, cut to fit and terminated.
template <std::size_t N>
void offline_post_copy(char (&field)[N], const char* text) {
  std::size_t n = 0;
  if (text != nullptr)
    for (; n + 1 < N && text[n] != 0; ++n) field[n] = text[n];
  for (; n < N; ++n) field[n] = 0;
}

// Where one record lies in a "posts" image.
struct offline_record_span {
  uint32_t offset = 0;
  offline_post_header header;
};

// Splits a whole "posts" image into its records. 0, or -32430 for a header
// that cannot be read, a size of 0, a size shorter than its header or one
// that runs past the end (`out` is then empty).
int offline_posts_scan(std::span<const uint8_t> image, std::vector<offline_record_span>& out);

// A "posts" image with every version-1 record rewritten as version 3
// (service name "unknown", no description); nothing when `image` is
// corrupted. `changed` tells whether any record was version 1.
std::optional<std::vector<uint8_t>> offline_posts_upgrade(std::span<const uint8_t> image, bool& changed);
