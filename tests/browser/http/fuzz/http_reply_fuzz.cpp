// The reply parser over any bytes, as either request type, with and without
// an element: never reads or points outside the packet, and a failing reply
// leaves the element as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/http/cache_index.h"
#include "browser/http/http_parser.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  // A copy of exactly the input's size, so that any overread is caught.
  std::vector<uint8_t> packet(data, data + size);
  for (int type : {request_get, request_post}) {
    for (bool with_elem : {true, false}) {
      cache_elem elem;
      std::strcpy(elem.etag, "old");
      elem.expires = 7;
      const cache_desc_bytes before = cache_desc_encode(elem);
      uint8_t* content = nullptr;
      uint32_t len = 0;
      const int rc = http_parse(type, with_elem ? &elem : nullptr, packet.data(), static_cast<uint32_t>(size), &content, &len);
      if (rc == 0 && (content < packet.data() || content + len > packet.data() + size)) std::abort();
      if (rc != 0 && len != 0) std::abort();
      if (rc < 0 && content != nullptr) std::abort();
      if (rc < 0 && cache_desc_encode(elem) != before) std::abort();
      if (elem.etag[sizeof elem.etag - 1] != 0) std::abort();
    }
  }
  uint8_t* body = nullptr;
  if (http_parser_pure_post_get(packet, &body) == 0 && (body < packet.data() || body > packet.data() + size)) std::abort();
  return 0;
}
