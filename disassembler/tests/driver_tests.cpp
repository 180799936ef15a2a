// The driver: options, banner, usage, processor list, file names, the run's
// messages and exit statuses. Runs of the program itself check what a user
// sees; the option scanner and name helpers are checked directly.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "common/atomic_file.h"
#include "common/testing/writer_faults.h"
#include "disassembler/processor.h"
#include "disassembler/state.h"
#include "support.h"

namespace {

using namespace pelto_test;

const std::string kBanner =
    "\nPelto object code disassembler\n==============================\n"
    "Version 1.20 (Apr  2 1998)\n\n";

const std::string kUsage =
    "Usage: pelto [-altv] [-cTYPE] [-eNNNN] [-oNNNN] binfile[.ext]\n"
    "\t-a\tAssembler output\n"
    "\t-cTYPE\tSet CPU type (e.g. -c6803)\n"
    "\t-eNNNN\tSpecify code entry point NNNN for threading\n"
    "\t-l\tList all processors supported and exit\n"
    "\t-oNNNN\tSet origin to NNNN\n"
    "\t-t\tEnable code threading\n"
    "\t-v\tDisplay version info and exit\n"
    "\n\tUse C language notation to specify numbers (i.e. 0xNNNN for hex)\n";

const std::string kProcessorList =
    "CPU\tManufacturer\tProcessor family\n"
    "---\t------------\t----------------\n"
    "2650\tSignetics\t2650\n"
    "6502\tMOS Technology\t6502\n"
    "6800\tMotorola\t6800/6802/6808\n"
    "6801\tMotorola\t6801/6803\n"
    "6802\tMotorola\t6800/6802/6808\n"
    "6803\tMotorola\t6801/6803\n"
    "6808\tMotorola\t6800/6802/6808\n"
    "6809\tMotorola\t6809\n"
    "8048\tIntel\t\tMCS-48\n"
    "8080\tIntel\t\t8080\n"
    "8085\tIntel\t\t8085\n"
    "Z80\tZilog\t\tZ80\n";

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct DriverCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::optional<std::string> outStart;   // standard output begins with this
};

const std::string k4K(4096, '\xC0');
const std::string kSource4K = kBanner + "Source file length: 4096 bytes\n";

