// The tests' documents by name (tml/cfgm_cases.tml, encoded at build time).
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tml_cases.h"

namespace cfgm_test {

inline std::vector<uint8_t> doc(const char* name) {
  for (const tml_case_doc& d : tml_case_docs) {
    if (std::strcmp(d.name, name) == 0) return {d.bytes, d.bytes + d.size};
  }
  throw std::invalid_argument(std::string("no document ") + name);
}

}  // namespace cfgm_test
