// Audio for tests: no device; every call is recorded in order.
#pragma once

#include <array>
#include <vector>

#include "platform/audio.h"

namespace platform::fake {

class FakeAudio : public Audio {
 public:
  enum class Op { Play, Volume, Rate };
  struct Call {
    Op op;
    int channel;
    float value;  // volume for Play and Volume, factor for Rate
  };

  bool Open() override { open_ = !fail_open; return open_; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void PlayLooping(int channel, const Sample& sample, float volume) override;
  void SetVolume(int channel, float volume) override;
  void SetRate(int channel, float factor) override;
  float Volume(int channel) const override;
  float Rate(int channel) const override;

  std::vector<Call> calls;
  std::array<Sample, kChannels> samples{};  // what each channel plays
  bool fail_open = false;
  void ClearCalls() { calls.clear(); }

 private:
  bool open_ = false;
  std::array<float, kChannels> volume_{};
  std::array<float, kChannels> rate_{1.0f, 1.0f};
};

}  // namespace platform::fake
