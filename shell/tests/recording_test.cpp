// Input recordings: the file a scripted session writes, frame-exact playback
// with its loop, long recordings, and files that must not be played.
#include "shell/recording.h"

#include <algorithm>
#include <ostream>

#include "shell/files.h"
#include "shell/input.h"
#include "shell/library.h"
#include "spine_fixture.h"

static bool operator==(RecordedInput a, RecordedInput b) {
  return a.Direction == b.Direction && a.Buttons == b.Buttons;
}

static std::ostream& operator<<(std::ostream& os, RecordedInput in) {
  return os << "{dir " << int(in.Direction) << ", buttons " << int(in.Buttons) << "}";
}

namespace spine {
namespace {

namespace vk = platform::vk;

constexpr int kFireOfSet1 = vk::Numpad0;  // player B's extra key 1

// The entries of a recording file, each as its bytes.
std::vector<std::vector<uint8_t>> Entries(const std::vector<uint8_t>& file) {
  std::vector<std::vector<uint8_t>> out;
  size_t pos = kRecordingFileHead;
  while (pos < file.size() && file[pos] != kRecordingEndMarker) {
    const size_t n = file[pos] == 1 ? 5 : 4;
    out.emplace_back(file.begin() + static_cast<long>(pos),
                     file.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  return out;
}

class RecordingTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    ResetRecorderState();
    ResetInputState();
  }
  void TearDown() override {
    ResetRecorderState();
    ResetInputState();
    SpineTest::TearDown();
  }

  void StartGame() {
    WriteBytes(dir_ / "game.bin", CountingProgram(4096));
    ASSERT_TRUE(StartUp({(dir_ / "morva").string(), (dir_ / "game.bin").string()}));
    Passes(3);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(RunPass());
  }
  // What the record button does.
  static void RecordOn() {
    Shell.Recording = 1;
    StartRecording();
  }
  static void RecordOff() {
    SaveRecordingDialog();
    Shell.Recording = 0;
  }
  // The number of log lines that begin with `text`.
  static int Logged(const std::string& text) {
    int n = 0;
    for (const std::string& line : LogLines.Lines) n += line.rfind(text, 0) == 0;
    return n;
  }
  // A file head with the given library index and start state.
  static std::vector<uint8_t> Head(uint8_t library = 0) {
    std::vector<uint8_t> head(kRecordingFileHead, 0x33);
    head[8] = kRecordingMarker;
    head[9] = library;
    return head;
  }
};

TEST_F(RecordingTest, ScriptedSessionGivesTheExactFileAndPlaysBackFrameExact) {
  StartGame();
  const CpuState at_start = Cpu;
  const std::vector<uint8_t> ram(ConsoleMemory + 0x1800, ConsoleMemory + 0x1B00);
  RecordOn();
  for (int frame = 1; frame <= 150; ++frame) {
    if (frame == 101) fakes_.input.Press(kFireOfSet1);
    if (frame == 131) fakes_.input.Release(kFireOfSet1);
    Passes(1);
  }
  fakes_.dialogs.answers = {(dir_ / "take").string()};
  RecordOff();

  ASSERT_EQ(fakes_.dialogs.requests.size(), 1u);
  EXPECT_TRUE(fakes_.dialogs.requests[0].save);
  EXPECT_EQ(fakes_.dialogs.requests[0].title, "Save Movie Recording: Enter file name");
  EXPECT_EQ(fakes_.dialogs.requests[0].filters, "(*.REC) Movie Recording:rec");
  EXPECT_TRUE(Recorder.Buffer.empty());  // freed

  std::vector<uint8_t> want(8, 0);
  want.push_back(0xFE);
  want.push_back(0);  // a ROM from a file replays library game 0
  for (int r : at_start.R) want.push_back(static_cast<uint8_t>(r));
  want.push_back(static_cast<uint8_t>(at_start.IAR >> 8));
  want.push_back(static_cast<uint8_t>(at_start.IAR));
  want.push_back(static_cast<uint8_t>(at_start.Page));
  want.push_back(static_cast<uint8_t>(at_start.PSU));
  want.push_back(static_cast<uint8_t>(at_start.PSL));
  for (int e : at_start.RAS) {
    want.push_back(static_cast<uint8_t>(e >> 8));
    want.push_back(static_cast<uint8_t>(e));
  }
  want.insert(want.end(), ram.begin(), ram.end());
  want.insert(want.end(), {0, 0, 101, 0, 1, 0, 30, 0, 0x01, 0, 0, 19, 0, 0xFD});
  want.resize(1024, 0);
  EXPECT_EQ(ReadBytes(dir_ / "take.rec"), want);

  // Playback: 101 frames without input, 30 with the fire, one without, then
  // the recording starts over.
  LoadFile((dir_ / "take.rec").string());
  EXPECT_EQ(Shell.Playback, 2);
  std::string mismatches;
  for (int frame = 1; frame <= 400; ++frame) {
    Passes(1);
    const int phase = (frame - 1) % 132;
    const int want_buttons = phase >= 101 && phase <= 130 ? 0x01 : 0;
    if (ConsoleInput.LastFrame.Buttons != want_buttons || ConsoleInput.LastFrame.Direction != 0)
      mismatches += " " + std::to_string(frame);
    if (Shell.Playback != 1) mismatches += " off@" + std::to_string(frame);
    // Frames 1, 133, 265 ... start over: the first entry has just been read.
    if (phase == 0 && Recorder.EntryPosition != kRecordingStateSize + 4)
      mismatches += " no-restart@" + std::to_string(frame);
  }
  EXPECT_EQ(mismatches, "");

  // Console button 1 ends the playback; the keys count again.
  fakes_.input.Press(vk::F1);
  Passes(1);
  fakes_.input.Release(vk::F1);
  fakes_.input.Press(kFireOfSet1);
  Passes(2);
  EXPECT_EQ(Shell.Playback, 0);
  EXPECT_EQ(ConsoleInput.LastFrame.Buttons, 0x01);
}

TEST_F(RecordingTest, NoInputChangeGivesNoDialogAndNoFileAndSaysSo) {
  StartGame();
  RecordOn();
  Passes(50);
  fakes_.dialogs.answers = {(dir_ / "idle.rec").string()};
  ClearLog();
  RecordOff();
  EXPECT_TRUE(fakes_.dialogs.requests.empty());
  EXPECT_FALSE(fs::exists(dir_ / "idle.rec"));
  EXPECT_TRUE(Recorder.Buffer.empty());
  EXPECT_EQ(Logged("OK: Recording dropped - no input recorded"), 1);

  // A recording with an input change is offered, and nothing is logged.
  RecordOn();
  fakes_.input.Press(kFireOfSet1);
  Passes(3);
  fakes_.dialogs.answers = {""};
  ClearLog();
  RecordOff();
  EXPECT_EQ(fakes_.dialogs.requests.size(), 1u);
  EXPECT_EQ(LogLines.Count, 0);
}

// Each recording starts from the input held when it starts, not from what
// was in force at the end of the one before.
TEST_F(RecordingTest, EachRecordingStartsFromTheInputHeldThen) {
  StartGame();
  RecordOn();
  fakes_.input.Press(kFireOfSet1);
  Passes(10);                       // ends with the fire in force
  fakes_.dialogs.answers = {""};    // dropped
  RecordOff();
  fakes_.input.Release(kFireOfSet1);
  Passes(2);

  RecordOn();
  Passes(9);
  fakes_.input.Press(kFireOfSet1);
  Passes(11);
  EXPECT_EQ(Entries(RecordingFileBytes()),
            (std::vector<std::vector<uint8_t>>{{0, 0, 10, 0}, {0, 0, 10, 0}}));
  fakes_.dialogs.answers = {""};
  RecordOff();

  // Fire still held as the next one starts: the first stretch carries it.
  Passes(1);
  RecordOn();
  Passes(4);
  fakes_.input.Release(kFireOfSet1);
  Passes(4);
  EXPECT_EQ(Entries(RecordingFileBytes()),
            (std::vector<std::vector<uint8_t>>{{1, 0, 5, 0, 0x01}, {0, 0, 3, 0}}));
}

// More entries than the 64,225 bytes the buffer starts with, and a stretch
// longer than one entry can count, play back frame for frame.
TEST_F(RecordingTest, LongRecordingsGrowAndSplitLongStretches) {
  std::vector<RecordedInput> frames = {RecordedInput{}};  // frame 0: held at the start
  for (int i = 0; i < 20000; ++i)
    frames.push_back(i % 2 ? RecordedInput{0x11, 0x01} : RecordedInput{0x22, 0x00});
  frames.insert(frames.end(), 140000, RecordedInput{0x80, 0x00});
  frames.push_back(RecordedInput{0x00, 0x02});
  frames.insert(frames.end(), 5, RecordedInput{});
  const int last_change = static_cast<int>(frames.size()) - 5;

  Shell.Recording = 1;
  StartRecording();
  for (size_t f = 1; f < frames.size(); ++f) RecordingStep(frames[f]);
  const std::vector<uint8_t> file = RecordingFileBytes();
  EXPECT_GT(file.size(), kRecordingFileHead + 64225);
  EXPECT_EQ(file.size() % 1024, 0u);
  const auto entries = Entries(file);
  const std::vector<uint8_t> split = {0, 0xFF, 0xFF, 0x80};
  EXPECT_EQ(std::count(entries.begin(), entries.end(), split), 2);
  EXPECT_EQ(entries.back(), (std::vector<uint8_t>{0, 0, 4, 0}));  // the closing entry

  WriteBytes(dir_ / "long.rec", file);
  ASSERT_TRUE(LoadRecording((dir_ / "long.rec").string()));
  Recorder.PlaybackPath = (dir_ / "long.rec").string();
  EXPECT_EQ(Shell.Playback, 1);
  int wrong = 0;
  for (int f = 1; f <= last_change; ++f)
    if (!(PlaybackStep() == frames[static_cast<size_t>(f - 1)]) && ++wrong < 5)
      ADD_FAILURE() << "frame " << f;
  EXPECT_EQ(PlaybackStep(), RecordedInput{});       // the closing entry's one frame
  EXPECT_EQ(PlaybackStep(), frames[0]);             // from the start again
  EXPECT_EQ(Recorder.EntryPosition, kRecordingStateSize + 4);
  EXPECT_EQ(Shell.Playback, 1);
}

// A recording stops taking entries at its limit, and what it holds still plays.
TEST_F(RecordingTest, RecordingStopsGrowingAtItsLimit) {
  Shell.Recording = 1;
  StartRecording();
  for (int f = 0; f < 5000000 && !Recorder.Full; ++f)
    RecordingStep(f % 2 ? RecordedInput{1, 0} : RecordedInput{2, 0});
  ASSERT_TRUE(Recorder.Full);
  const size_t entries_end = Recorder.Buffer.size();
  RecordingStep(RecordedInput{3, 3});
  EXPECT_EQ(Recorder.Buffer.size(), entries_end);
  const std::vector<uint8_t> file = RecordingFileBytes();
  EXPECT_LE(file.size(), kRecordingFileHead + kMaxRecordingData + 1024);
  WriteBytes(dir_ / "full.rec", file);
  EXPECT_TRUE(LoadRecording((dir_ / "full.rec").string()));
}

TEST_F(RecordingTest, ARecordingStartsTheLibraryGameItNames) {
  std::vector<uint8_t> file = Head(5);
  file.insert(file.end(), {0, 0, 9, 0x04, 0xFD});
  WriteBytes(dir_ / "five.rec", file);
  Shell.LibraryShown = 1;
  LoadFile((dir_ / "five.rec").string());
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(Shell.Playback, 1);
  EXPECT_EQ(Shell.RomIndex, 5);
  EXPECT_EQ(Shell.LibraryShown, 0);
  EXPECT_EQ(Shell.RomSize, RomLibrary[5].Size);
  const std::vector<uint8_t> image = LibraryImage(5);
  ASSERT_GE(image.size(), 0x800u);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x800, ConsoleMemory));
  EXPECT_EQ(ConsoleMemory[0x1AD0], 0x33);  // the recorded RAM
  EXPECT_EQ(ConsoleInput.LastFrame.Direction, 0x04);
}

