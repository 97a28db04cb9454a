// Fuzz entry point of the kernel's answer to a data object list: the first
// byte asks for the verification flags, the next two give the room of the
// answer (a buffer of exactly that size), the rest is the list as it
// arrives. Any memory error is a failure.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  icc_card card;
  icc_app& app = icc_test::add_visa_app(card);
  const std::vector<std::uint8_t> long_item(252, 0x1F);
  app.append(0x9F10, long_item);
  app.append(0x9F10, std::span(long_item.data(), 0x80));
  app.txn.generate_ac_control = data[0] & 0xC0;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(data[1] << 8 | data[2]) % 2048);
  zuk::sim::fill_tags(app, std::span(data + 3, size - 3), out, (data[0] & 1) != 0);
  return 0;
}
