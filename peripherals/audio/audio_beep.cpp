#include "peripherals/audio/audio.h"

#include "utils/common/module_state.h"

audio_state audio_glob;

namespace {

const zuk::StateReset reset_audio{"audio", [] { audio_glob.reset(); }};

}  // namespace

void audio_beep(const char* text) {
  ++audio_glob.beeps;
  audio_glob.last_beep = text != nullptr ? text : "";
}
