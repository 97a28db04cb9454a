#include "utils/common/module_state.h"

#include "utils/common/entry.h"

namespace zuk {

namespace {

const StateReset*& first_reset() {
  static const StateReset* head = nullptr;
  return head;
}

}  // namespace

StateReset::StateReset(const char* name, void (*reset)()) : name_(name), reset_(reset), next_(first_reset()) {
  first_reset() = this;
}

void reset_all_state() {
  // The list holds the last registration first.
  for (const StateReset* r = first_reset(); r != nullptr; r = r->next_) r->reset_();
  uninstall_entries();
}

}  // namespace zuk
