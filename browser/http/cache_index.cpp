/*
 * Turns cache elements into the fixed 224-byte descriptors of the index image and back. Encoding
 * begins with a zeroed array and puts each value at its own offset, so gaps and the tails of short
 * texts are zero. Parsing is all or nothing: it empties the slot table, checks the image's size
 * and version, then rebuilds the occupied slots, and one bad descriptor leaves the table empty.
 * Run-time state such as the open file, the screen table and the loading flags is not stored and
 * comes back at its defaults.
 */
#include "browser/http/cache_index.h"

#include <cstring>
#include <new>
#include <string_view>

#include "utils/common/byte_order.h"

namespace {

// Field offsets of a descriptor.
constexpr std::size_t kService = 0;
constexpr std::size_t kExpires = 8;
constexpr std::size_t kLastModified = 12;
constexpr std::size_t kSize = 16;
constexpr std::size_t kCacheId = 20;
constexpr std::size_t kContentType = 24;
constexpr std::size_t kFlags = 28;
constexpr std::size_t kEtag = 29;
constexpr std::size_t kUri = 62;
constexpr std::size_t kHash = 191;
static_assert(kUri + CACHE_URI_SIZE == kHash);
// The one byte left after the hash stays zero: 191 + 32 + 1 = 224.
static_assert(kHash + CACHE_HASH_SIZE + 1 == CACHE_DESC_SIZE);
static_assert(kEtag + CACHE_ETAG_SIZE == kUri);

constexpr uint8_t kPermanent = 1;
constexpr uint8_t kCacheable = 2;

// Writes no terminator itself: it stops at room - 1 bytes and relies on `d` being zeroed. A URI of
// 200 characters is stored as its first 128.
void put_text(cache_desc_bytes& d, std::size_t at, std::size_t room, std::string_view text) {
  const std::size_t n = text.size() < room - 1 ? text.size() : room - 1;
  std::memcpy(d.data() + at, text.data(), n);
}

// The text of a field, or nothing when it is not terminated inside it.
bool get_text(std::span<const uint8_t> d, std::size_t at, std::size_t room, char* out) {
  const void* end = std::memchr(d.data() + at, 0, room);
  if (end == nullptr) return false;
  // Copies the whole field, so `out` must hold `room` bytes.
  std::memcpy(out, d.data() + at, room);
  return true;
}

}  // namespace

cache_desc_bytes cache_desc_encode(const cache_elem& elem) {
  cache_desc_bytes d{};
  put_text(d, kService, CACHE_SERVICE_ID_SIZE, {elem.service_id, strnlen(elem.service_id, CACHE_SERVICE_ID_SIZE)});
  zuk::le::write32(d, kExpires, elem.expires);
  zuk::le::write32(d, kLastModified, elem.last_modified);
  zuk::le::write32(d, kSize, elem.el_size);
  zuk::le::write16(d, kCacheId, elem.cache_id);
  zuk::le::write32(d, kContentType, static_cast<uint32_t>(elem.content_type));
  d[kFlags] = static_cast<uint8_t>((elem.is_permanent ? kPermanent : 0) | (elem.is_cacheable ? kCacheable : 0));
  put_text(d, kEtag, CACHE_ETAG_SIZE, {elem.etag, strnlen(elem.etag, CACHE_ETAG_SIZE)});
  put_text(d, kUri, CACHE_URI_SIZE, elem.uri);
  std::memcpy(d.data() + kHash, elem.hash, CACHE_HASH_SIZE);
  return d;
}

cache_desc_bytes cache_desc_free() {
  // Only the id differs from zero; 255 lies above the highest slot, 191, so it cannot be taken for
  // one.
  cache_desc_bytes d{};
  zuk::le::write16(d, kCacheId, CACHE_FREE_ID);
  return d;
}

void cache_header_encode(std::span<uint8_t, CACHE_HEADER_SIZE> header) {
  std::memset(header.data(), 0, header.size());
  zuk::le::write16(header, 0, CACHE_INDEX_VERSION);
}

int cache_index_parse(std::span<const uint8_t> bytes, cache_slots& slots) {
  for (auto& slot : slots) slot.reset();
  // With the exact size known, no descriptor's subspan below can leave the image.
  if (bytes.size() != CACHE_INDEX_SIZE) return HTTP_ERR_CACHE_FATAL;
  // Version 1 would read the first descriptor for every slot: refused like
  // any other unknown version.
  if (zuk::le::read16(bytes, 0) != CACHE_INDEX_VERSION) return HTTP_ERR_CACHE_VERSION;
  int rc = 0;
  try {
    for (std::size_t n = 0; n < CACHE_SLOTS && rc == 0; ++n) {
      const auto d = bytes.subspan(cache_desc_offset(n), CACHE_DESC_SIZE);
      const uint16_t id = zuk::le::read16(d, kCacheId);
      if (id == CACHE_FREE_ID) continue;
      auto elem = std::make_unique<cache_elem>();
      char uri[CACHE_URI_SIZE];
      // The id must equal the descriptor's place, which also keeps it below 192 for the uint8_t
      // cast and the slot index.
      if (id != n || !get_text(d, kService, CACHE_SERVICE_ID_SIZE, elem->service_id) ||
          !get_text(d, kEtag, CACHE_ETAG_SIZE, elem->etag) || !get_text(d, kUri, CACHE_URI_SIZE, uri)) {
        rc = HTTP_ERR_CACHE_FATAL;
        break;
      }
      elem->expires = zuk::le::read32(d, kExpires);
      elem->last_modified = zuk::le::read32(d, kLastModified);
      elem->el_size = zuk::le::read32(d, kSize);
      elem->cache_id = static_cast<uint8_t>(id);
      elem->content_type = static_cast<int32_t>(zuk::le::read32(d, kContentType));
      elem->is_permanent = (d[kFlags] & kPermanent) != 0;
      elem->is_cacheable = (d[kFlags] & kCacheable) != 0;
      std::memcpy(elem->hash, d.data() + kHash, CACHE_HASH_SIZE);
      elem->uri = uri;
      slots[id] = std::move(elem);
    }
  } catch (const std::bad_alloc&) {
    rc = HTTP_ERR_MEMORY;
  }
  if (rc != 0) {
    for (auto& slot : slots) slot.reset();
  }
  return rc;
}
