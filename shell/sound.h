// Console sound: a looping tone sample and a looping noise sample, one per
// audio channel, started at volume 0 and never stopped. Once a pass
// `UpdateSound` follows the pitch ($18FD) and sound ($18FE) registers by
// setting each channel's volume and playback rate; silence is volume 0.
// Rate and volume are set again only when the pitch or volume register
// changes or when a pause, a pending action or a mute has just ended.
#pragma once

#include <cstdint>

#include "platform/audio.h"

inline constexpr int kToneChannel = 0;
inline constexpr int kNoiseChannel = 1;

inline constexpr int kNoiseSampleLength = 12232;
inline constexpr int kNoiseSampleRate = 14000;
inline constexpr int kToneSampleLength = 32;
inline constexpr int kToneSampleRate = 12000;

// Change detection and what the UVI panel shows.
struct SoundState {
  int PreviousPitch = 0;
  int PreviousVolume = 0;
  int PreviousPendingAction = 0;
  int PreviousPaused = 0;
  int PreviousSoundOff = 0;
  int PreviousSpriteView = 0;
  int ToneOn = 0;        // tone-on and noise-on bits of the last update
  int NoiseOn = 0;
};

extern SoundState Sound;

// The two samples as built at start-up.
platform::Sample MakeToneSample();
platform::Sample MakeNoiseSample();  // draws on the platform's random generator

// Start-up, once the audio is open: builds both samples and starts them
// looping at volume 0.
void CreateSoundSamples();

// Once a pass, after the picture.
void UpdateSound();

// Both channels' volume 0 at once (pause, record and full-screen switches).
void SilenceSound();

// Rate factor of the samples for pitch p (1-127).
float SoundRateFactor(int pitch);
// Tone channel volume for volume register v (1-7); the noise plays at a quarter.
float SoundVolume(int volume);

// Restores the start values of `Sound`.
void ResetSoundState();
