/*
 * Turns sound events and beep texts into platform beeps. audio_sound sets the volume, reads the
 * event's variable and hands its text to audio_beep, which looks up length and tone and plays them
 * unless the sound is muted. Each request is recorded in audio_glob, and a muted one counts as
 * asked for but not as played.
 */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "peripherals/audio/audio.h"
#include "platforms/terminal/hmiopt/hmi_audio.h"
#include "utils/common/module_state.h"
#include "utils/common/var_text_reader.h"

audio_state audio_glob;

namespace {

const zuk::StateReset reset_audio{"audio", [] { audio_glob.reset(); }};

struct sound_params {
  std::string_view description;
  int lenght;
  int frequency;
};

// Length kinds run from 3 to 5 and tones from 0 to 2: "short;high" gives 4 and 2.
constexpr sound_params audio_sound_params_array[] = {
    {"click;low", 3, 0},  {"click;midtone", 3, 1}, {"click;high", 3, 2},
    {"short;low", 4, 0},  {"short;midtone", 4, 1}, {"short;high", 4, 2},
    {"long;low", 5, 0},   {"long;midtone", 5, 1},  {"long;high", 5, 2},
};

// Indexed by sound_type, so the order must follow the enumerators.
constexpr const char* audio_sound_array[] = {
    "audio.any_key",   "audio.enter_key", "audio.clear_key",    "audio.cancel_key",
    "audio.paper_feed_key", "audio.emv_insert", "audio.emv_remove", "audio.swipe",
    "audio.swipe_failed",   "audio.barcode_read", "audio.barcode_failed", "audio.inactivity_beep",
};

constexpr std::size_t kVarText = 64;

bool read_audio_var(const char* name, char (&out)[kVarText]) {
  return common_read_var_text(var_scope_ref::current_service, name, out);
}

}  // namespace

int is_muted() {
  char text[kVarText] = {};
  // A missing variable means the sound is on.
  if (!read_audio_var("audio.mute", text)) return 0;
  text[15] = '\0';
  for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return std::strcmp(text, "ON") == 0 ? 1 : 0;
}

void audio_volume_set() {
  char text[kVarText] = {};
  if (read_audio_var("audio.volume", text)) HmiAudioSetVolumeLevel(std::atoi(text));
}

void audio_beep(const char* text) {
  ++audio_glob.beeps;
  // Recorded before the mute check. A null text is stored as empty, which matches no row and so
  // keeps the defaults of 3 and 0.
  audio_glob.last_beep = text != nullptr ? text : "";
  if (is_muted() != 0) return;
  int length = 3;
  int tone = 0;
  for (const sound_params& row : audio_sound_params_array) {
    if (row.description == audio_glob.last_beep) {
      length = row.lenght;
      tone = row.frequency;
    }
  }
  ++audio_glob.played;
  audio_glob.last_length = length;
  audio_glob.last_tone = tone;
  HmiAudioBeep(length, tone);
}

void audio_sound(sound_type type) {
  audio_volume_set();
  const auto index = static_cast<std::size_t>(type);
  char text[kVarText] = {};
  // The range check comes first and keeps an unknown event from indexing past the table.
  if (index >= std::size(audio_sound_array) || !read_audio_var(audio_sound_array[index], text)) {
    std::strcpy(text, "click;high");
  }
  audio_beep(text);
}
