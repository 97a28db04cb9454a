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

}  // namespace

std::int16_t psyCryCrcCalculate(const void* dataInPtr, std::uint32_t dataInLength, std::uint16_t initialValue,
                                const std::uint16_t* crcTable, std::uint16_t* dataOutPtr) {
  // Only the built-in polynomial exists.
  if (crcTable != nullptr) return -1;
  if (dataOutPtr == nullptr || (dataInPtr == nullptr && dataInLength != 0)) return ERR_INVALID_PARAMETER;
  std::uint16_t crc = initialValue;
  for (const std::uint8_t byte : bytes(dataInPtr, dataInLength))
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
