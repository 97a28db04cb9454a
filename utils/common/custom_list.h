// Custom lists: a text split at a separator into elements whose user data
// the caller's callbacks make and free (plug-in parameter lists).
#pragma once

#include "utils/common/list.h"

using custom_add_cb = void* (*)(const char* text);
using custom_del_cb = void (*)(void* user_data);
using custom_size_cb = int (*)(void* user_data);

struct custom_list_elem {
  list_head list;
  void* user_data = nullptr;
  custom_add_cb add_cb = nullptr;
  custom_del_cb del_cb = nullptr;
  custom_size_cb size_cb = nullptr;  // kept for the list's owner
};

// Appends one element per piece of `separated_list` between occurrences of
// `separator` (any length), in order, empty pieces included. Does nothing
// when an argument is missing or the text or separator is empty.
void custom_list_parse(const char* separated_list, const char* separator,
                       list_head* processed_list, custom_add_cb add_cb, custom_del_cb del_cb,
                       custom_size_cb size_cb);

// Appends one element whose user data is add_cb(str_cmd); nullptr when
// memory fails or an argument is missing.
custom_list_elem* custom_list_add(const char* str_cmd, list_head* list, custom_add_cb add_cb,
                                  custom_del_cb del_cb, custom_size_cb size_cb);

// Unlinks every element, frees its user data with its del_cb and frees it.
void custom_list_free(list_head* list);
