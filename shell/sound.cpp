// Console sound: tone and noise channels driven by the pitch and sound
// registers once a pass.
#include "shell/sound.h"

#include <cmath>
#include <numbers>

#include "common/console.h"
#include "cpu/cpu.h"
#include "platform/clock.h"
#include "shell/state.h"

SoundState Sound;

namespace {

// Kept for the whole run: the channels loop them.
platform::Sample ToneSample;
platform::Sample NoiseSample;

void SetBothVolumes(float volume) {
  platform::Audio& audio = platform::audio();
  audio.SetVolume(kToneChannel, volume);
  audio.SetVolume(kNoiseChannel, volume);
}

}  // namespace

// One sine cycle in 32 samples at 12,000 a second, so a rate factor of 1 sounds at 375 Hz.
platform::Sample MakeToneSample() {
  platform::Sample s = platform::MakeSample(kToneSampleLength, kToneSampleRate);
  for (int i = 0; i < kToneSampleLength; ++i) {
    const int degrees = i * 360 / kToneSampleLength;  // whole degrees: 0, 11, 22, 33, 45, ...
    // Moves the sine from -1..1 to the byte range: sample 0 is 127, sample 8 (90 degrees) 255 and
    // sample 24 (270 degrees) 0.
    const double value = 127.5 + 127.5 * std::sin(degrees * std::numbers::pi / 180.0);
    s.data[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
  }
  return s;
}

platform::Sample MakeNoiseSample() {
  platform::Sample s = platform::MakeSample(kNoiseSampleLength, kNoiseSampleRate);
  for (uint8_t& b : s.data) b = static_cast<uint8_t>(platform::Random(0, 255));
  return s;
}

void CreateSoundSamples() {
  platform::Audio& audio = platform::audio();
  NoiseSample = MakeNoiseSample();
  ToneSample = MakeToneSample();
  // `UpdateSound` changes just volume and rate, so nothing is heard unless the loops have been
  // started here first.
  audio.PlayLooping(kNoiseChannel, NoiseSample, 0.0f);
  audio.PlayLooping(kToneChannel, ToneSample, 0.0f);
}

void SilenceSound() { SetBothVolumes(0.0f); }

float SoundRateFactor(int pitch) {
  // Pitch 64 gives 1; pitch 1 gives 12000 / 8535, about 1.41, and pitch 127 gives 12000 / 15465,
  // about 0.78, so larger values sound lower. The divisor stays positive over the register's seven
  // bits.
  return 12000.0f / (12000.0f + static_cast<float>((pitch - 64) * 55));
}

float SoundVolume(int volume) {
  // Volume 1 gives 0.75 and 5 gives 0.95; 7 would give 1.05 and is capped. Volume 0 would give
  // 0.7, so `UpdateSound` handles it as silence and does not ask here.
  const float w = 0.7f + static_cast<float>(volume) / 20.0f;
  return w > 1.0f ? 1.0f : w;
}

void ResetSoundState() { Sound = SoundState{}; }

void UpdateSound() {
  platform::Audio& audio = platform::audio();

  if (Shell.Paused == 0) {
    // Muting silences both channels, the noise as well as the tone.
    const bool muted = Shell.SpriteView == 2 || Shell.SoundOff == 1 || Shell.PendingAction != 0;

    const int p = ConsoleMemory[console::kPitch] & 0x7F;
    const int v = ConsoleMemory[console::kSoundAndOffset] & 0x07;
    int tone = (ConsoleMemory[console::kSoundAndOffset] >> 3) & 1;
    int noise = (ConsoleMemory[console::kSoundAndOffset] >> 4) & 1;
    if (Shell.LibraryShown == 1) {
      tone = 0;
      noise = 0;
    }
    Sound.ToneOn = tone;
    Sound.NoiseOn = noise;

    if (p == 0 || v == 0 || muted) {
      SetBothVolumes(0.0f);
      Shell.ToneRunning = 0;
    }
    if (tone == 0) {
      audio.SetVolume(kToneChannel, 0.0f);
      Shell.ToneRunning = 0;
    }
    if (noise == 0) audio.SetVolume(kNoiseChannel, 0.0f);

    // Pitch and volume are noted even while muted, so a mute that ends without a register change
    // needs the other terms; without them the channels would stay at volume 0.
    const bool changed = p != Sound.PreviousPitch || v != Sound.PreviousVolume ||
                         (Shell.PendingAction == 0 && Sound.PreviousPendingAction != 0) ||
                         Sound.PreviousPaused != 0 ||
                         (Shell.SoundOff == 0 && Sound.PreviousSoundOff != 0) ||
                         (Shell.SpriteView != 2 && Sound.PreviousSpriteView == 2);
    if (p != 0 && v != 0 && !muted && changed) {
      const float rate = SoundRateFactor(p);
      const float volume = SoundVolume(v);
      if (tone == 1) audio.SetRate(kToneChannel, rate);
      if (noise == 1) audio.SetRate(kNoiseChannel, rate);
      if (tone == 1) audio.SetVolume(kToneChannel, volume);
      if (noise == 1) audio.SetVolume(kNoiseChannel, volume / 4.0f);
      if (tone == 1) Shell.ToneRunning = 1;
    }
    Sound.PreviousPitch = p;
    Sound.PreviousVolume = v;
  } else {
    SetBothVolumes(0.0f);
  }

  // Noted on paused passes as well: the first pass after a pause finds `PreviousPaused` set and
  // can bring the volumes back.
  Sound.PreviousPendingAction = Shell.PendingAction;
  Sound.PreviousPaused = Shell.Paused;
  Sound.PreviousSoundOff = Shell.SoundOff;
  Sound.PreviousSpriteView = Shell.SpriteView;
}