TEST_F(RecordingTest, FilesThatCannotBePlayedEndPlaybackAndLoadNothing) {
  std::vector<uint8_t> good = Head();
  good.insert(good.end(), {0, 0, 3, 0x01, 0xFD});
  good.resize(1024, 0);
  auto with = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = good;
    b[at] = v;
    return b;
  };
  auto cut = [&](size_t n) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
  };
  std::vector<uint8_t> entry_cut_short = cut(kRecordingFileHead);
  entry_cut_short.insert(entry_cut_short.end(), {1, 0, 5, 0});  // its button byte is missing

  const std::string not_recording = "ERR:Not a recording file ";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string log;  // the refusal, followed by the path
  } cases[] = {
      {"empty", {}, not_recording},
      {"only the filler and marker", cut(9), not_recording},
      {"wrong marker", with(8, 0xFF), not_recording},
      {"head cut short", cut(kRecordingFileHead - 1), not_recording},
      {"library index 54", with(9, 54), "ERR:Recording names no library game "},
      {"library index 255", with(9, 255), "ERR:Recording names no library game "},
      {"no entries", cut(kRecordingFileHead), "ERR:Recording has no whole entries "},
      {"end marker first", with(kRecordingFileHead, 0xFD), "ERR:Recording has no whole entries "},
      {"entry cut short", entry_cut_short, "ERR:Recording has no whole entries "},
      {"a folder", {}, "ERR:Cannot read file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = dir_ / "bad.rec";
    WriteBytes(path, c.bytes);
    if (std::string(c.name) == "a folder") {
      path = dir_ / "folder.rec";
      fs::create_directory(path);
    }
    LoadFile(path.string());
    EXPECT_EQ(Shell.Playback, 2);
    ClearLog();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Shell.Playback, 0);
    EXPECT_EQ(ConsoleMemory[0x1AD0], 0);  // the recorded RAM was not loaded
    EXPECT_EQ(Logged(c.log + path.string()), 1) << "said once";
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Logged(c.log + path.string()), 1) << "said once";
  }
}

