// Looping 8-bit mono samples on fixed channels, each with a volume and a
// playback-rate factor, mixed by the platform on its own thread. Setting a
// volume or rate never blocks; silence is volume 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Unsigned 8-bit mono: 128 is the centre line.
struct Sample {
  std::vector<uint8_t> data;
  int rate = 0;  // samples per second
};

// A sample of the given length and rate filled with the centre value.
Sample MakeSample(int length, int rate);

class Audio {
 public:
  static constexpr int kChannels = 2;
  virtual ~Audio() = default;

  // Starts output; without a sound device it runs silent (LastError says
  // so). False only when the audio layer cannot start at all.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::string LastError() const { return {}; }

  // Starts the sample looping on the channel (0..kChannels-1) at the volume,
  // rate factor 1.0. Replaces what the channel played.
  virtual void PlayLooping(int channel, const Sample& sample, float volume) = 0;
  // 0.0-1.0, clamped.
  virtual void SetVolume(int channel, float volume) = 0;
  // Factor of the sample's own rate; clamped to 1/64..64.
  virtual void SetRate(int channel, float factor) = 0;

  virtual float Volume(int channel) const = 0;
  virtual float Rate(int channel) const = 0;
};

// The audio of the backends in use (see backends.h).
Audio& audio();

}  // namespace platform
