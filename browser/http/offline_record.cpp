/*
 * Converts offline posts between their stored bytes and offline_post_header, and walks whole
 * images of them. The scan reads the header at the current offset, checks its size and steps on by
 * it; the upgrade scans first and builds a new image from the spans. One bad record makes the
 * whole image count as corrupted, since only its size tells where the next one starts.
 */
#include "browser/http/offline_record.h"

#include <cstring>
#include <new>

#include "utils/common/byte_order.h"

namespace {

constexpr int32_t kCorrupted = -32430;

// Writes no terminator: the field must already be zeroed, and at most N - 1 bytes are copied so
// that its last byte stays 0.
template <std::size_t N>
void record_put_text(std::span<uint8_t> out, std::size_t at, const char (&text)[N]) {
  const std::size_t n = strnlen(text, N - 1);
  std::memcpy(out.data() + at, text, n);
}

// Stops at N - 1 bytes even when the stored field has no 0, so a 33-byte field gives at most 32
// characters.
template <std::size_t N>
void record_get_text(std::span<const uint8_t> in, std::size_t at, char (&text)[N]) {
  std::size_t n = 0;
  for (; n + 1 < N && in[at + n] != 0; ++n) text[n] = static_cast<char>(in[at + n]);
  text[n] = 0;
}

}  // namespace

std::size_t offline_post_header_size(uint16_t version) {
  if (version == OFFLINE_POST_VERSION) return OFFLINE_POST_HEADER_SIZE;
  if (version == OFFLINE_POST_VERSION_V1) return OFFLINE_POST_HEADER_V1_SIZE;
  return 0;
}

void offline_post_header_write(const offline_post_header& h, std::span<uint8_t, OFFLINE_POST_HEADER_SIZE> out) {
  namespace at = offline_post_at;
  // The zeroes end every text and fill the gaps, bytes 2 to 3 and 597 to 599.
  std::memset(out.data(), 0, out.size());
  // The version written is 3 whatever `h.version` says, which lets the upgrade pass on a header
  // read as version 1.
  zuk::le::write16(out, at::version, OFFLINE_POST_VERSION);
  zuk::le::write32(out, at::size, h.size);
  zuk::le::write32(out, at::post_id, h.post_id);
  zuk::le::write32(out, at::time, h.time);
  record_put_text(out, at::uri, h.uri);
  record_put_text(out, at::sender, h.sender);
  record_put_text(out, at::service_id, h.service_id);
  record_put_text(out, at::service_name, h.service_name);
  record_put_text(out, at::desc, h.desc);
}

std::optional<offline_post_header> offline_post_header_read(std::span<const uint8_t> in) {
  namespace at = offline_post_at;
  if (in.size() < 2) return std::nullopt;
  offline_post_header h;
  h.version = zuk::le::read16(in, at::version);
  const std::size_t need = offline_post_header_size(h.version);
  if (need == 0 || in.size() < need) return std::nullopt;
  h.size = zuk::le::read32(in, at::size);
  h.post_id = zuk::le::read32(in, at::post_id);
  h.time = zuk::le::read32(in, at::time);
  record_get_text(in, at::uri, h.uri);
  record_get_text(in, at::sender, h.sender);
  record_get_text(in, at::service_id, h.service_id);
  // A version-1 header ends one byte into service_name, so both texts stay empty there.
  if (h.version == OFFLINE_POST_VERSION) {
    record_get_text(in, at::service_name, h.service_name);
    record_get_text(in, at::desc, h.desc);
  }
  return h;
}

int offline_posts_scan(std::span<const uint8_t> image, std::vector<offline_record_span>& out) {
  out.clear();
  std::size_t offset = 0;
  try {
    while (offset < image.size()) {
      const auto rest = image.subspan(offset);
      auto h = offline_post_header_read(rest);
      // A size shorter than its own header would make the next record
      // start inside this one, or never move on.
      if (!h || h->size == 0 || h->size < offline_post_header_size(h->version) || h->size > rest.size()) {
        out.clear();
        return kCorrupted;
      }
      // Records of 700 and 650 bytes get offsets 0 and 700, and the loop ends at 1350.
      out.push_back({static_cast<uint32_t>(offset), *h});
      offset += h->size;
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return kCorrupted;
  }
  return 0;
}

std::optional<std::vector<uint8_t>> offline_posts_upgrade(std::span<const uint8_t> image, bool& changed) {
  changed = false;
  std::vector<offline_record_span> records;
  if (offline_posts_scan(image, records) != 0) return std::nullopt;
  std::vector<uint8_t> out;
  try {
    for (const offline_record_span& r : records) {
      const auto record = image.subspan(r.offset, r.header.size);
      if (r.header.version != OFFLINE_POST_VERSION_V1) {
        out.insert(out.end(), record.begin(), record.end());
        continue;
      }
      changed = true;
      const auto request = record.subspan(OFFLINE_POST_HEADER_V1_SIZE);
      offline_post_header h = r.header;
      // A version-1 record of 408 bytes holds a 100-byte request and grows to 700.
      h.size = static_cast<uint32_t>(OFFLINE_POST_HEADER_SIZE + request.size());
      offline_post_copy(h.service_name, "unknown");
      const std::size_t at = out.size();
      out.resize(at + OFFLINE_POST_HEADER_SIZE);
      // The span is taken after the resize, which may move the buffer.
      offline_post_header_write(h, std::span<uint8_t, OFFLINE_POST_HEADER_SIZE>(out.data() + at, OFFLINE_POST_HEADER_SIZE));
      out.insert(out.end(), request.begin(), request.end());
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return out;
}
