#include "browser/http/http_post.h"

#include <cstdlib>

uint8_t* http_post_alloc(int size) {
  if (size < 0) return nullptr;
  auto* raw = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(size) + HTTP_POST_HEADER_ROOM));
  return raw != nullptr ? raw + HTTP_POST_HEADER_ROOM : nullptr;
}

void http_post_free(uint8_t* buf) {
  if (buf != nullptr) std::free(buf - HTTP_POST_HEADER_ROOM);
}

int http_post(uint32_t, const char*, char*, uint8_t*, int, int, const char*, int, const char*) {
  return HTTP_ERR_SEND;
}
