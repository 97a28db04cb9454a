// The "posts" reader over any bytes: the scan never crashes, what it accepts
// tiles the file exactly, each accepted request is looked into as the log
// pages do, and an upgrade of it scans again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "browser/http/http_parser.h"
#include "browser/http/offline_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> image(data, size);
  std::vector<offline_record_span> records;
  if (offline_posts_scan(image, records) != 0) return 0;
  std::size_t end = 0;
  for (const offline_record_span& r : records) {
    if (r.offset != end) std::abort();
    const std::size_t at = offline_post_header_size(r.header.version);
    if (at == 0 || r.header.size < at) std::abort();
    std::vector<uint8_t> request(image.begin() + r.offset + at, image.begin() + r.offset + r.header.size);
    uint8_t* body = nullptr;
    if (http_parser_pure_post_get(request, &body) == 0 && (body < request.data() || body > request.data() + request.size()))
      std::abort();
    end += r.header.size;
  }
  if (end != size) std::abort();
  bool changed = false;
  const auto upgraded = offline_posts_upgrade(image, changed);
  if (!upgraded) std::abort();
  std::vector<offline_record_span> again;
  if (offline_posts_scan(*upgraded, again) != 0 || again.size() != records.size()) std::abort();
  for (const offline_record_span& r : again)
    if (r.header.version != OFFLINE_POST_VERSION) std::abort();
  return 0;
}
