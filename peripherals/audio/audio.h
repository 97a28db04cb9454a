// Sounds: beeps named by texts such as "click;high" or "long;low".
#pragma once

#include <string>

// Plays the beep that `text` names, unless the sound is muted; a text that
// names no beep plays the platform's shortest low beep.
void audio_beep(const char* text);

// The module's record. The sound channel is not part of the browser yet, so
// a beep is only counted, with the text it was asked for.
struct audio_state {
  int beeps = 0;          // beeps asked for
  std::string last_beep;  // the text of the last one

  void reset() { *this = audio_state{}; }
};

extern audio_state audio_glob;
