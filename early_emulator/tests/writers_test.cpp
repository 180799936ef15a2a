// Every file varnoss writes (the assembler's ROM image, the F11 export, a
// snapshot from the save dialog and savestate.sna at exit) against a device
// that is always full and a file system with no room left: the failure is
// shown and the old file stays whole, with no temporary left beside it.
#include <filesystem>
#include <functional>

#include "common/atomic_file.h"
#include "common/testing/fault_injection.h"
#include "early_emulator/assembler.h"
#include "early_emulator/rom_export.h"
#include "early_emulator/snapshot.h"
#include "fixture.h"

namespace {

using suite::testing::ReadWholeFile;
using suite::testing::WriteWholeFile;

struct WriterCase {
  const char* name;
  const char* file;   // the file the writer replaces, in the folder it is given
  std::function<void(VarnossTest&, const std::string& folder)> prepare;
  // Gives the writer's own result where it has one (true: written), else false.
  std::function<bool(platform::fake::FakeBackends&, const std::string& folder)> write;
};

class VarnossWritersTest : public VarnossTest {
 protected:
  // A ROM large enough that its export and its snapshot outgrow the room left.
  static void LoadLargeRom() {
    for (int a = 0; a < 0x1000; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a * 13);
    for (int a = 0x2000; a < 0x3000; ++a) ConsoleMemory[a] = static_cast<uint8_t>(a * 7);
    Shell.RomSize = 0x2000;
  }

  static std::vector<WriterCase> Cases() {
    return {
        {"assembler image", "GAME.bin",
         [](VarnossTest&, const std::string& folder) {
           std::string source;
           for (int i = 0; i < 1200; ++i) source += "DB 1,2,3,4,5\n";   // 6,000 bytes
           WriteWholeFile(folder + "/GAME.asm", source);
         },
         [](platform::fake::FakeBackends&, const std::string& folder) {
           AssembleAsmFile(folder + "/GAME.asm");
           return false;
         }},
        {"ROM export", "out.asm", [](VarnossTest&, const std::string&) { LoadLargeRom(); },
         [](platform::fake::FakeBackends& fakes, const std::string& folder) {
           fakes.dialogs.answers = {folder + "/out.asm"};
           ExportRomAsm();
           return false;
         }},
        {"snapshot from the save dialog", "saved.sna",
         [](VarnossTest&, const std::string&) { LoadLargeRom(); },
         [](platform::fake::FakeBackends& fakes, const std::string& folder) {
           fakes.dialogs.answers = {folder + "/saved.sna"};
           SaveSnapshotDialog();
           return false;
         }},
        {"savestate.sna at exit", "savestate.sna",
         [](VarnossTest&, const std::string& folder) {
           WriteWholeFile(folder + "/varnoss", "program");
           LoadLargeRom();
         },
         [](platform::fake::FakeBackends&, const std::string& folder) {
           return SaveStateAtExit(folder);
         }},
    };
  }

  // Only the old file, and what the test put there itself, may be left.
  static void ExpectNoTemporaries(const std::string& folder, const WriterCase& c) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(suite::IsTemporaryFor(folder + "/" + c.file, name)) << name;
    }
  }

  void Begin() {
    SetUp();
    fakes.dialogs.messages.clear();
    fakes.dialogs.answers.clear();
  }

  void ExpectReported(bool written) {
    EXPECT_FALSE(written);
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].text.rfind("ERROR - Cannot write file!  ", 0), 0u)
        << fakes.dialogs.messages[0].text;
  }
};

TEST_F(VarnossWritersTest, FullDeviceIsReported) {
  for (const WriterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Begin();
    const std::string folder = dir.string();
    c.prepare(*this, folder);
    std::filesystem::create_symlink("/dev/full", folder + "/" + c.file);
    ExpectReported(c.write(fakes, folder));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + c.file));
    ExpectNoTemporaries(folder, c);
    TearDown();
  }
}

TEST_F(VarnossWritersTest, FullDiskKeepsTheOldFile) {
  for (const WriterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Begin();
    suite::testing::TinyFileSystem disk("size=64k");
    if (!disk.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string folder = disk.path();
    c.prepare(*this, folder);
    const std::string old(800, 'k');   // the good file of an earlier run
    WriteWholeFile(disk / c.file, old);
    // Fill what is left.
    {
      std::FILE* f = std::fopen((disk / "filler").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      const std::string block(4096, 'f');
      while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
    ExpectReported(c.write(fakes, folder));
    const std::string now = ReadWholeFile(disk / c.file);
    EXPECT_TRUE(now == old) << c.file << " is now " << now.size() << " bytes";
    ExpectNoTemporaries(folder, c);
    TearDown();
  }
}

}  // namespace
