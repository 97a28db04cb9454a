// The initialisation service cannot be reached yet.
#include "browser/cvbr/engine/blank_init.h"

namespace {

// "Can't connect to the Gateway or initialize Browser."
constexpr int kInitmNoGateway = -32511;

}  // namespace

int blank_configure() {
  return kInitmNoGateway;
}
