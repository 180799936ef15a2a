// Every file morva writes, against every place where a write fails: the old
// file stays whole, nothing is left beside it, and the failure is reported (a
// message box for a save the user asked for, the log and standard error for
// the files written at exit).
#include "common/testing/writer_faults.h"
#include "shell/config.h"
#include "shell/recording.h"
#include "shell/snapshot.h"
#include "shell/sprite_editor.h"
#include "spine_fixture.h"
#include "toolchain/disassembler.h"

namespace spine {
namespace {

using suite::testing::FaultyFolder;
using suite::testing::WriteFault;

class MorvaWriteFault : public SpineTest, public ::testing::WithParamInterface<WriteFault> {
 protected:
  void TearDown() override {
    ResetRecorderState();
    ResetSpriteList();
    SpineTest::TearDown();
  }

  bool Logged(const std::string& text) const {
    for (const std::string& line : LogLines.Lines)
      if (line.rfind(text, 0) == 0) return true;
    return false;
  }
};

TEST_P(MorvaWriteFault, TheOldFileStaysAndTheFailureIsReported) {
  struct Writer {
    const char* what;
    std::vector<std::string> targets;
    bool asked;  // a save the user asked for: a message box
    void (*run)(platform::fake::FakeBackends&, const FaultyFolder&);
  } const writers[] = {
      {"snapshot", {"game.sna"}, true,
       [](platform::fake::FakeBackends& fakes, const FaultyFolder& folder) {
         fakes.dialogs.answers = {folder / "game"};
         SaveSnapshotDialog();
       }},
      {"savestate.sna and cfg.txt at exit", {"savestate.sna", "cfg.txt"}, false,
       [](platform::fake::FakeBackends&, const FaultyFolder& folder) {
         Loop.AppDir = folder.path();
         Loop.StateDir.clear();
         // Where the folder is read-only the state folder cannot be made either.
         ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
         SaveAtExit();
       }},
      {"recording", {"take.rec"}, true,
       [](platform::fake::FakeBackends& fakes, const FaultyFolder& folder) {
         Shell.Recording = 1;
         StartRecording();
         Recorder.Buffer.insert(Recorder.Buffer.end(), {0, 0, 101, 0});  // one input change
         fakes.dialogs.answers = {folder / "take"};
         SaveRecordingDialog();
         Shell.Recording = 0;
       }},
      {"sprites", {"ships.udg"}, true,
       [](platform::fake::FakeBackends& fakes, const FaultyFolder& folder) {
         fakes.dialogs.answers = {folder / "ships"};
         SaveSprites();
       }},
      {"F11 source", {"rom.asm"}, true,
       [](platform::fake::FakeBackends& fakes, const FaultyFolder& folder) {
         Shell.RomSize = 2;
         ConsoleMemory[0] = ConsoleMemory[1] = 0xC0;
         fakes.dialogs.answers = {folder / "rom"};
         DisassembleRomToAsm();
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    FaultyFolder::Files old;
    for (const std::string& name : w.targets) old[name] = std::string(6000, 'o');
    FaultyFolder folder(GetParam(), old);
    if (!folder.ok()) GTEST_SKIP() << suite::testing::FaultName(GetParam()) << " cannot be made here";
    ClearLog();
    fakes_.dialogs.messages.clear();
    w.run(fakes_, folder);
    EXPECT_EQ(folder.Changes(), "");
    if (w.asked) {
      ASSERT_EQ(fakes_.dialogs.messages.size(), 1u);
      const std::string start = "Cannot write file!  " + (folder / w.targets[0]) + "\n";
      EXPECT_EQ(fakes_.dialogs.messages[0].text.substr(0, start.size()), start);
      EXPECT_GT(fakes_.dialogs.messages[0].text.size(), start.size());   // and why
    } else {
      EXPECT_TRUE(fakes_.dialogs.messages.empty());
      for (const std::string& name : w.targets)
        EXPECT_TRUE(Logged("ERR:Cannot write file " + StateFileToWrite(name))) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MorvaWriteFault, ::testing::ValuesIn(suite::testing::kWriteFaults),
                         [](const auto& info) { return suite::testing::FaultId(info.param); });

}  // namespace
}  // namespace spine
