// Console sound: the two samples, rate and volume from the pitch and sound
// registers, the silence rules and change-only updates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "cpu/cpu.h"
#include "platform/fake/backends.h"
#include "platform/mixer.h"
#include "shell/sound.h"
#include "shell/state.h"

namespace {

using Op = platform::fake::FakeAudio::Op;

// Drives the console's sound through its two registers and checks what reaches a fake audio
// backend. Registers writes the pitch and volume bytes into ConsoleMemory, Pass runs one
// UpdateSound and hands back the audio calls it made, and Volume and Rate read where a channel
// stands afterwards. Shell, Sound and ConsoleMemory are globals that last from pass to pass, and
// the tests of change-only updates build on that. SetUp puts them back to a known start, so tests
// that loop over cases call it again by hand before each case.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.Install();
    ResetShellState();
    ResetSoundState();
    // The library view silences both channels, so it has to be closed before a test can expect any
    // sound.
    Shell.LibraryShown = 0;
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  }
  // The fakes die with the fixture: leave no backend pointing at them.
  void TearDown() override { platform::Use({}); }


  // Bits the video chip owns are set too: the sound must ignore them.
  static void Registers(int pitch, int volume, int tone, int noise) {
    // Pitch takes the low seven bits, 0 to 127: pitch 64 is stored as 0xC0.
    ConsoleMemory[0x18FD] = static_cast<uint8_t>(0x80 | pitch);
    // Volume must stay within 0 to 7 and the two switches within 0 and 1, or they spill into each
    // other's bits. Volume 1 with tone on and noise off gives 0xE0 | 1 | 8 = 0xE9.
    ConsoleMemory[0x18FE] = static_cast<uint8_t>(0xE0 | volume | tone << 3 | noise << 4);
  }

  // Runs one pass and gives the audio calls it made.
  std::vector<platform::fake::FakeAudio::Call> Pass() {
    // Emptying the log first means the result holds this pass alone, so an empty result proves
    // that nothing was sent.
    fakes.audio.ClearCalls();
    UpdateSound();
    return fakes.audio.calls;
  }

  float Volume(int channel) const { return fakes.audio.Volume(channel); }
  float Rate(int channel) const { return fakes.audio.Rate(channel); }

  platform::fake::FakeBackends fakes;
};

TEST_F(SoundTest, SamplesAsBuiltAndStartedSilent) {
  const platform::Sample tone = MakeToneSample();
  EXPECT_EQ(tone.rate, 12000);
  // One sine-like period of 32 unsigned samples around 127. At 12000 samples a second that is
  // 12000 / 32 = 375 Hz, the base pitch the mixer test counts on.
  const std::vector<uint8_t> expected = {127, 151, 175, 196, 217, 233, 244, 252, 255, 252, 245,
                                         234, 217, 198, 177, 154, 127, 103, 79,  58,  37,  21,
                                         10,  2,   0,   2,   9,   20,  37,  56,  77,  100};
  EXPECT_EQ(tone.data, expected);

  CreateSoundSamples();
  ASSERT_EQ(fakes.audio.calls.size(), 2u);
  // A set, because the order in which the two channels start doesn't matter. Two calls giving two
  // different channels also rules out one being started twice.
  std::set<int> channels;
  for (const auto& call : fakes.audio.calls) {
    EXPECT_EQ(call.op, Op::Play);
    EXPECT_EQ(call.value, 0.0f);
    channels.insert(call.channel);
  }
  EXPECT_EQ(channels, (std::set<int>{kToneChannel, kNoiseChannel}));
  EXPECT_EQ(fakes.audio.samples[kToneChannel].data, expected);

  const platform::Sample& noise = fakes.audio.samples[kNoiseChannel];
  EXPECT_EQ(noise.rate, 14000);
  ASSERT_EQ(noise.data.size(), 12232u);
  const std::set<uint8_t> values(noise.data.begin(), noise.data.end());
  // 12232 bytes over 256 values is about 48 of each, so a value missing by chance is very unlikely
  // and the limit leaves room for it.
  EXPECT_GT(values.size(), 250u);  // random bytes over the whole range
}

TEST_F(SoundTest, RateAndVolumeFromRegisters) {
  struct Case {
    int pitch, volume;
    float rate, loudness;
  };
  // The rates fit 1 / rate = 1 + (pitch - 64) * 11 / 2400: pitch 100 gives 1.165, hence 0.8583691.
  // Loudness is 0.7 + 0.05 * volume, capped at 1, so volume 2 gives 0.8 while 6 and 7 both give 1.
  const Case cases[] = {
      {64, 1, 1.0f, 0.75f},        {1, 6, 1.4059754f, 1.0f}, {127, 7, 0.7759457f, 1.0f},
      {32, 3, 1.171875f, 0.85f},   {100, 2, 0.8583691f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " volume " << c.volume);
    SetUp();
    Registers(c.pitch, c.volume, 1, 1);
    Pass();
    EXPECT_FLOAT_EQ(Rate(kToneChannel), c.rate);
    EXPECT_FLOAT_EQ(Rate(kNoiseChannel), c.rate);
    EXPECT_FLOAT_EQ(Volume(kToneChannel), c.loudness);
    // Noise plays at a quarter of the tone's loudness: 0.75 becomes 0.1875.
    EXPECT_FLOAT_EQ(Volume(kNoiseChannel), c.loudness / 4);
    EXPECT_EQ(Shell.ToneRunning, 1);
  }
}

