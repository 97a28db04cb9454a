// Fuzz entry point of the kernel's TLV reader: the first byte chooses the
// kernel's state and whether the context's required tags are checked, the
// rest is the caller's buffer as it arrives (its length prefix may claim
// more than there is). Any memory error is a failure.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "utils/common/module_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zuk::reset_all_state();
  icc_card card;
  icc_app& app = icc_test::add_visa_app(card);
  app.approveCfg = icc_test::add_item(app, 0xDF3D, {0x00});
  app.terTyp = icc_test::add_item(app, 0x9F35, {0x22});
  app.terCap = icc_test::add_item(app, 0x9F33, {0xE0, 0xF0, 0xC8});
  app.addTerCap = icc_test::add_item(app, 0x9F40, {0xFF, 0x80, 0xF0, 0xA0, 0x01});
  app.txn.generate_ac_control = 0x80;
  zuk::sim::RequiredTags required{0x9A, 0x9F33, 0x9F35, 0x9F40, 0x5F2A};
  const int state = data[0] & 0x0F;
  zuk::sim::read_tlvs(app, std::span(data + 1, size - 1), (data[0] & 0x80) != 0 ? &required : nullptr, state);
  zuk::reset_all_state();
  return 0;
}
