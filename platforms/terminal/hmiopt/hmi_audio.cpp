/*
 * Passes volume and beeps to the display channel, refusing both when the channel is not open. The
 * level last sent is remembered, so asking for it again makes no platform call.
 */
#include "platforms/terminal/hmiopt/hmi_audio.h"

#include <array>
#include <cstdint>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

int g_HmiCurrentVolumeLevel = 50;

namespace {

const zuk::StateReset reset_hmi_audio{"hmi_audio", [] { g_HmiCurrentVolumeLevel = 50; }};

constexpr std::array<int32_t, 7> kSoundCodes = {-255, -254, -253, -239, -238, -237, -236};

// Values 0 to 6 index the table; others, negative ones too, pass unchanged. So 0 becomes -255,
// sent as the unsigned 4294967041.
uint32_t sound_code(int value) {
  const int32_t code = value >= 0 && value < 7 ? kSoundCodes[static_cast<std::size_t>(value)] : value;
  return static_cast<uint32_t>(code);
}

}  // namespace

int HmiAudioSetVolumeLevel(int volume_level) {
  if (!check_display_channel()) return HMI_ERR_FAILED;
  if (volume_level == g_HmiCurrentVolumeLevel) return 0;
  // Capped before it is stored, so the remembered level is the one sent.
  if (volume_level > 100) volume_level = 100;
  hmiSoundVolume(get_display_channel(), static_cast<uint32_t>(volume_level));
  g_HmiCurrentVolumeLevel = volume_level;
  return 0;
}

int HmiAudioBeep(int duration, int freq) {
  if (!check_display_channel()) return HMI_ERR_FAILED;
  hmiBeep(get_display_channel(), sound_code(duration), sound_code(freq));
  return 0;
}
