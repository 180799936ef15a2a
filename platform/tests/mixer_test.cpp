/*
 * Checks how looping unsigned 8-bit samples are mixed into signed 16-bit output. Set points a
 * channel at a sample and rewinds it; MixChannels then fills the buffer and moves the position by
 * rate * factor / output rate for each value. The position stays in the channel, so one call goes
 * on where the last one stopped. Sample bytes are centred on 128: 255 counts as +127 and 0 as
 * -128.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/mixer.h"

namespace {

using platform::MixChannel;
using platform::MixChannels;

// The channel gets a pointer to the caller's bytes, so data must outlive each mix that uses it and
// must not be resized in between; a temporary would leave the pointer dangling.
void Set(MixChannel& c, const std::vector<uint8_t>& data, int rate, float volume, float factor) {
  c.data = data.data();
  c.length = data.size();
  c.rate = rate;
  c.volume = volume;
  c.factor = factor;
  c.position = 0.0;
}

TEST(PlatformMixer, VolumeScalesTheSample) {
  std::vector<uint8_t> high(8, 255), low(8, 0);
  MixChannel ch[1];
  std::vector<int16_t> out(4);
  Set(ch[0], high, 1000, 1.0f, 1.0f);
  MixChannels(ch, 1, out.data(), out.size(), 1000);
  EXPECT_EQ(out[0], 127 * 256);
  Set(ch[0], high, 1000, 0.5f, 1.0f);
  MixChannels(ch, 1, out.data(), out.size(), 1000);
  EXPECT_EQ(out[3], 127 * 128);
  Set(ch[0], low, 1000, 1.0f, 1.0f);
  MixChannels(ch, 1, out.data(), out.size(), 1000);
  // (0 - 128) * 256 is exactly the lowest 16-bit value.
  EXPECT_EQ(out[0], -32768);
}

TEST(PlatformMixer, RateFactorStepsThroughTheSampleAndLoops) {
  std::vector<uint8_t> ramp = {128, 129, 130, 131};  // +0, +1, +2, +3
  MixChannel ch[1];
  std::vector<int16_t> out(8);

  // 1000 / 2000 moves on by half a byte per output value.
  Set(ch[0], ramp, 1000, 1.0f, 1.0f);
  MixChannels(ch, 1, out.data(), out.size(), 2000);  // half speed: each value twice
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 256, 256, 512, 512, 768, 768}));

  // 1000 * 2 / 2000 is a step of 1, so 8 values run through the 4 bytes twice.
  Set(ch[0], ramp, 1000, 1.0f, 2.0f);
  MixChannels(ch, 1, out.data(), out.size(), 2000);  // factor 2: every value, looping
  EXPECT_EQ(out, (std::vector<int16_t>{0, 256, 512, 768, 0, 256, 512, 768}));

  // The position carries over to the next buffer.
  Set(ch[0], ramp, 1000, 1.0f, 1.0f);
  std::vector<int16_t> a(3), b(3);
  MixChannels(ch, 1, a.data(), a.size(), 1000);
  MixChannels(ch, 1, b.data(), b.size(), 1000);
  // The first call stops at position 3, so this one starts with the last byte, +3 * 256 = 768, and
  // then wraps to the start.
  EXPECT_EQ(b, (std::vector<int16_t>{768, 0, 256}));
}

TEST(PlatformMixer, ChannelsShareTheRangeAndAdd) {
  std::vector<uint8_t> high(4, 255), mid(4, 192), low(4, 0);
  MixChannel ch[2];
  std::vector<int16_t> out(2);
  Set(ch[0], mid, 100, 1.0f, 1.0f);
  Set(ch[1], mid, 100, 0.25f, 1.0f);
  MixChannels(ch, 2, out.data(), out.size(), 100);
  // With two channels each step is worth 128 instead of 256: 64 * 128 + 64 * 0.25 * 128 = 10240.
  EXPECT_EQ(out[0], 64 * 128 + 64 * 32);
  Set(ch[0], high, 100, 1.0f, 1.0f);
  Set(ch[1], high, 100, 1.0f, 1.0f);
  MixChannels(ch, 2, out.data(), out.size(), 100);
  EXPECT_EQ(out[0], 2 * 127 * 128);
  Set(ch[0], low, 100, 1.0f, 1.0f);
  Set(ch[1], low, 100, 1.0f, 1.0f);
  MixChannels(ch, 2, out.data(), out.size(), 100);
  // Both at their lowest give 2 * -128 * 128, which just fits.
  EXPECT_EQ(out[0], -32768);
}

TEST(PlatformMixer, ToneAndNoiseAtTheTopVolumesNeverClip) {
  // The emulators' two samples: a 32-step sine and random noise, at the
  // volumes of $18FE volume 6 and 7 (tone 1.0, noise a quarter of it).
  std::vector<uint8_t> tone(32), noise(12232);
  for (int i = 0; i < 32; ++i)
    tone[i] = static_cast<uint8_t>(127.5 + 127.5 * std::sin((i * 360 / 32) * 3.14159265358979 / 180));
  uint32_t seed = 12345;
  // A fixed seed gives the same noise on each run; the unsigned product wraps, and the top byte is
  // taken.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  for (float factor : {0.78f, 1.0f, 1.41f}) {
    MixChannel ch[2];
    Set(ch[0], tone, 12000, 1.0f, factor);
    Set(ch[1], noise, 14000, 0.25f, factor);
    std::vector<int16_t> out(44100);
    MixChannels(ch, 2, out.data(), out.size(), 44100);
    int clipped = 0, peak = 0;
    for (int16_t v : out) {
      // A value at either end of the range counts as clipped. The most these volumes can reach is
      // 128 * 128 + 128 * 0.25 * 128 = 20480.
      clipped += v >= 32767 || v <= -32768;
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_EQ(clipped, 0) << "factor " << factor;
    // The tone alone peaks at 127 * 128 = 16256, so this fails if clipping is avoided by turning
    // everything down.
    EXPECT_GT(peak, 16000) << "still loud, factor " << factor;
  }
}

TEST(PlatformMixer, SilentAndEmptyChannels) {
  std::vector<uint8_t> high(4, 255);
  MixChannel ch[2];  // channel 1 has no sample
  // Filled with 1234 so that the zeros below must have been written by the mixer.
  std::vector<int16_t> out(6, 1234);
  Set(ch[0], high, 100, 0.0f, 1.0f);
  MixChannels(ch, 2, out.data(), out.size(), 100);
  for (int16_t v : out) EXPECT_EQ(v, 0);
  // 6 steps of 1 through 4 bytes end at 6 - 4 = 2.
  EXPECT_DOUBLE_EQ(ch[0].position, 2.0) << "a silent channel keeps its place";
  MixChannels(ch, 2, out.data(), out.size(), 0);  // no output rate: silence, no division
  EXPECT_EQ(out[0], 0);
}

}  // namespace
