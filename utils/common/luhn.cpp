#include "utils/common/luhn.h"

#include <cstring>

int calculate_luhn(const char* str, int len) {
  if (str == nullptr || len <= 0) return 0;
  const int end = static_cast<int>(strnlen(str, static_cast<std::size_t>(len)));
  int sum = 0;
  bool twice = true;  // the last digit is doubled
  for (int i = end - 1; i >= 0; --i) {
    const char c = str[i];
    if (c < '0' || c > '9') continue;
    int value = c - '0';
    if (twice) {
      value *= 2;
      if (value > 9) value -= 9;  // the sum of the product's two digits
    }
    sum += value;
    twice = !twice;
  }
  return (10 - sum % 10) % 10;
}
