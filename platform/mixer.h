// The mixer of the looping channels: a pure function over plain state, run
// in the audio callback. Volume and rate are read from atomics per buffer,
// so the main thread never waits for the callback nor the other way round.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

struct MixChannel {
  const uint8_t* data = nullptr;  // unsigned 8-bit mono, 128 centre
  size_t length = 0;
  int rate = 0;                   // the sample's own rate
  std::atomic<float> volume{0.0f};
  std::atomic<float> factor{1.0f};
  double position = 0.0;          // in samples, 0 <= position < length
};

// Writes `frames` signed 16-bit mono samples at output_rate: each channel
// loops its sample at rate * factor, scaled by its volume and by 1/count, so
// that the sum of all channels never clips. An empty channel is silent.
void MixChannels(MixChannel* channels, int count, int16_t* out, size_t frames, int output_rate);

}  // namespace platform
