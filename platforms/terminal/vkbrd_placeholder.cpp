/*
 * Offers a keyboard whose run ignores the prompt and returns a fixed text, cut to fit: size 4
 * gives "123".
 */
#include "platforms/terminal/vkbrd_placeholder.h"

#include <algorithm>
#include <cstring>

int VKbrdReady() {
  return 0;
}

int VKbrdRun(const char*, char* out, int size) {
  static constexpr char kText[] = "123456890";
  if (out == nullptr || size <= 0) return 0;
  const std::size_t n = std::min(std::strlen(kText), static_cast<std::size_t>(size) - 1);
  std::memcpy(out, kText, n);
  out[n] = '\0';
  return 0;
}
