/*
 * Splits texts into a linked list whose elements own user data made and destroyed by callbacks.
 * The callbacks here hold a std::string for each piece and count the live ones, so that a leak or
 * a double release shows as a count other than zero.
 */
#include "utils/common/custom_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int live = 0;  // user data made and not yet freed

void* make(const char* text) {
  ++live;
  return new std::string(text);
}
void destroy(void* data) {
  --live;
  delete static_cast<std::string*>(data);
}
int size_of(void* data) { return static_cast<int>(static_cast<std::string*>(data)->size()); }

std::vector<std::string> texts(list_head* head) {
  std::vector<std::string> out;
  // The head is a sentinel without data, and the list is circular, so the walk ends on returning
  // to it.
  for (list_head* p = head->next; p != head; p = p->next) {
    out.push_back(*static_cast<std::string*>(ZUK_CONTAINER_OF(p, custom_list_elem, list)->user_data));
  }
  return out;
}

TEST(CustomList, SplitsAtEverySeparatorKeepingEmptyPieces) {
  live = 0;
  list_head head;
  custom_list_parse("x,,y", ",", &head, make, destroy, size_of);
  EXPECT_EQ((std::vector<std::string>{"x", "", "y"}), texts(&head));
  // A second parse appends to the list. The separator is matched as a whole, and one at the very
  // end gives a last empty piece.
  custom_list_parse("p<>q<>", "<>", &head, make, destroy, size_of);
  EXPECT_EQ((std::vector<std::string>{"x", "", "y", "p", "q", ""}), texts(&head));
  auto* first = ZUK_CONTAINER_OF(head.next, custom_list_elem, list);
  EXPECT_EQ(&size_of, first->size_cb);
  custom_list_free(&head);
  EXPECT_TRUE(list_empty(&head));
  EXPECT_EQ(0, live);
}

TEST(CustomList, MissingArgumentsOrEmptyTextDoNothing) {
  live = 0;
  list_head head;
  custom_list_parse("", ",", &head, make, destroy, size_of);
  custom_list_parse("a,b", "", &head, make, destroy, size_of);
  custom_list_parse(nullptr, ",", &head, make, destroy, size_of);
  // Without the destroy callback nothing may be made, since it could not be released; live stays
  // 0.
  custom_list_parse("a,b", ",", &head, make, nullptr, size_of);
  EXPECT_TRUE(list_empty(&head));
  EXPECT_EQ(0, live);
}

TEST(CustomList, AddAppendsOneElement) {
  live = 0;
  list_head head;
  custom_list_elem* elem = custom_list_add("cmd", &head, make, destroy, size_of);
  ASSERT_NE(nullptr, elem);
  EXPECT_EQ(3, elem->size_cb(elem->user_data));
  EXPECT_EQ((std::vector<std::string>{"cmd"}), texts(&head));
  custom_list_free(&head);
  EXPECT_EQ(0, live);
}

}  // namespace
