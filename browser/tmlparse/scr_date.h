// The 12-byte date of compiled value references: year (16 bits), month, day,
// hours, minutes, seconds, one zero byte, milliseconds (16 bits), zone, one
// zero byte; little-endian, written field by field whatever the host's
// layout of tml_datetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "varlib/varlib_types.h"

inline constexpr std::size_t SCR_DATE_SIZE = 12;

void scr_date_write(std::span<uint8_t, SCR_DATE_SIZE> out, const tml_datetime& dt);
tml_datetime scr_date_read(std::span<const uint8_t, SCR_DATE_SIZE> in);
