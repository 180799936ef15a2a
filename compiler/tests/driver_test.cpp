// Source file to ROM image file: output path, level files from the source's
// folder, no file after an error, and the program's exit status and messages.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/testing/writer_faults.h"
#include "compiler/compiler.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each test works in a temp folder named after the test. CompileFile puts the image next to the
// source, so sources, level files and images all stay inside that folder.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pellandro_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short leaves its folder behind. An old game.bin in it would break the
    // tests that expect no image, so the folder is emptied before use as well as after.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the full path, so the call can be passed straight to CompileFile. The stream is a
  // temporary and closes at the end of its statement, which means the text is on disk before the
  // path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // A file that cannot be opened reads as empty, so an empty result does not prove that the file
  // exists.
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A level file whose byte i is (i * 7 + seed) & $FF.
  void WriteLevel(const std::string& name, int seed, int size = kLevelFileSize) {
    std::string data;
    for (int i = 0; i < size; ++i) data += static_cast<char>((i * 7 + seed) & 0xFF);
    Write(name, data);
  }

  fs::path dir_;
};

// Only a dot in the last path part starts an extension: the dot in folder "b.c" is left alone and
// ".bin" is appended to "game".
TEST_F(DriverTest, OutputPathReplacesTheExtension) {
  EXPECT_EQ(OutputPathFor("/a/b/game.txt"), "/a/b/game.bin");
  EXPECT_EQ(OutputPathFor("game.bas"), "game.bin");
  EXPECT_EQ(OutputPathFor("/a/b.c/game"), "/a/b.c/game.bin");
  EXPECT_EQ(OutputPathFor("x"), "x.bin");
}

// The five bytes are 2650 code: 07 05 loads 5 into R3, and CF 18 D0 stores R3 at $18D0, the
// address given to the first variable.
TEST_F(DriverTest, WritesTheImageBesideTheSource) {
  const std::string source = Write("game.txt", "a=5\n");
  const FileResult r = CompileFile(source);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.output_path, (dir_ / "game.bin").string());
  EXPECT_EQ(Read(dir_ / "game.bin"), (Bytes{0x07, 0x05, 0xCF, 0x18, 0xD0}));
}

// A source without statements still succeeds and creates a file of zero bytes. The existence check
// comes first because fs::file_size throws when the file is missing.
TEST_F(DriverTest, CommentsOnlyGiveAnEmptyImage) {
  ASSERT_TRUE(CompileFile(Write("empty.txt", "rem nothing\n")).ok);
  ASSERT_TRUE(fs::exists(dir_ / "empty.bin"));
  EXPECT_EQ(fs::file_size(dir_ / "empty.bin"), 0u);
}

TEST_F(DriverTest, NoFileIsWrittenAfterAnError) {
  std::string source = "a=1\nfoo\n";
  for (int i = 0; i < 100; ++i) source += "bar" + std::to_string(i) + "\n";
  const FileResult r = CompileFile(Write("bad.txt", source));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Code Error - Unknown command! foo");
  EXPECT_FALSE(fs::exists(dir_ / "bad.bin"));
  // An older image stays as it was.
  Write("bad.bin", "old");
  EXPECT_FALSE(CompileFile((dir_ / "bad.txt").string()).ok);
  EXPECT_EQ(Read(dir_ / "bad.bin"), (Bytes{'o', 'l', 'd'}));
}

// The output path of prog.bin is prog.bin itself. The source must keep its 4 bytes, "a=5" and the
// newline.
TEST_F(DriverTest, RefusesToOverwriteTheSource) {
  const std::string source = Write("prog.bin", "a=5\n");
  const FileResult r = CompileFile(source);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "File Error - The ROM image would overwrite the source file! " + source);
  EXPECT_EQ(Read(source).size(), 4u);
}

TEST_F(DriverTest, MissingOrOversizedSourceIsReported) {
  const std::string missing = (dir_ / "none.txt").string();
  EXPECT_EQ(CompileFile(missing).message, "File Error - Cannot open the source file! " + missing);
  // The first 40 characters end just before the "!", so this checks the kind of error and leaves
  // the path out of the comparison.
  EXPECT_EQ(CompileFile(dir_.string() + "/").message.substr(0, 40), "File Error - Cannot open the source file");
  // One byte over the limit, and newlines only, so that size is the one thing wrong with this
  // source.
  const std::string big = Write("big.txt", std::string(kMaxSourceBytes + 1, '\n'));
  EXPECT_EQ(CompileFile(big).message, "File Error - Source file too large! " + big);
}

