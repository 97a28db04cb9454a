#include "varlib/logic/valref_buffer.h"

#include <cassert>
#include <cstring>

#include "utils/common/module_state.h"

namespace {

struct ResultBuffer {
  char text[VARLIB_RESULT_BUFFER_SIZE] = {};
  uint64_t generation = 0;
};

ResultBuffer& result_buffer() {
  static ResultBuffer buffer;
  return buffer;
}

// The text is forgotten; the generation still moves on, so that a text
// resolved before the reset never passes for a current one.
const zuk::StateReset reset_result_buffer{"valref_result_buffer", [] {
                                            ResultBuffer& b = result_buffer();
                                            b.text[0] = '\0';
                                            ++b.generation;
                                          }};

}  // namespace

valref_text valref_text_make(std::string_view text, uint64_t generation) {
  return {text, generation};
}

std::span<char> varlib_result_claim() {
  ResultBuffer& b = result_buffer();
  ++b.generation;
  b.text[0] = '\0';
  return b.text;
}

valref_text varlib_result_text() {
  ResultBuffer& b = result_buffer();
  b.text[VARLIB_RESULT_BUFFER_SIZE - 1] = '\0';
  return valref_text_make({b.text, std::strlen(b.text)}, b.generation);
}

bool valref_text::current() const {
  return generation_ == result_buffer().generation;
}

std::string_view valref_text::view() const {
  assert(current() && "a resolved text was read after the next resolution");
  return text_;
}
