#include "peripherals/audio/audio.h"

audio_state audio_glob;

void audio_beep(const char* text) {
  ++audio_glob.beeps;
  audio_glob.last_beep = text != nullptr ? text : "";
}