TEST_F(DriverTest, LoadLevelCopiesTheFileBehindTheCode) {
  WriteLevel("Level.dat", 3);  // found whatever its case
  const std::string source = Write("game.txt", "loadlevel \"level.dat\"\n");
  const FileResult r = CompileFile(source);
  ASSERT_TRUE(r.ok) << r.message;
  const Bytes image = Read(dir_ / "game.bin");
  ASSERT_EQ(image.size(), 40u + kLevelDataSize);
  // From the WriteLevel formula with seed 3: 0 * 7 + 3 = 3 and 1 * 7 + 3 = 10. These two bytes are
  // built into the code as immediates and are not part of the data block.
  const int b0 = 3, b1 = 10;  // file bytes 0 and 1
  // Data at D = $28: blocks at $28, $A8, $178; each loop reads from D-1 indexed by R1.
  const Bytes code = {
      0x04, b0, 0xCC, 0x19, 0xF8, 0x04, b1, 0xCC, 0x19, 0xF9,      // LODI,R0; STRA,R0 mode, colours
      0x05, 0x7F, 0x0D, 0x60, 0x27, 0xCD, 0x79, 0x7F, 0xF9, 0x78,  // 127 pattern bytes
      0x05, 0xD0, 0x0D, 0x60, 0xA7, 0xCD, 0x77, 0xFF, 0xF9, 0x78,  // 208 bytes to $1800
      0x05, 0xD0, 0x0D, 0x61, 0x77, 0xCD, 0x79, 0xFF, 0xF9, 0x78,  // 208 bytes to $1A00
  };
  // Each loop counts R1 down and ends when it reaches 0, so offset 0 is never read and both base
  // addresses are one too low. In the first loop R1 runs from $7F to 1, which reads $27 + $7F =
  // $A6 down to $27 + 1 = $28.
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 40), code);
  // The data starts with file byte 2, since bytes 0 and 1 went into the code. The first value is
  // therefore 2 * 7 + 3 = 17.
  for (int i = 0; i < kLevelDataSize; ++i)
    ASSERT_EQ(image[40 + static_cast<size_t>(i)], ((i + 2) * 7 + 3) & 0xFF) << "data byte " << i;
}

// Three loadlevel statements use two names, so the image holds two data blocks. Quotes are not
// part of the name: "a.dat" in quotes shares the block of plain a.dat.
TEST_F(DriverTest, LevelFilesShareOneCopyPerName) {
  WriteLevel("a.dat", 1);
  WriteLevel("b.dat", 2);
  const FileResult r = CompileFile(Write("game.txt", "loadlevel a.dat\nloadlevel b.dat\nloadlevel \"a.dat\"\ncls\n"));
  ASSERT_TRUE(r.ok) << r.message;
  const Bytes image = Read(dir_ / "game.bin");
  // 40 bytes for each loadlevel and 16 for cls give 136, the address where the data begins.
  const size_t code = 3 * 40 + 16;
  ASSERT_EQ(image.size(), code + 2 * kLevelDataSize);
  // Bytes 13 and 14 of a loadlevel statement hold the source address of its first loop. The mask
  // removes the index bits from the high byte, and 1 is added because the loop's base is D-1: 60
  // 27 gives $27 + 1 = $28.
  auto data_address = [&](size_t statement) { return (image[statement * 40 + 13] & 0x1F) * 256 + image[statement * 40 + 14] + 1; };
  EXPECT_EQ(data_address(0), static_cast<int>(code));
  EXPECT_EQ(data_address(1), static_cast<int>(code + kLevelDataSize));
  EXPECT_EQ(data_address(2), static_cast<int>(code));
  EXPECT_EQ(image[code], (2 * 7 + 1) & 0xFF);
  EXPECT_EQ(image[code + kLevelDataSize], (2 * 7 + 2) & 0xFF);
  // The code of the last statement is intact in front of the data.
  EXPECT_EQ(image[code - 16], 0x20);
}

// Pass 1 cannot know p yet and writes less for the first line than pass 2;
// the data still ends up behind the final code, not under it.
TEST_F(DriverTest, LevelDataFollowsTheFinalCode) {
  WriteLevel("a.dat", 5);
  const FileResult r = CompileFile(Write("game.txt", "setsoundpitch p\nloadlevel a.dat\np=1\n"));
  ASSERT_TRUE(r.ok) << r.message;
  const Bytes image = Read(dir_ / "game.bin");
  // Final sizes: 11 bytes for setsoundpitch, 40 for loadlevel and 5 for p=1, so the data must
  // start at 56. An address taken from the shorter first pass would be too low.
  const size_t code = 11 + 40 + 5;
  ASSERT_EQ(image.size(), code + kLevelDataSize);
  // Loads $18FD, keeps its top bit with AND $80, ORs in p from $18D0 and stores the result back.
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 11),
            (Bytes{0x0F, 0x18, 0xFD, 0x47, 0x80, 0x6F, 0x18, 0xD0, 0xCF, 0x18, 0xFD}));
  EXPECT_EQ(Bytes(image.begin() + 51, image.begin() + 56), (Bytes{0x07, 0x01, 0xCF, 0x18, 0xD0}));
  // The loadlevel code starts at offset 11, behind setsoundpitch, so its address bytes are at 24
  // and 25.
  EXPECT_EQ((image[11 + 13] & 0x1F) * 256 + image[11 + 14] + 1, static_cast<int>(code));
  EXPECT_EQ(image[code], (2 * 7 + 5) & 0xFF);
}

