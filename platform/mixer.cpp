#include "platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

void MixChannels(MixChannel* channels, int count, int16_t* out, size_t frames, int output_rate) {
  std::fill(out, out + frames, int16_t{0});
  if (output_rate <= 0) return;
  for (int c = 0; c < count; ++c) {
    MixChannel& ch = channels[c];
    if (ch.data == nullptr || ch.length == 0 || ch.rate <= 0) continue;
    float volume = ch.volume.load(std::memory_order_relaxed);
    float factor = ch.factor.load(std::memory_order_relaxed);
    const double step = static_cast<double>(ch.rate) * factor / output_rate;
    const double len = static_cast<double>(ch.length);
    double pos = ch.position;
    if (!(pos >= 0.0 && pos < len)) pos = 0.0;
    if (volume <= 0.0f || !(step > 0.0)) {
      // Silent: the sample keeps running so a change of volume joins in place.
      if (step > 0.0) ch.position = std::fmod(pos + step * frames, len);
      continue;
    }
    // Each channel gets 1/count of the range: all of them at full volume and
    // full swing together still fit, so the sum never clips.
    const int gain = static_cast<int>(std::floor(std::min(volume, 1.0f) * 256.0f / count));
    for (size_t i = 0; i < frames; ++i) {
      size_t idx = static_cast<size_t>(pos);
      if (idx >= ch.length) idx = ch.length - 1;
      int s = (static_cast<int>(ch.data[idx]) - 128) * gain;  // -32768/count .. 32512/count
      int mixed = out[i] + s;
      out[i] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
      pos += step;
      if (pos >= len) pos = std::fmod(pos, len);
    }
    ch.position = pos;
  }
}

}  // namespace platform
