// Every file varnoss writes (the assembler's ROM image, the F11 export, a
// snapshot from the save dialog and savestate.sna at exit) against every
// place where a write fails: the old file stays whole, nothing is left beside
// it, and the failure is reported (a message box with the file and why for
// what the user asked for, standard error and a false result at exit).
#include "common/testing/writer_faults.h"
#include "early_emulator/assembler.h"
#include "early_emulator/rom_export.h"
#include "early_emulator/snapshot.h"
#include "fixture.h"

namespace {

using suite::testing::FaultyFolder;
using suite::testing::WriteFault;

class VarnossWriteFault : public VarnossTest, public ::testing::WithParamInterface<WriteFault> {};

// An 8 KB ROM: its export and its snapshot outgrow an 800-byte file.
void LoadLargeRom() {
  for (int a = 0; a < 0x1000; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a * 13);
  for (int a = 0x2000; a < 0x3000; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a * 7);
  Shell.RomSize = 0x2000;
}

TEST_P(VarnossWriteFault, TheOldFileStaysAndTheFailureIsReported) {
  std::string source;
  for (int i = 0; i < 1200; ++i) source += "DB 1,2,3,4,5\n";   // 6,000 bytes
  struct Writer {
    const char* what;
    const char* target;
    FaultyFolder::Files inputs;
    bool asked;   // a file the user asked for: a message box
    void (*run)(platform::fake::FakeBackends&, const FaultyFolder&);
  } const writers[] = {
      {"assembler image", "GAME.bin", {{"GAME.asm", source}}, true,
       [](platform::fake::FakeBackends&, const FaultyFolder& folder) { AssembleAsmFile(folder / "GAME.asm"); }},
      {"ROM export", "out.asm", {}, true,
       [](platform::fake::FakeBackends& fakes, const FaultyFolder& folder) {
         LoadLargeRom();
         fakes.dialogs.answers = {folder / "out"};
         ExportRomAsm();
       }},
      {"snapshot from the save dialog", "saved.sna", {}, true,
       [](platform::fake::FakeBackends& fakes, const FaultyFolder& folder) {
         LoadLargeRom();
         fakes.dialogs.answers = {folder / "saved"};
         SaveSnapshotDialog();
       }},
      {"savestate.sna at exit", "savestate.sna", {{"varnoss", "the program"}}, false,
       [](platform::fake::FakeBackends&, const FaultyFolder& folder) {
         LoadLargeRom();
         // Where the folder is read-only the state folder cannot be made either.
         ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
         EXPECT_FALSE(SaveStateAtExit(folder.path()));
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    FaultyFolder folder(GetParam(), {{w.target, std::string(800, 'o')}}, w.inputs);
    if (!folder.ok()) GTEST_SKIP() << suite::testing::FaultName(GetParam()) << " cannot be made here";
    fakes.dialogs.messages.clear();
    w.run(fakes, folder);
    EXPECT_EQ(folder.Changes(), "");
    if (w.asked) {
      ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
      const std::string start = "ERROR - Cannot write file!  " + (folder / w.target) + "\n";
      EXPECT_EQ(fakes.dialogs.messages[0].text.substr(0, start.size()), start);
      EXPECT_GT(fakes.dialogs.messages[0].text.size(), start.size());   // and why
    } else {
      EXPECT_TRUE(fakes.dialogs.messages.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, VarnossWriteFault, ::testing::ValuesIn(suite::testing::kWriteFaults),
                         [](const auto& info) { return suite::testing::FaultId(info.param); });

}  // namespace
