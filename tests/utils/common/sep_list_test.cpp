/*
 * Checks the functions for lists of items separated by semicolons. The writers build a new list in
 * a caller's buffer and return 0, or -2 when the result and its terminator do not fit; the lookups
 * return a position, or -1 when there is none. Most lists are passed as views with their own
 * length, and items are numbered from 0. Empty items count as items, which the cases with two
 * adjacent separators pin down.
 */
#include "utils/common/sep_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Writer = int (*)(std::string_view, int, std::span<char>);

struct SplitCase {
  const char* name;
  Writer fn;
  const char* list;
  int index;
  const char* expected;
};

// At the same index, l_split and r_split divide the list: for "a;b;c" at 1 they give "a" and
// "b;c". Indexes beyond either end are treated as that end. Removing an item takes one separator
// with it, and an index that names no item leaves the list whole.
TEST(SepList, IndexedWriters) {
  const SplitCase cases[] = {
      {"remove", sep_list_remove, "a;b;c", 0, "b;c"},
      {"remove", sep_list_remove, "a;b;c", 1, "a;c"},
      {"remove", sep_list_remove, "a;b;c", 2, "a;b"},
      {"remove", sep_list_remove, "a;b;c", 5, "a;b;c"},
      {"remove", sep_list_remove, "a;b;c", -1, "a;b;c"},
      {"remove", sep_list_remove, "a", 0, ""},
      {"remove", sep_list_remove, "a;;c", 1, "a;c"},
      {"remove", sep_list_remove, "", 0, ""},
      {"l_split", sep_list_l_split, "a;b;c", 1, "a"},
      {"l_split", sep_list_l_split, "a;b;c", 2, "a;b"},
      {"l_split", sep_list_l_split, "a;b;c", 0, ""},
      {"l_split", sep_list_l_split, "a;b;c", 3, "a;b;c"},
      {"l_split", sep_list_l_split, "a;b;c", -2, ""},
      {"r_split", sep_list_r_split, "a;b;c", 1, "b;c"},
      {"r_split", sep_list_r_split, "a;b;c", 0, "a;b;c"},
      {"r_split", sep_list_r_split, "a;b;c", 2, "c"},
      {"r_split", sep_list_r_split, "a;b;c", 3, ""},
      {"r_split", sep_list_r_split, "a;b;c", -1, "a;b;c"},
  };
  for (const SplitCase& c : cases) {
    std::array<char, 16> out;
    // With no zero byte in the buffer beforehand, the comparison succeeds only if the writer
    // terminates its text itself.
    out.fill('x');
    EXPECT_EQ(0, c.fn(c.list, c.index, out)) << c.name << " " << c.list << " " << c.index;
    EXPECT_STREQ(c.expected, out.data()) << c.name << " " << c.list << " " << c.index;
  }
}

// A refused write leaves an empty string rather than a partial list. A buffer of no bytes is
// refused even for an empty result, since the terminator has no room.
TEST(SepList, WritersRefuseWhatDoesNotFitWithItsTerminator) {
  std::array<char, 4> out;
  out.fill('x');
  EXPECT_EQ(-2, sep_list_remove("a;b;c", 5, out));  // 5 characters, 4 bytes
  EXPECT_STREQ("", out.data());
  EXPECT_EQ(0, sep_list_remove("a;b;c", 0, out));  // "b;c" and its terminator
  EXPECT_STREQ("b;c", out.data());
  EXPECT_EQ(-2, sep_list_add("ab", "c", out));
  EXPECT_STREQ("", out.data());
  EXPECT_EQ(-2, sep_list_l_split("abcd", 1, out));
  EXPECT_EQ(-2, sep_list_r_split("abcd", 0, out));
  EXPECT_EQ(-2, sep_list_remove("", 0, std::span<char>()));
  EXPECT_EQ(-2, sep_list_l_split("a", 0, std::span<char>()));
}

// A separator is put in only when the list has text, so adding to "" gives "c". An empty item
// still gets its separator, as "a;" shows.
TEST(SepList, Add) {
  std::array<char, 16> out;
  EXPECT_EQ(0, sep_list_add("a;b", "c", out));
  EXPECT_STREQ("a;b;c", out.data());
  EXPECT_EQ(0, sep_list_add("", "c", out));
  EXPECT_STREQ("c", out.data());
  EXPECT_EQ(0, sep_list_add("a", "", out));
  EXPECT_STREQ("a;", out.data());
  // A list view need not be terminated: only its length counts.
  EXPECT_EQ(0, sep_list_add(std::string_view("a;bXYZ", 3), "c", out));
  EXPECT_STREQ("a;b;c", out.data());
}

