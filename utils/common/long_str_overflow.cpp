#include "utils/common/long_str_overflow.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int long_str_overflow(const char* long_str) {
  if (long_str == nullptr) return 1;
  char* end = nullptr;
  long long value = std::strtoll(long_str, &end, 10);  // saturates beyond 64 bits
  if (*end != '\0') return 1;
  // Read as the terminal's 32-bit conversion reads it: saturated at the
  // limits, so a limit value only counts when it was written exactly.
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  if (value == INT32_MAX) return std::strcmp(long_str, "2147483647") == 0 ? 0 : 1;
  if (value == INT32_MIN) return std::strcmp(long_str, "-2147483648") == 0 ? 0 : 1;
  return 0;
}
