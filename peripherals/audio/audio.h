// Sounds: beeps named by texts such as "click;high" or "long;low", played
// on key presses and card events, with mute and volume taken from variables.
#pragma once

#include <string>

enum sound_type : int {
  ANY_KEY = 0,
  ENTER_KEY = 1,
  CLEAR_KEY = 2,
  CANCEL_KEY = 3,
  PAPER_FEED_KEY = 4,
  EMV_INSERT = 5,
  EMV_REMOVE = 6,
  CARD_SWIPE = 7,
  CARD_SWIPE_FAILED = 8,
  BARCODE_READ = 9,
  BARCODE_FAILED = 10,
  INACTIVITY_BEEP = 11,
};

// Plays the beep that `text` names, unless the sound is muted; a text that
// names no beep plays length kind 3, tone 0.
void audio_beep(const char* text);
// Sets the volume, then plays the sound the event's variable names
// ("click;high" when it has none).
void audio_sound(sound_type type);
// The volume from "audio.volume", when that variable exists.
void audio_volume_set();
// 1 when "audio.mute" is "on" (any case).
int is_muted();

// The module's record: the beeps asked for and the last one played.
struct audio_state {
  int beeps = 0;          // beeps asked for
  std::string last_beep;  // the text of the last one
  int played = 0;         // beeps that reached the platform
  int last_length = -1;   // their length kind and tone
  int last_tone = -1;

  void reset() { *this = audio_state{}; }
};

extern audio_state audio_glob;
