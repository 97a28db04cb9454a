// The active service's id.
#include <string>

#include "browser/services/services.h"

namespace {

std::string current_id;
bool has_current = false;

}  // namespace

const char* ServiceGetCurrent() { return has_current ? current_id.c_str() : nullptr; }

void service_set_current_id(const char* id) {
  has_current = id != nullptr;
  current_id = id != nullptr ? id : "";
}
