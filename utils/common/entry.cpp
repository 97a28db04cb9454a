#include "utils/common/entry.h"

namespace zuk {

namespace {

// A function-local head: entries are constructed during static
// initialisation, in whatever order the objects are linked.
EntryBase*& first_entry() {
  static EntryBase* head = nullptr;
  return head;
}

}  // namespace

EntryBase::EntryBase(const char* name, EntryNeed need) : name_(name), need_(need), next_(first_entry()) {
  first_entry() = this;
}

std::vector<const char*> missing_entries() {
  std::vector<const char*> missing;
  for (const EntryBase* e = first_entry(); e != nullptr; e = e->next_)
    if (e->required() && !e->installed()) missing.push_back(e->name());
  return missing;
}

void uninstall_entries() {
  for (EntryBase* e = first_entry(); e != nullptr; e = e->next_) e->uninstall();
}

}  // namespace zuk
