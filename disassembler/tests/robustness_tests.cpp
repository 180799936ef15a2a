// Hostile inputs never crash pelto: seeded random symbol files, images and
// options, run in-process (the sanitizer build checks every access). Each
// run must end with status 0 or 1 and write only well-formed messages.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "disassembler/processor.h"
#include "support.h"

namespace {

using namespace pelto_test;

// The range is inclusive at both ends; RandomSymbolFile draws a field count from it.
struct CommandShape {
  const char* word;
  int fewest, most;   // fields after the command
};
// Order matters: RandomSymbolFile usually draws from the first eleven entries, code to Symbol, and
// reaches org, cpu, long and frob only through its rarer draw over the whole table. A command
// added among the first eleven means changing the 11 there.
const CommandShape kCommands[] = {
    {"code", 1, 2},   {"vector", 1, 3}, {"vectab", 2, 3}, {"addrtab", 2, 3}, {"byte", 2, 3},
    {"word", 2, 3},   {"string", 2, 3}, {"symbol", 2, 2}, {"skip", 2, 2},    {"CODE", 1, 2},
    {"Symbol", 2, 2}, {"org", 1, 1},    {"cpu", 1, 1},    {"long", 2, 2},    {"frob", 0, 3}};
const char* const kNumbers[] = {"-1",   "0x10000", "0xFFFF", "0xFFFE", "0x7FFFFFFF", "077777",
                                "0x",   "1e3",     "0",      "-65536", "99999999999"};

// Each draw comes from the generator shared with RandomImage and RandomOptions, so adding,
// dropping or reordering a draw changes everything generated after it for the same seed.
std::string RandomSymbolFile(std::mt19937& random) {
  std::string text;
  int lines = static_cast<int>(random() % 30);
  for (int line = 0; line < lines; ++line) {
    // Mostly commands that pass; now and then one that ends the run.
    const CommandShape& shape =
        kCommands[random() % 20 == 0 ? random() % std::size(kCommands) : random() % 11];
    // The + 1 makes the upper bound reachable: for byte, 2 + random() % 2 gives 2 or 3.
    int fields = shape.fewest + static_cast<int>(random() % (shape.most - shape.fewest + 1));
    // About one line in 30 ignores its command's shape and gets 0 to 5 fields.
    if (random() % 30 == 0) fields = static_cast<int>(random() % 6);
    text += shape.word;
    for (int i = 0; i < fields; ++i) {
      text += random() % 8 == 0 ? "\t" : " ";
      std::string word = shape.word;
      // The second field is a name except after skip, where it is a number; vector takes a name in
      // the third field too.
      bool name = (i == 1 && word != "skip") || (i == 2 && word == "vector");
      if (name && random() % 8 != 0) {
        text += random() % 6 == 0 ? "\"name with blanks\"" : "n" + std::to_string(random() % 1000);
      } else if (random() % 6 == 0) {
        text += kNumbers[random() % std::size(kNumbers)];
      } else {
        // The first field is an address from 0 to 65535, later ones are numbers from 1 to 300.
        text += std::to_string(i == 0 ? random() % 0x10000 : 1 + random() % 300);
      }
    }
    if (random() % 10 == 0) text += " ; comment \"";
    text += random() % 10 == 0 ? "\r\n" : "\n";
  }
  // Byte-level damage: flips, NULs, quotes, a very long run, a cut end.
  int damage = random() % 3 == 0 ? static_cast<int>(random() % 6) : 0;
  // The cut below can leave the text empty, and the modulo by its size would then divide by zero.
  for (int i = 0; i < damage && !text.empty(); ++i) {
    size_t at = random() % text.size();
    switch (random() % 5) {
      case 0: text[at] = static_cast<char>(random()); break;
      case 1: text.insert(at, 1, '\0'); break;
      case 2: text.insert(at, 1, '"'); break;
      case 3: text.insert(at, std::string(random() % 2000, 'x')); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

std::string RandomImage(std::mt19937& random) {
  // One image in eight may be as long as 65536 bytes, the whole 16-bit address space; the others
  // stay below 400, and either kind can be empty.
  size_t length = random() % 8 == 0 ? random() % 65537 : random() % 400;
  std::string image(length, '\0');
  for (char& byte : image) byte = static_cast<char>(random());
  return image;
}

std::vector<std::string> RandomOptions(std::mt19937& random) {
  std::vector<std::string> options;
  options.push_back(std::string("-c") + ProcessorTable[random() % 3 == 0 ? random() % kProcessorCount : 0].name);
  if (random() % 2) options.push_back("-t");
  if (random() % 2) options.push_back("-a");
  if (random() % 2) options.push_back("-e" + std::to_string(random() % 0x10000));
  if (random() % 3 == 0) options.push_back("-o" + std::to_string(random() % 0x10000));
  return options;
}

TEST(PeltoRobustness, RandomSymbolFilesAndImages) {
  const unsigned seed = 20261217;
  std::mt19937 random(seed);
  TempDir dir;
  int completed = 0;
  for (int run = 0; run < 300; ++run) {
    std::string symbols = RandomSymbolFile(random);
    std::string image = RandomImage(random);
    std::vector<std::string> options = RandomOptions(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
    WriteFile(dir / "game.bin", image);
    // Written even when empty, so that no symbol file from the previous run is left in the shared
    // folder.
    WriteFile(dir / "game.sym", symbols);
    options.push_back(dir / "game.bin");
    RunResult result = RunInProcess(options);
    ASSERT_TRUE(result.status == 0 || result.status == 1) << result.status;
    std::istringstream lines(result.err);
    std::string line, last;
    while (std::getline(lines, line)) {
      EXPECT_TRUE(line.rfind("ERROR - ", 0) == 0 || line.rfind("WARNING - ", 0) == 0) << line;
      last = line;
    }
    // A failed run must end with its error; with no messages at all, last stays empty and the
    // check fails.
    if (result.status == 1) {
      EXPECT_EQ(last.rfind("ERROR - ", 0), 0u) << result.err;
    } else {
      ++completed;
    }
  }
  EXPECT_GT(completed, 30);   // enough runs get past the symbol file
}

}  // namespace