TEST_F(SoundTest, EachChannelOnlyWithItsBit) {
  Registers(64, 1, 1, 0);
  Pass();
  EXPECT_FLOAT_EQ(Volume(kToneChannel), 0.75f);
  EXPECT_EQ(Volume(kNoiseChannel), 0.0f);
  EXPECT_EQ(Sound.ToneOn, 1);
  EXPECT_EQ(Sound.NoiseOn, 0);

  SetUp();
  Registers(127, 5, 0, 1);
  Pass();
  EXPECT_EQ(Volume(kToneChannel), 0.0f);
  EXPECT_EQ(Rate(kToneChannel), 1.0f);  // untouched
  EXPECT_FLOAT_EQ(Volume(kNoiseChannel), 0.95f / 4);
  EXPECT_FLOAT_EQ(Rate(kNoiseChannel), 0.7759457f);
  EXPECT_EQ(Shell.ToneRunning, 0);
}

// From both channels audible, each condition silences both in the same pass;
// the noise too when it plays alone.
TEST_F(SoundTest, SilenceRules) {
  struct Case {
    const char* name;
    std::function<void()> apply;
  };
  // Each entry makes one change to a sounding console. The two register entries keep the remaining
  // bits, so the channel switches stay on and the zero alone has to cause the silence.
  const Case cases[] = {
      {"paused", [] { Shell.Paused = 1; }},
      {"library shown", [] { Shell.LibraryShown = 1; }},
      {"open dialog pending", [] { Shell.PendingAction = 1; }},
      {"save dialog pending", [] { Shell.PendingAction = 2; }},
      {"silence request", [] { Shell.PendingAction = 3; }},
      {"sound off", [] { Shell.SoundOff = 1; }},
      {"sprite editor holds the processor", [] { Shell.SpriteView = 2; }},
      {"pitch 0", [] { ConsoleMemory[0x18FD] = 0x80; }},
      {"volume 0", [] { ConsoleMemory[0x18FE] &= ~7; }},
  };
  for (int tone = 0; tone < 2; ++tone) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (tone ? ", tone and noise" : ", noise alone"));
      SetUp();
      Registers(64, 3, tone, 1);
      Pass();
      // Without sound beforehand, the silence checked below would prove nothing.
      ASSERT_GT(Volume(kNoiseChannel), 0.0f);
      c.apply();
      Pass();
      EXPECT_EQ(Volume(kToneChannel), 0.0f);
      EXPECT_EQ(Volume(kNoiseChannel), 0.0f);
      Pass();  // and it stays silent
      EXPECT_EQ(Volume(kToneChannel), 0.0f);
      EXPECT_EQ(Volume(kNoiseChannel), 0.0f);
    }
  }
}

// SpriteView 1 leaves the sound running; the value 2 in SilenceRules is the one that stops it.
TEST_F(SoundTest, SpriteViewWithoutHoldingKeepsSound) {
  Registers(64, 3, 1, 1);
  Shell.SpriteView = 1;
  Pass();
  EXPECT_GT(Volume(kToneChannel), 0.0f);
  EXPECT_GT(Volume(kNoiseChannel), 0.0f);
}

TEST_F(SoundTest, SetOnlyOnChange) {
  Registers(64, 3, 1, 1);
  EXPECT_EQ(Pass().size(), 4u);  // two rates, two volumes
  EXPECT_TRUE(Pass().empty());
  EXPECT_TRUE(Pass().empty());

  Registers(70, 3, 1, 1);  // pitch change
  auto calls = Pass();
  // A new pitch sends the volumes again along with the rates, for both channels, hence four calls
  // and not two.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_FLOAT_EQ(Rate(kToneChannel), SoundRateFactor(70));
  EXPECT_TRUE(Pass().empty());

  Registers(70, 5, 1, 1);  // volume change
  EXPECT_EQ(Pass().size(), 4u);
  EXPECT_FLOAT_EQ(Volume(kToneChannel), 0.95f);

  // Changes of the video chip's bits alone are no change.
  ConsoleMemory[0x18FD] ^= 0x80;
  // Flips bits 5 to 7 alone: 0xFD becomes 0x1D, with volume 5 and both switches untouched.
  ConsoleMemory[0x18FE] ^= 0xE0;
  EXPECT_TRUE(Pass().empty());
}

TEST_F(SoundTest, ToneBitBackWaitsForAChange) {
  Registers(64, 3, 1, 0);
  Pass();
  Registers(64, 3, 0, 0);
  Pass();
  EXPECT_EQ(Volume(kToneChannel), 0.0f);
  EXPECT_EQ(Shell.ToneRunning, 0);
  // Only the switch returns here. Pitch and volume equal the last ones applied, so the update sees
  // no change and leaves the tone at volume 0.
  Registers(64, 3, 1, 0);
  Pass();
  Pass();
  EXPECT_EQ(Volume(kToneChannel), 0.0f);  // same pitch and volume: still silent
  Registers(65, 3, 1, 0);
  Pass();
  EXPECT_FLOAT_EQ(Volume(kToneChannel), 0.85f);
  EXPECT_EQ(Shell.ToneRunning, 1);
}

