/*
 * Turns encoded lengths into pixels, fits a box's sides into a given room and copies text out of a
 * buffer; the functions share no state.
 */
#include "browser/rnm/rnm_utils.h"

#include <cstdlib>
#include <cstring>

#include "browser/rnm/rnm_errors.h"

int16_t calculate_length_value(int16_t block, int16_t auto_len, uint16_t value) {
  if (value == 0xFFFF) return auto_len;
  if ((value & 0xC000) == 0x4000) {
    // A value of 0x4019 is 25 %, so a block of 384 gives 384 * 25 / 100 = 96. The product needs 32
    // bits.
    const int32_t pixels = int32_t{block} * int32_t{value & 0x3FFF} / 100;
    return static_cast<int16_t>(pixels);
  }
  return static_cast<int16_t>(value);
}

// In each branch the four sides end up adding to exactly `room`. With room 10, ml 4 and pl 8, pl
// shrinks to 6 and the right side to 0.
void fit_sides(int room, int& ml, int& pl, int& pr, int& mr) {
  if (room <= ml) {
    ml = room;
    pl = pr = mr = 0;
  } else if (room - pl <= ml) {
    pl = room - ml;
    pr = mr = 0;
  } else if (room - pr - pl <= ml) {
    pr = room - ml - pl;
    mr = 0;
  } else {
    mr = room - ml - pl - pr;
  }
}

int buf_strdup(char** out_pnt, const char* buf) {
  const std::size_t len = std::strlen(buf);
  if (len == 0) return 1;
  auto* copy = static_cast<char*>(std::malloc(len + 1));
  if (copy == nullptr) return RNM_ERR_MEMORY;
  std::memcpy(copy, buf, len + 1);
  *out_pnt = copy;
  return static_cast<int>(len + 1);
}
