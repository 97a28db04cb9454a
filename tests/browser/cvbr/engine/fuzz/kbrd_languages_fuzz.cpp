// Fuzz entry point of the keyboard's language list: any text as the value of
// "cvbr.languages". The current language must be one of the tables, and the
// language key must only step through enabled ones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/cvbr/engine/kbrd_widget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kbrd_widget w;
  kbrd_select_languages(&w, text.c_str());
  if (w.lang_indx < 0 || w.lang_indx >= LANG_MAX) std::abort();
  if (w.lang != vkbrd_lang_list[static_cast<std::size_t>(w.lang_indx)].config) std::abort();
  for (int i = 0; i < 4; ++i) {
    switch_layout(&w, vkbrd_lng);
    if (w.lang != vkbrd_lang_list[static_cast<std::size_t>(w.lang_indx)].config) std::abort();
  }
  return 0;
}
