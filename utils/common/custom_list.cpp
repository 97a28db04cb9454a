/*
 * Splits a text into linked elements and frees them again. Parsing passes each piece to the
 * single-element append, which calls add_cb for the user data and keeps the callbacks in the
 * element, so freeing needs only the list head. That head must be initialised before the first
 * append.
 */
#include "utils/common/custom_list.h"

#include <new>
#include <string>
#include <string_view>

void custom_list_parse(const char* separated_list, const char* separator,
                       list_head* processed_list, custom_add_cb add_cb, custom_del_cb del_cb,
                       custom_size_cb size_cb) {
  if (separated_list == nullptr || separator == nullptr || processed_list == nullptr ||
      add_cb == nullptr || del_cb == nullptr || size_cb == nullptr) {
    return;
  }
  const std::string_view text(separated_list);
  const std::string_view sep(separator);
  if (text.empty() || sep.empty()) return;

  std::string piece;  // the callbacks take terminated texts
  std::size_t begin = 0;
  for (;;) {
    // With ";" as separator, "a;" gives "a" and an empty piece: begin becomes 2, the text's size,
    // so the search finds nothing and the empty rest is added.
    const std::size_t at = text.find(sep, begin);
    const std::size_t end = at == std::string_view::npos ? text.size() : at;
    piece.assign(text.substr(begin, end - begin));
    // Stops at a failed append; the pieces added before it stay in the list.
    if (custom_list_add(piece.c_str(), processed_list, add_cb, del_cb, size_cb) == nullptr) return;
    if (at == std::string_view::npos) return;
    begin = at + sep.size();
  }
}

custom_list_elem* custom_list_add(const char* str_cmd, list_head* list, custom_add_cb add_cb,
                                  custom_del_cb del_cb, custom_size_cb size_cb) {
  if (str_cmd == nullptr || list == nullptr || add_cb == nullptr) return nullptr;
  auto* elem = new (std::nothrow) custom_list_elem;
  if (elem == nullptr) return nullptr;
  elem->user_data = add_cb(str_cmd);
  elem->add_cb = add_cb;
  elem->del_cb = del_cb;
  elem->size_cb = size_cb;
  list_add_tail(&elem->list, list);
  return elem;
}

void custom_list_free(list_head* list) {
  if (list == nullptr) return;
  while (!list_empty(list)) {
    list_head* node = list->next;
    // Unlinked first, because the node lies inside the element deleted below.
    list_del(node);
    auto* elem = ZUK_CONTAINER_OF(node, custom_list_elem, list);
    if (elem->del_cb != nullptr) elem->del_cb(elem->user_data);
    delete elem;
  }
}
