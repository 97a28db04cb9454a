// CRC, the shared SHA-1 context and the random numbers.
#include <array>
#include <cstddef>
#include <span>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_state.h"

namespace {

std::span<const std::uint8_t> bytes(const void* data, std::uint32_t length) {
  return {static_cast<const std::uint8_t*>(data), data != nullptr ? length : 0u};
}

// The CRC of each value of the top byte, so that a byte costs one look-up
// instead of eight shifts.
constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t n = 0; n < table.size(); ++n) {
    auto crc = static_cast<std::uint16_t>(n << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[n] = crc;
  }
  return table;
}();

// Slicing by eight: kCrcSlices[k][x] is the CRC of byte x followed by k zero
// bytes, so that eight bytes cost eight independent look-ups.
constexpr std::array<std::array<std::uint16_t, 256>, 8> kCrcSlices = [] {
  std::array<std::array<std::uint16_t, 256>, 8> slices{};
  slices[0] = kCrcTable;
  for (std::size_t k = 1; k < slices.size(); ++k)
    for (std::size_t x = 0; x < 256; ++x) {
      const std::uint16_t prev = slices[k - 1][x];
      slices[k][x] = static_cast<std::uint16_t>((prev << 8) ^ kCrcTable[prev >> 8]);
    }
  return slices;
}();

}  // namespace

std::int16_t psyCryCrcCalculate(const void* dataInPtr, std::uint32_t dataInLength, std::uint16_t initialValue,
                                const std::uint16_t* crcTable, std::uint16_t* dataOutPtr) {
  // Only the built-in polynomial exists.
  if (crcTable != nullptr) return -1;
  if (dataOutPtr == nullptr || (dataInPtr == nullptr && dataInLength != 0)) return ERR_INVALID_PARAMETER;
  std::uint16_t crc = initialValue;
  std::span<const std::uint8_t> in = bytes(dataInPtr, dataInLength);
  for (; in.size() >= 8; in = in.subspan(8)) {
    const auto& t = kCrcSlices;
    crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ in[0]] ^ t[6][(crc & 0xFF) ^ in[1]] ^ t[5][in[2]] ^
                                     t[4][in[3]] ^ t[3][in[4]] ^ t[2][in[5]] ^ t[1][in[6]] ^ t[0][in[7]]);
  }
  for (const std::uint8_t byte : in)
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
  *dataOutPtr = crc;
  return 0;
}

std::int16_t psyCryShaChainInit() {
  zuk::sim::psy_system().ctx.init();
  return 0;
}

std::int16_t psyCryShaChainCalculate(const void* dataInPtr, std::uint32_t dataInLength) {
  if (dataInPtr == nullptr && dataInLength != 0) return ERR_INVALID_PARAMETER;
  zuk::sim::psy_system().ctx.update(bytes(dataInPtr, dataInLength));
  return 0;
}

std::int16_t psyCryShaChainResult(void* dataOutPtr) {
  if (dataOutPtr == nullptr) return ERR_INVALID_PARAMETER;
  zuk::sim::psy_system().ctx.result(
      std::span<std::uint8_t, PSY_SHA_DIGEST_SIZE>(static_cast<std::uint8_t*>(dataOutPtr), PSY_SHA_DIGEST_SIZE));
  return 0;
}

std::int16_t psyCryShaCalculate(const void* dataInPtr, std::uint32_t dataInLength, void* dataOutPtr) {
  if (dataOutPtr == nullptr || (dataInPtr == nullptr && dataInLength != 0)) return ERR_INVALID_PARAMETER;
  // The same context as the chain: a digest in progress there is lost.
  psyCryShaChainInit();
  psyCryShaChainCalculate(dataInPtr, dataInLength);
  return psyCryShaChainResult(dataOutPtr);
}

std::int16_t psyCryRndNextRandom(std::uint32_t* rnd) {
  // The only source there is: the time.
  return psyGMTimeGet(rnd);
}
