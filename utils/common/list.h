// Intrusive doubly linked list: records carry their own list_head and the
// list only links them. A head is empty when it points to itself.
#pragma once

#include "utils/common/container_of.h"

struct list_head {
  list_head* prev = this;
  list_head* next = this;

  list_head() = default;
  // A linked node must stay where its neighbours point.
  list_head(const list_head&) = delete;
  list_head& operator=(const list_head&) = delete;
};

// Makes `head` an empty list (or an unlinked node).
inline void list_init(list_head* head) {
  head->prev = head;
  head->next = head;
}

// Links `ptr` before `head`, that is at the end of the list.
inline void list_add_tail(list_head* ptr, list_head* head) {
  ptr->prev = head->prev;
  ptr->next = head;
  head->prev->next = ptr;
  head->prev = ptr;
}

// Unlinks `ptr` and leaves it pointing to itself, so a second unlink is
// harmless.
inline void list_del(list_head* ptr) {
  ptr->prev->next = ptr->next;
  ptr->next->prev = ptr->prev;
  list_init(ptr);
}

inline bool list_empty(const list_head* head) { return head->next == head; }
