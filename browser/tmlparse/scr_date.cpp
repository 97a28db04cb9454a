/*
 * Converts a date to and from its 12-byte form by fixed offsets, checking no ranges in either
 * direction.
 */
#include "browser/tmlparse/scr_date.h"

#include "utils/common/byte_order.h"

namespace {

constexpr std::size_t kYear = 0, kMonth = 2, kDay = 3, kHours = 4, kMin = 5, kSec = 6, kPad1 = 7,
                      kMsec = 8, kZone = 10, kPad2 = 11;
static_assert(kPad2 + 1 == SCR_DATE_SIZE);

}  // namespace

void scr_date_write(std::span<uint8_t, SCR_DATE_SIZE> out, const tml_datetime& dt) {
  zuk::le::write16(out, kYear, dt.year);
  out[kMonth] = dt.month;
  out[kDay] = dt.day;
  out[kHours] = dt.hours;
  out[kMin] = dt.min;
  out[kSec] = dt.sec;
  // The zero bytes are set so that no stale byte of out reaches the image; the reader skips them.
  out[kPad1] = 0;
  zuk::le::write16(out, kMsec, dt.msec);
  // A negative zone survives as its two's complement byte: -5 is stored as 0xFB and read back as
  // -5.
  out[kZone] = static_cast<uint8_t>(dt.zone);
  out[kPad2] = 0;
}

tml_datetime scr_date_read(std::span<const uint8_t, SCR_DATE_SIZE> in) {
  tml_datetime dt{};
  dt.year = zuk::le::read16(in, kYear);
  dt.month = in[kMonth];
  dt.day = in[kDay];
  dt.hours = in[kHours];
  dt.min = in[kMin];
  dt.sec = in[kSec];
  dt.msec = zuk::le::read16(in, kMsec);
  dt.zone = static_cast<int8_t>(in[kZone]);
  return dt;
}