const DriverCase kCases[] = {
    {"no argument", {}, {}, 1, kUsage, kBanner},
    {"two arguments", {}, {"a", "b"}, 1, kUsage, kBanner},
    {"unknown option", {}, {"-x", "game"}, 1, kUsage, std::string()},
    {"missing value", {}, {"-c"}, 1, kUsage, std::string()},
    {"version", {}, {"-v", "-x"}, 0, std::string(), kBanner},
    {"unknown CPU", {}, {"-cFOO", "-l"}, 1, "ERROR - unknown CPU type \"FOO\"\n", std::string()},
    {"no CPU", {{"game.bin", k4K}}, {"game"}, 1, "ERROR - must specify CPU type\n",
     kSource4K},
    {"missing file", {}, {"-c2650", "nothing"}, 1, "ERROR - unable to open file \"nothing.bin\"\n",
     kBanner},
    {"missing file with extension", {}, {"-c2650", "nothing.rom"}, 1,
     "ERROR - unable to open file \"nothing.rom\"\n", kBanner},
    {"bad entry point", {}, {"-exyz", "game"}, 1, "ERROR - incorrect code entry switch format\n", std::string()},
    {"entry point out of range", {}, {"-e0x10000", "game"}, 1,
     "ERROR - incorrect code entry switch format\n", std::string()},
    {"bad origin", {}, {"-c2650", "-o", "zz", "game"}, 1, "ERROR - incorrect origin switch format\n",
     ""},
    {"negative origin", {}, {"-o-1", "game"}, 1, "ERROR - incorrect origin switch format\n", std::string()},
    {"origin too high", {{"game.bin", k4K}}, {"-c2650", "-o0xF001", "game.bin"}, 1,
     "ERROR - origin too high\n", kSource4K},
    {"file too long", {{"game.bin", std::string(65537, '\0')}}, {"-c2650", "game.bin"}, 1,
     "ERROR - source file length of 64K is greater than 64K address range\n",
     (kBanner + "Source file length: 65537 bytes\n")},
    {"missing entry point", {{"game.bin", k4K}}, {"-c2650", "-t", "game.bin"}, 1,
     "ERROR - need at least one code entry point\n",
     (kSource4K + "CPU: Signetics 2650\nThreading code...\n")},
    {"entry point outside the file", {{"game.bin", k4K}}, {"-c2650", "-te0x100", "game.bin"}, 1,
     "ERROR - need at least one code entry point\n",
     (kSource4K + "CPU: Signetics 2650\nIgnoring non-ROM code entry point 0100\n"
                  "Threading code...\n")},
    {"nine warnings are tolerated", {{"game.bin", k4K}, {"game.sym", Repeat("org 0\n", 9)}},
     {"-c2650", "-o0x1000", "game"}, 0, Repeat("WARNING - org statement in symbol file ignored\n", 9),
     kSource4K},
    {"the tenth warning is fatal", {{"game.bin", k4K}, {"game.sym", Repeat("org 0\n", 10)}},
     {"-c2650", "-o0x1000", "game"}, 1,
     Repeat("WARNING - org statement in symbol file ignored\n", 10) +
         "ERROR - maximum number of warnings exceeded\n",
     kSource4K},
    {"cpu line after -c", {{"game.bin", k4K}, {"game.sym", "cpu z80\n"}}, {"-c2650", "game"}, 0,
     "WARNING - cpu statement in symbol file ignored\n", kSource4K},
    {"unknown command", {{"game.bin", k4K}, {"game.sym", "code 0xF000\nfrob 1 2\n"}},
     {"-c2650", "game"}, 1, "ERROR - invalid command \"frob\" in symbol file\n", kSource4K},
    {"long not implemented", {{"game.bin", k4K}, {"game.sym", "long 0xF000 x\n"}},
     {"-c2650", "game"}, 1, "ERROR - command \"long\" not yet implemented\n", kSource4K},
    {"comment not implemented", {{"game.bin", k4K}, {"game.sym", "Comment 0xF000 x\n"}},
     {"-c2650", "game"}, 1, "ERROR - command \"Comment\" not yet implemented\n",
     kSource4K},
    {"unknown CPU in the symbol file", {{"game.bin", k4K}, {"game.sym", "cpu 1802\n"}}, {"game"},
     1, "ERROR - unknown CPU type \"1802\"\n", kSource4K},
    {"output would overwrite the input", {{"game.lst", k4K}}, {"-c2650", "game.lst"}, 1,
     "ERROR - output file \"game.lst\" is the input file\n", kBanner},
};

TEST(PeltoDriver, MessagesAndExitStatuses) {
  for (const DriverCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) WriteFile(dir / name, bytes);
    RunResult run = RunProgram(c.args, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    if (c.outStart) {
      EXPECT_EQ(run.out.substr(0, c.outStart->size()), *c.outStart);
    }
  }
}

TEST(PeltoDriver, LongMessagesAreCut) {
  // An error text is cut to 255 characters.
  TempDir dir;
  const std::string name(300, 'n');
  RunResult run = RunProgram({"-c2650", name}, dir.path());
  EXPECT_EQ(run.status, 1);
  const std::string message = "unable to open file \"" + name + ".bin\"";
  EXPECT_EQ(run.err, "ERROR - " + message.substr(0, 255) + "\n");
}

TEST(PeltoDriver, ListAndVersionEndTheRun) {
  TempDir dir;
  RunResult list = RunProgram({"-l"}, dir.path());
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, kBanner + kProcessorList);
  EXPECT_EQ(list.err, "");
  // -l acts before a later unknown -c is seen.
  RunResult listFirst = RunProgram({"-l", "-cFOO"}, dir.path());
  EXPECT_EQ(listFirst.status, 0);
  EXPECT_EQ(listFirst.out, kBanner + kProcessorList);
  RunResult version = RunProgram({"-v"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, kBanner);
}

