// The installed message service.
#include "platforms/simulator/gui/glue/sim_messages.h"

#include "utils/common/module_state.h"

namespace {

SimMessageService* installed_service = nullptr;

const zuk::StateReset reset_message_service{"sim_messages", [] { installed_service = nullptr; }};

}  // namespace

SimMessageService* sim_message_service() { return installed_service; }

// Ownership stays with the caller: the replaced service is handed back, not deleted, and an
// installed one must outlive its time in this pointer.
SimMessageService* sim_set_message_service(SimMessageService* service) {
  SimMessageService* previous = installed_service;
  installed_service = service;
  return previous;
}
