// What a step of the engine ends in: the handlers of the browsing states
// hand it to the loop of the run, which acts on it. A failure travels
// instead of it as the step's negative code.
#pragma once

#include <cstdint>

#include "utils/common/result.h"

namespace cvbr {

enum class Outcome : uint8_t {
  // Done: the run goes on in the state the step asked for, else in the
  // state's usual next one (after a built-in function, the next screen).
  proceed,
  // The screen's idle time-out expired: the screen is left through its
  // time-out link, its inputs reset rather than submitted.
  reset,
  // The screen stays: it is drawn again and keys are awaited.
  stay,
  // The run ends.
  exit,
};

// The outcome of a step, or its negative code.
using Step = zuk::Result<Outcome>;

// A 0-or-negative code of a handler as a step: any failure passes on,
// anything else proceeds.
inline Step step_of(int rc) {
  if (rc < 0) return zuk::Error{rc};
  return Outcome::proceed;
}

}  // namespace cvbr
