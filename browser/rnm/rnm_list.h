// What a list box keeps for its variable and items: the values of its
// items in order and which are checked, written to the variable on submit.
#pragma once

#include <string>
#include <vector>

struct tml_scope;

// One item: its value (the text shown) and its selection.
struct rnm_list_item {
  std::string value;
  int checked = 0;
};

struct rnm_list {
  std::string varname;
  std::string formatter;
  tml_scope* scope = nullptr;
  // The items in list order; each belongs to its CListItem.
  std::vector<rnm_list_item*> items;
  int multiple = 0;
};
