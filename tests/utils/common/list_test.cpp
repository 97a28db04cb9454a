/*
 * Checks the circular list whose links are embedded in the records. The head is a node of the same
 * ring, so an empty list is a head that points to itself.
 */
#include "utils/common/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Entry {
  int value = 0;
  list_head link;
};

// Walks until it is back at the head, which has no record around it and must not be converted.
std::vector<int> values(list_head* head) {
  std::vector<int> out;
  for (list_head* p = head->next; p != head; p = p->next) {
    out.push_back(ZUK_CONTAINER_OF(p, Entry, link)->value);
  }
  return out;
}

TEST(List, AppendsUnlinksAndFindsTheRecord) {
  list_head head;
  EXPECT_TRUE(list_empty(&head));
  Entry a, b, c;
  a.value = 1;
  b.value = 2;
  c.value = 3;
  list_add_tail(&a.link, &head);
  list_add_tail(&b.link, &head);
  list_add_tail(&c.link, &head);
  EXPECT_FALSE(list_empty(&head));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), values(&head));

  list_del(&b.link);
  EXPECT_EQ((std::vector<int>{1, 3}), values(&head));
  // Because of that, a second removal changes only b itself and leaves its former neighbours
  // alone.
  list_del(&b.link);  // an unlinked node is left pointing to itself
  EXPECT_EQ((std::vector<int>{1, 3}), values(&head));

  list_del(&a.link);
  list_del(&c.link);
  EXPECT_TRUE(list_empty(&head));
}

}  // namespace
