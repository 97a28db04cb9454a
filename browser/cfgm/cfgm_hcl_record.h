// The record of the hot-card list "hcb" (and of "hct" while it is merged),
// as the configuration manager writes it and the magnetic-card risk check
// searches it: the 19 characters of a card number at 0 and a 0 at 19. The
// file holds them in ascending byte order of the number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t HCL_PAN_SIZE = 19;
inline constexpr uint32_t HCL_RECORD_SIZE = 20;
static_assert(HCL_PAN_SIZE + 1 == HCL_RECORD_SIZE);

using hcl_pan = std::array<char, HCL_PAN_SIZE>;

void cfgm_hcl_serialize(const hcl_pan& pan, std::span<uint8_t, HCL_RECORD_SIZE> out);
hcl_pan cfgm_hcl_deserialize(std::span<const uint8_t, HCL_RECORD_SIZE> in);

// The order of the file: below 0 when `a` sorts before the record's number.
int cfgm_hcl_compare(const hcl_pan& a, std::span<const uint8_t, HCL_RECORD_SIZE> record);