// Items are compared whole. An empty key finds an empty item, and a key that contains a separator
// cannot match.
TEST(SepList, Find) {
  EXPECT_EQ(1, sep_list_find("a;b;c", "b"));
  EXPECT_EQ(-1, sep_list_find("a;b;c", "bb"));
  EXPECT_EQ(0, sep_list_find("a;b;c", "a"));
  EXPECT_EQ(2, sep_list_find("a;b;c", "c"));
  EXPECT_EQ(-1, sep_list_find("a;b;c", ""));
  EXPECT_EQ(1, sep_list_find("a;;c", ""));
  EXPECT_EQ(-1, sep_list_find("a;b;c", "a;b"));
}

// With 1 as last argument the result is a character offset: "b" in "abc;b" is at 4, and "bc"
// inside an item does not count. With 0 the roles are swapped and the result is an item index:
// "bc" in "xy;bc;c" gives 1, not 3.
TEST(SepList, Found) {
  EXPECT_EQ(4, sep_list_found("abc;b", "b", 1));
  EXPECT_EQ(0, sep_list_found("abc;b", "abc", 1));
  EXPECT_EQ(-1, sep_list_found("abc;b", "bc", 1));
  EXPECT_EQ(-1, sep_list_found(nullptr, "b", 1));
  EXPECT_EQ(-1, sep_list_found("b", nullptr, 0));
  // Other param: the first item that occurs inside the given text.
  EXPECT_EQ(1, sep_list_found("xy;bc;c", "abcd", 0));
  EXPECT_EQ(-1, sep_list_found("xy;zz", "abcd", 0));
  EXPECT_EQ(-1, sep_list_found("xy;;bc", "abcd", 0));  // the scan ends at the empty item
  const std::string long_item(150, 'q');
  const std::string list = "a;" + long_item;
  EXPECT_EQ(1, sep_list_found(list.c_str(), ("<" + long_item + ">").c_str(), 0));
  // The text holds only 100 of the item's 150 characters, so a search with a shortened item would
  // wrongly match.
  EXPECT_EQ(-1, sep_list_found(list.c_str(), long_item.substr(0, 100).c_str(), 0));
}

// An empty item and a missing one both return -1, so the result alone does not tell them apart.
// Unlike the writers, this function shortens a long item and still returns 0.
TEST(SepList, GetItem) {
  std::array<char, 8> val;
  val.fill('x');
  EXPECT_EQ(0, sep_list_get_item("ab;cd;e", 1, val));
  EXPECT_STREQ("cd", val.data());
  EXPECT_EQ(-1, sep_list_get_item("ab;;e", 1, val));
  EXPECT_STREQ("", val.data());
  EXPECT_EQ(-1, sep_list_get_item("ab;cd", 2, val));
  EXPECT_EQ(-1, sep_list_get_item("ab;cd", -1, val));
  // A long item is cut so that its terminator still fits.
  EXPECT_EQ(0, sep_list_get_item("a;0123456789", 1, val));
  EXPECT_STREQ("0123456", val.data());
  EXPECT_EQ(-1, sep_list_get_item("a", 0, std::span<char>()));
}

TEST(SepList, SizeItemsAndFirstElement) {
  EXPECT_EQ(0, sep_list_size(""));
  EXPECT_EQ(1, sep_list_size("a"));
  EXPECT_EQ(3, sep_list_size("a;;c"));
  EXPECT_EQ(2, sep_list_size(std::string_view("a;b;c", 3)));

  EXPECT_EQ("b", sep_list_item("a;b;c", 1));
  EXPECT_EQ("", sep_list_item("a;;c", 1));
  // No item can contain the separator, so ";" marks an index past the end and stays distinct from
  // an empty item.
  EXPECT_EQ(";", sep_list_item("a;b;c", 3));
  EXPECT_EQ("", sep_list_item("", 0));

  EXPECT_EQ("a", first_item("a;b"));
  EXPECT_EQ("abc", first_item("abc"));

  EXPECT_EQ(std::optional<std::string_view>("ab"), sep_list_extract_first_elem("ab::cd::e", "::"));
  EXPECT_EQ(std::optional<std::string_view>(""), sep_list_extract_first_elem("::cd", "::"));
  // Without a separator there is no first element here, whereas first_item returns the whole text.
  EXPECT_EQ(std::nullopt, sep_list_extract_first_elem("abcd", "::"));
  EXPECT_EQ(std::nullopt, sep_list_extract_first_elem("abcd", ""));
}

}  // namespace
