// The imager's command text and the check of its answer: pure steps over a
// command list.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platforms/terminal/async/imager.h"
#include "utils/common/container_of.h"

namespace {

_img_command_elem* command_of(list_head* node) { return ZUK_CONTAINER_OF(node, _img_command_elem, list); }

std::string_view command_text(const _img_command_elem* elem) {
  return elem->command != nullptr ? std::string_view(elem->command) : std::string_view();
}

}  // namespace

char* imgCommandBuild(list_head* cmd_list, const char* storage_table, std::size_t* out_size) {
  if (out_size != nullptr) *out_size = 0;
  if (cmd_list == nullptr || list_empty(cmd_list)) return nullptr;
  std::size_t size = 0;
  for (list_head* n = cmd_list->next; n != cmd_list; n = n->next) size += command_text(command_of(n)).size() + 1;
  char* text = new (std::nothrow) char[size + 1];
  if (text == nullptr) return nullptr;
  std::size_t at = 0;
  for (list_head* n = cmd_list->next; n != cmd_list; n = n->next) {
    const std::string_view command = command_text(command_of(n));
    std::copy(command.begin(), command.end(), text + at);
    at += command.size();
    text[at++] = ';';
  }
  // The last separator becomes the storage character.
  text[size - 1] = storage_table != nullptr && storage_table[0] != '\0' ? storage_table[0] : '.';
  text[size] = '\0';
  if (out_size != nullptr) *out_size = size;
  return text;
}

std::int16_t imgProcessAnswer(list_head* cmd_list, std::span<const std::uint8_t> answer) {
  if (cmd_list == nullptr) return IMG_ERR_ANSWER;
  std::size_t at = 0;
  for (list_head* n = cmd_list->next; n != cmd_list; n = n->next) {
    _img_command_elem* elem = command_of(n);
    const std::string_view command = command_text(elem);
    // The command's text and its status byte must both have been received.
    if (answer.size() - at < command.size() + 1) return IMG_ERR_ANSWER;
    if (!std::equal(command.begin(), command.end(), answer.begin() + static_cast<std::ptrdiff_t>(at)))
      return IMG_ERR_ANSWER;
    at += command.size();
    elem->status = answer[at];
    // The status, then one separator.
    at = std::min(answer.size(), at + 2);
  }
  return 0;
}
