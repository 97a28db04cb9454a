// Sound through the display channel: volume and beeps.
#pragma once

// Starts at 50.
extern int g_HmiCurrentVolumeLevel;

// 0, or -34660 when the display channel is not open.
int HmiAudioSetVolumeLevel(int volume_level);
// Below 7 each argument picks one of the platform's sound codes; from 7 on it
// passes as it is. 0, or -34660.
int HmiAudioBeep(int duration, int freq);
