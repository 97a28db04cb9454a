// The encoded layouts, posts and records of tml/log_cases.tml, by name, as
// writable copies (the readers point into what they read).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Its own namespace: the compiler's test pages use the same generated names.
namespace log_cases {
#include "log_cases/tml_cases.h"
}  // namespace log_cases

inline std::vector<uint8_t> log_case(const std::string& name) {
  for (const log_cases::tml_case_doc& doc : log_cases::tml_case_docs) {
    if (name == doc.name) return std::vector<uint8_t>(doc.bytes, doc.bytes + doc.size);
  }
  ADD_FAILURE() << "no case " << name;
  return {};
}