TEST_F(SoundTest, ZeroPitchOrVolumeThenBack) {
  Registers(64, 3, 1, 1);
  Pass();
  Registers(0, 3, 1, 1);
  Pass();
  EXPECT_EQ(Volume(kToneChannel), 0.0f);
  Registers(90, 3, 1, 1);
  Pass();
  EXPECT_FLOAT_EQ(Volume(kToneChannel), 0.85f);
  EXPECT_FLOAT_EQ(Rate(kToneChannel), SoundRateFactor(90));
  Registers(90, 0, 1, 1);
  Pass();
  EXPECT_EQ(Volume(kToneChannel), 0.0f);
  // Volume 7 would come to 1.05 and is capped at 1, which leaves the noise at 0.25.
  Registers(90, 7, 1, 1);
  Pass();
  EXPECT_FLOAT_EQ(Volume(kToneChannel), 1.0f);
  EXPECT_FLOAT_EQ(Volume(kNoiseChannel), 0.25f);
}

// After a pause, a pending action or a mute the settings come back in the
// first pass after it, with unchanged registers.
TEST_F(SoundTest, ReappliedWhenSilenceEnds) {
  struct Case {
    const char* name;
    std::function<void(int)> set;
  };
  // The sprite editor goes back to 1 and not 0: the view stays open but no longer stops the sound.
  const Case cases[] = {
      {"pause", [](int on) { Shell.Paused = on; }},
      {"pending action", [](int on) { Shell.PendingAction = on ? 3 : 0; }},
      {"sound off", [](int on) { Shell.SoundOff = on; }},
      {"sprite editor", [](int on) { Shell.SpriteView = on ? 2 : 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Registers(64, 3, 1, 1);
    Pass();
    c.set(1);
    Pass();
    const auto silent = Pass();  // every pass while silenced sets volume 0 only
    for (const auto& call : silent) {
      EXPECT_EQ(call.op, Op::Volume);
      EXPECT_EQ(call.value, 0.0f);
    }
    c.set(0);
    // Unlike a tone bit that comes back, the end of these silences needs no register change to
    // restore rate and volume.
    Pass();
    EXPECT_FLOAT_EQ(Volume(kToneChannel), 0.85f);
    EXPECT_FLOAT_EQ(Volume(kNoiseChannel), 0.85f / 4);
    EXPECT_EQ(Shell.ToneRunning, 1);
    EXPECT_TRUE(Pass().empty());
  }
}

TEST_F(SoundTest, SilenceSoundStopsBothChannels) {
  Registers(64, 3, 1, 1);
  Pass();
  // Acts at once, with no UpdateSound pass in between.
  SilenceSound();
  EXPECT_EQ(Volume(kToneChannel), 0.0f);
  EXPECT_EQ(Volume(kNoiseChannel), 0.0f);
}

// The tone as the mixer plays it: 375 Hz times the rate factor of the pitch.
TEST_F(SoundTest, TonePitchThroughTheMixer) {
  const platform::Sample tone = MakeToneSample();
  constexpr int kOutputRate = 44100;
  // Two seconds of output, enough for several hundred periods at the lowest pitch tested.
  constexpr int kFrames = kOutputRate * 2;
  for (int pitch : {1, 64, 100, 127}) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitch);
    SetUp();
    Registers(pitch, 3, 1, 0);
    Pass();
    platform::MixChannel channel;
    channel.data = tone.data.data();
    channel.length = tone.data.size();
    channel.rate = tone.rate;
    channel.volume = Volume(kToneChannel);
    channel.factor = Rate(kToneChannel);
    std::vector<int16_t> out(kFrames);
    platform::MixChannels(&channel, 1, out.data(), out.size(), kOutputRate);

    // Rising crossings of a level near the centre line: one per period.
    std::vector<int> rising;
    for (int i = 1; i < kFrames; ++i)
      if (out[i - 1] < -256 && out[i] >= -256) rising.push_back(i);
    // Also guards the lines below, which need at least two crossings to read both ends and divide
    // by their distance.
    ASSERT_GT(rising.size(), 100u);
    // N crossings enclose N - 1 periods. Measuring from first to last spreads the one-frame
    // rounding over nearly two seconds, so the error stays far below the 0.5 Hz allowed.
    const double hz =
        (rising.size() - 1) * static_cast<double>(kOutputRate) / (rising.back() - rising.front());
    EXPECT_NEAR(hz, 375.0 * SoundRateFactor(pitch), 0.5);
  }
  EXPECT_NEAR(375.0 * SoundRateFactor(64), 375.0, 1e-6);
  EXPECT_NEAR(375.0 * SoundRateFactor(100), 321.9, 0.05);
}

}  // namespace
