// The kernel's decision: the action codes against the TVR, and the
// cryptogram that carries the outcome.
#pragma once

#include <cstdint>

#include "platforms/simulator/gui/glue/sim_glue.h"

struct icc_app;

namespace zuk::sim {

// The cryptogram kinds of `cid`.
inline constexpr std::uint8_t kCidAac = 0x00;
inline constexpr std::uint8_t kCidTc = 0x40;

// The verdict after the terminal's and the issuer's action codes; `econn`:
// the terminal could not go online, so the default codes decide.
icc_verdict process_tvr(const icc_app& app, icc_verdict verdict, bool econn);

// A fresh cryptogram of the kind `cid` holds, traced as GENERATE AC.
void generate_ac(icc_app& app);

}  // namespace zuk::sim