TEST_F(RecordingTest, LoadedStateIsMaskedAndOversizedFilesAreReadOnlyToTheLimit) {
  std::vector<uint8_t> file = Head();
  file[18] = 0xFF;  // IAR $FFFF
  file[19] = 0xFF;
  file[20] = 0xFF;  // Page
  file[23] = 0xFF;  // return stack entry 0
  // Entries (0, 1, 0) on and on, past the limit, with no end marker.
  file.resize(kRecordingFileHead + kMaxRecordingData + 4096, 0);
  for (size_t i = kRecordingFileHead; i < file.size(); i += 4) file[i + 2] = 1;
  WriteBytes(dir_ / "big.rec", file);

  StartPlaybackOf((dir_ / "big.rec").string());
  ASSERT_TRUE(LoadRecording(Recorder.PlaybackPath));
  EXPECT_EQ(Logged("ERR:Recording read in part " + Recorder.PlaybackPath), 1);
  EXPECT_EQ(Cpu.IAR, 0x7FFF);
  EXPECT_EQ(Cpu.Page, 3);
  EXPECT_EQ(Cpu.RAS[0], 0x7F33);
  EXPECT_EQ(Cpu.R[0], 0x33);
  EXPECT_EQ(ConsoleMemory[0x1AFF], 0x33);
  EXPECT_EQ(Recorder.Buffer.size(), kRecordingStateSize + kMaxRecordingData);
  EXPECT_EQ(Recorder.EndPosition, Recorder.Buffer.size());

  // Playing to the end of what was read loops instead of reading on.
  Recorder.EntryPosition = Recorder.EndPosition - 4;
  Recorder.Countdown = 0;
  PlaybackStep();
  PlaybackStep();
  EXPECT_EQ(Recorder.EntryPosition, kRecordingStateSize + 4);
  EXPECT_EQ(Shell.Playback, 1);
  // The restart reset the console (which empties the log) and said nothing.
  EXPECT_EQ(Logged("ERR:Recording read in part "), 0) << "not again on every loop";
}

}  // namespace
}  // namespace spine