TEST(PeltoDriver, InputIsNeverOverwritten) {
  TempDir dir;
  const std::string input(16, '\xC0');
  WriteFile(dir / "rom.asm", input);
  RunResult run = RunProgram({"-a", "-c2650", "rom.asm"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR - output file \"rom.asm\" is the input file\n");
  EXPECT_EQ(ReadFile(dir / "rom.asm"), input);
  // A link to the input under the output's name is caught by device and inode.
  WriteFile(dir / "rom.bin", input);
  ASSERT_EQ(link((dir / "rom.bin").c_str(), (dir / "rom.lst").c_str()), 0);
  run = RunProgram({"-c2650", "rom.bin"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "rom.bin"), input);
}

// Runs pelto in `folder` with its streams kept elsewhere (the folder may be
// full or read-only).
RunResult RunProgramIn(const std::vector<std::string>& args, const std::string& folder) {
  TempDir streams;
  std::vector<std::string> argv = {PELTO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result;
  result.status = SpawnInFolder(argv, folder, streams / "out", streams / "err", true, [](pid_t) {});
  result.out = ReadFile(streams / "out");
  result.err = ReadFile(streams / "err");
  return result;
}

// Listing and source against every place where a write fails: the run ends
// with status 1 and its message, and the old output stays whole.
class PeltoWriteFault : public ::testing::TestWithParam<suite::testing::WriteFault> {};

TEST_P(PeltoWriteFault, TheRunFailsAndTheOldOutputStays) {
  using suite::testing::WriteFault;
  struct Writer {
    const char* what;
    std::vector<std::string> args;
    std::string output;
  } const writers[] = {
      {"listing", {"-c2650", "game.bin"}, "game.lst"},
      {"source", {"-a", "-c2650", "game"}, "game.asm"},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    suite::testing::FaultyFolder folder(GetParam(), {{w.output, std::string(3000, 'o')}}, {{"game.bin", k4K}});
    if (!folder.ok()) GTEST_SKIP() << suite::testing::FaultName(GetParam()) << " cannot be made here";
    const RunResult run = RunProgramIn(w.args, folder.path());
    EXPECT_EQ(run.status, 1);
    // A full device or disk is found while writing; no inode or a read-only
    // folder already when the output is created, before the passes.
    if (GetParam() == WriteFault::kDevFull || GetParam() == WriteFault::kDiskFull) {
      const std::string start = "ERROR - unable to write file \"" + w.output + "\" (cannot write ";
      EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
      EXPECT_NE(run.err.find("No space left on device)\n"), std::string::npos) << run.err;
      EXPECT_NE(run.out.find("Pass 2...\n"), std::string::npos);
    } else {
      EXPECT_EQ(run.err, "ERROR - unable to create file \"" + w.output + "\"\n");
      EXPECT_EQ(run.out.find("Pass 1"), std::string::npos);
    }
    EXPECT_EQ(folder.Changes(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, PeltoWriteFault, ::testing::ValuesIn(suite::testing::kWriteFaults),
                         [](const auto& info) { return suite::testing::FaultId(info.param); });

// The output appears only when the run succeeds: a fatal error after the
// output was created leaves an older one as it was, and makes none.
TEST(PeltoDriver, AFailedRunLeavesTheOldOutput) {
  TempDir dir;
  WriteFile(dir / "game.bin", k4K);
  RunResult run = RunProgram({"-c2650", "-t", "game.bin"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR - need at least one code entry point\n");
  EXPECT_FALSE(FileExists(dir / "game.lst"));

  WriteFile(dir / "game.lst", "an older listing");
  run = RunProgram({"-c2650", "-t", "game.bin"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "game.lst"), "an older listing");
  WriteFile(dir / "game.sym", Repeat("org 0\n", 10));
  run = RunProgram({"-c2650", "-o0", "game.bin"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "game.lst"), "an older listing");

  std::remove((dir / "game.sym").c_str());
  run = RunProgram({"-c2650", "-te0xF000", "game.bin"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(dir / "game.lst").find("\tnop\n"), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);   // no temporary
}

TEST(PeltoDriver, ShortReadIsPrematureEnd) {
  // The file gives fewer bytes than were measured (it shrank in between).
  ResetPeltoState();
  char* text = nullptr;
  size_t size = 0;
  Pelto.err = open_memstream(&text, &size);
  char bytes[] = "\xC0\xC0";
  FILE* input = fmemopen(bytes, 2, "rb");
  bool ended = false;
  try {
    LoadImage(input, 0xF000, 4);
  } catch (const PeltoExit& exit) {
    ended = exit.status == 1;
  }
  std::fclose(input);
  std::fclose(Pelto.err);
  Pelto.err = stderr;
  EXPECT_TRUE(ended);
  EXPECT_EQ(std::string(text, size), "ERROR - premature end of file\n");
  std::free(text);
}

TEST(PeltoDriver, FileNames) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "dir.old").c_str(), 0755), 0);
  WriteFile(dir / "dir.old/game.bin", std::string(4, '\xC0'));
  WriteFile(dir / "dir.old/game.sym", "code 0xFFFC start\n");
  RunResult run = RunProgram({"-c2650", "dir.old/game"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  std::string listing = ReadFile(dir / "dir.old/game.lst");
  EXPECT_NE(listing.find("\tFile:\tdir.old/game\n"), std::string::npos);
  EXPECT_NE(listing.find("start:"), std::string::npos);   // symbol file found beside it
  // -a writes rom.asm for rom.bin.
  WriteFile(dir / "rom.bin", std::string(4, '\xC0'));
  EXPECT_EQ(RunProgram({"-a", "-c2650", "rom.bin"}, dir.path()).status, 0);
  EXPECT_TRUE(FileExists(dir / "rom.asm"));
  // -o0xFFFF is no origin: a 4 KB file ends at $FFFF.
  WriteFile(dir / "big.bin", k4K);
  EXPECT_EQ(RunProgram({"-a", "-c2650", "-o0xFFFF", "big.bin"}, dir.path()).status, 0);
  EXPECT_NE(ReadFile(dir / "big.asm").find("\torg\t$F000\n"), std::string::npos);
}

TEST(PeltoDriver, FindExtension) {
  EXPECT_EQ(FindExtension("game"), std::string::npos);
  EXPECT_EQ(FindExtension("game.bin"), 4u);
  EXPECT_EQ(FindExtension("a.b.c"), 3u);
  EXPECT_EQ(FindExtension("dir.old/game"), std::string::npos);
  EXPECT_EQ(FindExtension("dir.old\\game"), std::string::npos);
  EXPECT_EQ(FindExtension("dir.old/game.rom"), 12u);
}

// Scans `args` and returns the letters (with values) and the first argument left.
std::string Scan(std::vector<std::string> args) {
  args.insert(args.begin(), "pelto");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  OptionScanner scanner;
  std::string seen;
  for (int option; (option = GetOption(static_cast<int>(argv.size()), argv.data(), "ac:e:lo:tv",
                                       scanner)) != -1;) {
    seen += static_cast<char>(option);
    if (scanner.value) seen += std::string("=") + scanner.value + " ";
  }
  seen += "|";
  if (scanner.index < static_cast<int>(argv.size())) seen += argv[scanner.index];
  return seen;
}

TEST(PeltoDriver, OptionScanner) {
  EXPECT_EQ(Scan({"-at", "file"}), "at|file");
  EXPECT_EQ(Scan({"-c6803", "file"}), "c=6803 |file");
  EXPECT_EQ(Scan({"-c", "6803", "file"}), "c=6803 |file");
  EXPECT_EQ(Scan({"-tc", "z80", "-e0x10", "file"}), "tc=z80 e=0x10 |file");
  EXPECT_EQ(Scan({"-ac2650", "file"}), "ac=2650 |file");
  EXPECT_EQ(Scan({"--", "-a"}), "|-a");
  EXPECT_EQ(Scan({"file", "-a"}), "|file");        // no permutation
  EXPECT_EQ(Scan({"-", "-a"}), "|-");
  EXPECT_EQ(Scan({"-q"}), "?|");
  EXPECT_EQ(Scan({"-a", "-o"}), "a?|");              // missing value
  EXPECT_EQ(Scan({"-c", "-a"}), "c=-a |");           // the next argument is the value
}

TEST(PeltoDriver, Numbers) {
  struct Case {
    const char* text;
    bool valid;
    int64_t value;
  };
  const Case cases[] = {{"100", true, 100},      {"0x1F", true, 31},   {"0X1f", true, 31},
                        {"010", true, 8},        {"-5", true, -5},     {"+7", true, 7},
                        {"12abc", true, 12},     {"0x", true, 0},      {"09", true, 0},
                        {"xyz", false, 0},       {"", false, 0},       {"-", false, 0},
                        {"0xFFFFFFFFFFFFFFFFFFFF", true, int64_t{1} << 40}};
  for (const Case& c : cases) {
    int64_t value = -99;
    EXPECT_EQ(ParseNumber(c.text, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(PeltoDriver, ProcessorSelection) {
  ResetPeltoState();
  EXPECT_EQ(SelectProcessor("2650"), SelectResult::Selected);
  EXPECT_STREQ(CurrentProcessor().manufacturer, "Signetics");
  EXPECT_EQ(SelectProcessor("1802"), SelectResult::Unknown);
  EXPECT_STREQ(CurrentProcessor().name, "2650");   // unchanged
  // A row whose module is not built yet is refused with a clear message.
  for (const ProcessorDescriptor& row : ProcessorTable) {
    if (row.fetch) continue;
    RunResult run = RunInProcess({std::string("-c") + row.name, "game"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("ERROR - CPU type \"") + row.name + "\" is not supported yet\n");
    break;
  }
}

// Whether process `pid` has ended (a zombie waiting for its parent).
bool HasEnded(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// Waits until `pid` sleeps in the open of a FIFO (at most two seconds).
void WaitInFifoOpen(pid_t pid) {
  for (int i = 0; i < 400; ++i) {
    std::string wchan = ReadFile("/proc/" + std::to_string(pid) + "/wchan");
    if (wchan.find("fifo") != std::string::npos || wchan.find("partner") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Sends Ctrl+C and tells whether the run ended without the FIFO being opened
// from the other side; a stuck run is let go so the test ends.
bool EndsOnCtrlC(pid_t pid, const std::string& fifo) {
  kill(pid, SIGINT);
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = HasEnded(pid);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    int other = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (other >= 0) close(other);
  }
  return ended;
}

TEST(PeltoDriver, CtrlCEndsTheRunAtOnce) {
  // pelto waits in the open of a FIFO that nobody writes; Ctrl+C must end it
  // there and then, without the open completing.
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0644), 0);
  bool endedWhileWaiting = false;
  RunResult run = RunProgram({"-c2650", "pipe.bin"}, dir.path(), [&](pid_t pid) {
    WaitInFifoOpen(pid);
    endedWhileWaiting = EndsOnCtrlC(pid, dir / "pipe.bin");
  });
  EXPECT_TRUE(endedWhileWaiting);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\nAbnormal termination\n");

  // Interrupted once its output is under way (it waits for the symbol file
  // now), the run takes the temporary with it and leaves the old listing.
  ASSERT_EQ(std::remove((dir / "pipe.bin").c_str()), 0);
  WriteFile(dir / "game.bin", k4K);
  WriteFile(dir / "game.lst", "an older listing");
  ASSERT_EQ(mkfifo((dir / "game.sym").c_str(), 0644), 0);
  bool temporarySeen = false;
  run = RunProgram({"-c2650", "game.bin"}, dir.path(), [&](pid_t pid) {
    WaitInFifoOpen(pid);
    // The new listing is open: an unnamed file in the folder (or a named temporary).
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
      std::error_code ec;
      const std::string file = std::filesystem::read_symlink(entry.path(), ec).string();
      temporarySeen |= file.rfind(dir / "#", 0) == 0 ||
                       suite::IsTemporaryFor(dir / "game.lst", std::filesystem::path(file).filename().string());
    }
    endedWhileWaiting = EndsOnCtrlC(pid, dir / "game.sym");
  });
  EXPECT_TRUE(temporarySeen);
  EXPECT_TRUE(endedWhileWaiting);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "game.lst"), "an older listing");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

}  // namespace
