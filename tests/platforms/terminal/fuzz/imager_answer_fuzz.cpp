// Any bytes as commands and the imager's answer to them: the text before the
// first zero byte is the command list (";" between commands), the rest the
// answer. A matching answer gives every command a status byte of it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platforms/terminal/async/imager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = all.find('\0');
  std::string_view commands = all.substr(0, cut);
  const std::string_view answer = cut == all.npos ? std::string_view() : all.substr(cut + 1);
  std::deque<std::string> texts;
  std::deque<_img_command_elem> elems;
  list_head head;
  while (!commands.empty()) {
    const std::size_t semi = commands.find(';');
    texts.emplace_back(commands.substr(0, semi));
    elems.emplace_back();
    elems.back().command = texts.back().data();
    elems.back().status = -1;
    list_add_tail(&elems.back().list, &head);
    commands = semi == commands.npos ? std::string_view() : commands.substr(semi + 1);
  }
  const std::int16_t rc =
      imgProcessAnswer(&head, {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()});
  if (rc != 0 && rc != IMG_ERR_ANSWER) __builtin_trap();
  if (rc == 0) {
    for (const _img_command_elem& e : elems)
      if (e.status < 0 || e.status > 255) __builtin_trap();
  }
  std::size_t text_size = 0;
  delete[] imgCommandBuild(&head, ".", &text_size);
  return 0;
}
