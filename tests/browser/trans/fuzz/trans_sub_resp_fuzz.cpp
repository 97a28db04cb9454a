// Fuzz entry point of the reply to a submit: any bytes as the reply, whose
// fields write the store's sample variables of every type.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/trans/trans_steps.h"
#include "tests/varlib/fuzz_store.h"

namespace {

tml_scope* ready() {
  static tml_scope* scope = [] {
    tml_scope* s = zuk_fuzz::start_store("trans_sub_resp");
    zuk_fuzz::expect(s != nullptr && zuk_fuzz::set_samples(s), "no store");
    // A known reply must write its field.
    std::vector<uint8_t> reply{0x03, 0x01, 0x04, 0x00, 0x6A, 0x6B, 0x03, '1', 0x00, 0x01, 0x6E,
                               0xAD, 0x20, 0x03, 'n',  0x00, 0x37, 0x03, '5', 0x00, 0x01, 0x01, 0x01};
    zuk_fuzz::expect(txn_sub_resp(reply.data(), static_cast<uint32_t>(reply.size()), s) == 0, "known reply refused");
    const auto n = VarlibRead(s, "n");
    zuk_fuzz::expect(n && *n != nullptr && *static_cast<const int32_t*>(*n) == 5, "known reply not written");
    return s;
  }();
  return scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tml_scope* scope = ready();
  zuk_fuzz::expect(zuk_fuzz::set_samples(scope), "samples refused");
  // An exact-size copy, so that the sanitizers see any read past the end.
  std::vector<uint8_t> reply(data, data + size);
  (void)txn_sub_resp(reply.data(), static_cast<uint32_t>(reply.size()), scope);
  return 0;
}
