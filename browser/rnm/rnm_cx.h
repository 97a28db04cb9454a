// The render context of the open screen, held by the engine.
#pragma once

#include <string>

struct rnm_cx {
  // The address the context was opened with.
  std::string uri;
};
