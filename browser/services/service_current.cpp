// The active service's id.
#include <string>

#include "browser/services/services.h"
#include "utils/common/module_state.h"

namespace {

// None is active at power-on.
struct CurrentService {
  // An own copy, so the caller's string need not live on. A pointer from ServiceGetCurrent is good
  // only until the id next changes.
  std::string id;
  bool active = false;

  void reset() { *this = CurrentService{}; }
};

CurrentService current_service;

const zuk::StateReset reset_current_service{"current_service", [] { current_service.reset(); }};

}  // namespace

const char* ServiceGetCurrent() {
  return current_service.active ? current_service.id.c_str() : nullptr;
}

void service_set_current_id(const char* id) {
  // The flag tells no service apart from an empty id.
  current_service.active = id != nullptr;
  current_service.id = id != nullptr ? id : "";
}
