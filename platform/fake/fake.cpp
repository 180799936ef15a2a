// The fake backends' few out-of-line parts.
#include <algorithm>

#include "platform/fake/audio.h"
#include "platform/fake/dialogs.h"
#include "platform/fake/display.h"
#include "platform/fake/input.h"

namespace platform::fake {

// Failed attempts count in opens too, and leave the earlier spec, canvas and open state as they
// were.
bool FakeDisplay::Open(const WindowSpec& spec) {
  ++opens;
  if (fail_open) {
    error_ = "display could not be opened";
    return false;
  }
  // Compared before spec_ is overwritten. Reopening an open display at the same size keeps the
  // canvas as it is; after Close, even the same size goes through Resize.
  bool same = open_ && spec.width == spec_.width && spec.height == spec_.height &&
              canvas_.Width() > 0;
  spec_ = spec;
  if (!same) canvas_.Resize(spec.width, spec.height);
  open_ = true;
  return true;
}

float FakeInput::JoystickAxis(int j, int axis) const {
  if (j < 0 || j >= JoystickCount() || axis < 0 || axis >= 8) return 0.0f;
  return std::clamp(joysticks[j].axes[axis], -1.0f, 1.0f);
}

// The limit comes from the vector itself, since a test may give a joystick more or fewer than the
// default 16 buttons.
bool FakeInput::JoystickButton(int j, int button) const {
  if (j < 0 || j >= JoystickCount() || button < 0 ||
      button >= static_cast<int>(joysticks[j].buttons.size()))
    return false;
  return joysticks[j].buttons[button];
}

int FakeInput::JoystickButtonCount(int j) const {
  if (j < 0 || j >= JoystickCount()) return 0;
  return static_cast<int>(joysticks[j].buttons.size());
}

static bool ValidChannel(int c) { return c >= 0 && c < Audio::kChannels; }

// The call is recorded first with its raw values, so a bad channel or a volume of 1.5 shows up in
// calls, while Volume then reports 1.0. Starting a sample also puts the rate back to 1.
void FakeAudio::PlayLooping(int channel, const Sample& sample, float volume) {
  calls.push_back({Op::Play, channel, volume});
  if (!ValidChannel(channel)) return;
  samples[channel] = sample;
  volume_[channel] = std::clamp(volume, 0.0f, 1.0f);
  rate_[channel] = 1.0f;
}

void FakeAudio::SetVolume(int channel, float volume) {
  calls.push_back({Op::Volume, channel, volume});
  if (ValidChannel(channel)) volume_[channel] = std::clamp(volume, 0.0f, 1.0f);
}

void FakeAudio::SetRate(int channel, float factor) {
  calls.push_back({Op::Rate, channel, factor});
  // Kept within 1/64 to 64, so a factor of 0 is stored as 1/64.
  if (ValidChannel(channel)) rate_[channel] = std::clamp(factor, 1.0f / 64, 64.0f);
}

float FakeAudio::Volume(int channel) const { return ValidChannel(channel) ? volume_[channel] : 0.0f; }
float FakeAudio::Rate(int channel) const { return ValidChannel(channel) ? rate_[channel] : 1.0f; }

std::string FakeDialogs::OpenFile(const std::string& title, const std::string& filters,
                                  const std::string& initial_path) {
  // Recorded before the queue is checked, so a cancelled request is captured as well. The answers
  // are shared with SaveFile, so a test must queue them in the order of the calls.
  requests.push_back({false, title, filters, initial_path});
  if (answers.empty()) return "";
  std::string a = answers.front();
  answers.pop_front();
  return a;
}

std::string FakeDialogs::SaveFile(const std::string& title, const std::string& filters,
                                  const std::string& initial_path) {
  requests.push_back({true, title, filters, initial_path});
  if (answers.empty()) return "";
  std::string a = answers.front();
  answers.pop_front();
  return a;
}

void FakeDialogs::Message(const std::string& text, const std::string& caption) {
  messages.push_back({text, caption});
}

}  // namespace platform::fake