TEST_F(DriverTest, BadLevelFilesAreReported) {
  // One byte below and one above the required length, so the size check has to be exact.
  WriteLevel("short.dat", 0, kLevelFileSize - 1);
  WriteLevel("long.dat", 0, kLevelFileSize + 1);
  fs::create_directories(dir_ / "folder.dat");
  std::string many;
  // 32 different names, l0 to l31. The expected message names l31, so 31 level files are accepted
  // and the next one is refused.
  for (int i = 0; i < 32; ++i) {
    WriteLevel("l" + std::to_string(i), i);
    many += "loadlevel l" + std::to_string(i) + "\n";
  }
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"loadlevel none.dat", "File Error - Cannot open level file! " + (dir_ / "none.dat").string()},
      {"loadlevel folder.dat", "File Error - Cannot open level file! " + (dir_ / "folder.dat").string()},
      {"loadlevel short.dat", "File Error - Level file is not 546 bytes long! " + (dir_ / "short.dat").string()},
      {"loadlevel long.dat", "File Error - Level file is not 546 bytes long! " + (dir_ / "long.dat").string()},
      {"loadlevel", "Syntax Error - Missing operand! loadlevel"},
      {many, "Code Error - Too many level files! loadlevell31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 30));
    const FileResult r = CompileFile(Write("game.txt", c.source));
    EXPECT_EQ(r.message, c.message);
    // No case may leave an image. One left by an earlier case would show up here too, as all of
    // them share game.txt and game.bin.
    EXPECT_FALSE(fs::exists(dir_ / "game.bin"));
  }
}

// Eight names are well below the limit on level files, so the total size is what fails. The
// reported size counts code and data together.
TEST_F(DriverTest, TooMuchLevelDataIsReported) {
  std::string source;
  for (int i = 0; i < 8; ++i) {
    WriteLevel("l" + std::to_string(i), i);
    source += "loadlevel l" + std::to_string(i) + "\n";
  }
  const FileResult r = CompileFile(Write("game.txt", source));
  EXPECT_EQ(r.message, "Code Error - Program too large! " + std::to_string(8 * 40 + 8 * kLevelDataSize) + " bytes");
}

// The program itself, with no display: messages go to standard error.
struct ProgramRun {
  // Exit code of the command, or -1 if it did not end by a normal exit.
  int status;
  std::string err;
};

// The arguments go into a shell command as they are, so callers put single quotes around paths.
// The process id in the file name keeps test processes that run at the same time from sharing one
// error file.
ProgramRun RunProgram(const std::string& args) {
  const std::string err_file =
      (fs::temp_directory_path() / ("pellandro_stderr_" + std::to_string(::getpid()) + ".txt")).string();
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(PELLANDRO_PATH) + " " + args + " 2>" + err_file;
  const int raw = std::system(command.c_str());
  std::ifstream in(err_file);
  ProgramRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
  fs::remove(err_file);
  return r;
}

TEST_F(DriverTest, ProgramExitStatusAndMessages) {
  const std::string good = Write("good.txt", "a=5\n");
  ProgramRun r = RunProgram("'" + good + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Read(dir_ / "good.bin").size(), 5u);

  const std::string bad = Write("bad.txt", "foo\n");
  r = RunProgram("'" + bad + "'");
  EXPECT_EQ(r.status, 1);
  // Searches for the message instead of comparing the whole text, so other output around it does
  // not matter. The successful run above must print nothing at all.
  EXPECT_NE(r.err.find("Code Error - Unknown command! foo"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "bad.bin"));

  r = RunProgram("");  // the open dialog cannot open without a display: cancelled
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// The program against every place where a write fails: the run reports it,
// ends with status 1 and leaves the old image whole.
class PellandroWriteFault : public ::testing::TestWithParam<suite::testing::WriteFault> {};

TEST_P(PellandroWriteFault, TheRunFailsAndTheOldImageStays) {
  // The old image is 800 bytes of 'o' while a=5 compiles to 5 bytes, so a truncated or partly
  // overwritten image cannot pass for the old one.
  suite::testing::FaultyFolder folder(GetParam(), {{"game.bin", std::string(800, 'o')}}, {{"game.txt", "a=5\n"}});
  // Some faults cannot be set up on every machine. Those cases are skipped, not failed.
  if (!folder.ok()) GTEST_SKIP() << suite::testing::FaultName(GetParam()) << " cannot be made here";
  const ProgramRun r = RunProgram("'" + (folder / "game.txt") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File Error - Cannot write the ROM image! " + (folder / "game.bin")), std::string::npos)
      << r.err;
  EXPECT_EQ(folder.Changes(), "");
}

// The generator gives each case a readable suffix. GoogleTest requires these to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, PellandroWriteFault, ::testing::ValuesIn(suite::testing::kWriteFaults),
                         [](const auto& info) { return suite::testing::FaultId(info.param); });

}  // namespace
