// The set-up of the reply handler's fuzz entry points: a store in a scratch
// directory (tests/varlib/fuzz_store.h), the service manager with one
// enabled service "Shop" made the active one, and the configuration
// directory. Proved once with a document of the tests that must apply.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_response.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/services/manager/fuzz/fuzz_shop_service.h"
#include "tests/varlib/fuzz_store.h"

namespace cfgm_fuzz {

// The handler over a copy of the input: the reader rewrites inline strings
// in place.
inline int apply(const autoconfig_object& object, const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  return cfgm_parse_response_and_configure(copy.data(), static_cast<std::uint32_t>(copy.size()),
                                           const_cast<autoconfig_object*>(&object));
}

inline bool start(const char* name, const autoconfig_object& object, const char* proof) {
  using zuk_fuzz::expect;
  zuk_fuzz::start_shop_service(name);
  expect(FileOpFileMkDir("c:/cfgm") == 0, "no configuration directory");
  const std::vector<std::uint8_t> good = cfgm_test::doc(proof);
  expect(apply(object, good.data(), good.size()) == 0, "a document of the tests is refused");
  return true;
}

}  // namespace cfgm_fuzz
