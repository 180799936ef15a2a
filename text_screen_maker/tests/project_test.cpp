// Project file and data block: golden files, round trip, hostile project
// files, the data block's path and the commands' failures.
// GLYPHORA_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/testing/writer_faults.h"
#include "text_screen_maker/design.h"
#include "text_screen_maker/project.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF as stored, so comparisons are byte for byte. A file that cannot be
// opened reads as "", so a missing golden file shows up as a text difference.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream closes at the end of the statement, so the file is complete when a test
// opens it next.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives a test a started state and a folder of its own, named by process and test so that runs
// side by side do not meet. TearDown deletes the folder with its contents.
class GlyphoraProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGlyphora(s);
    dir = fs::temp_directory_path() /
          ("glyphora_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Fills cells directly, one character each, without going through the typing code. The index is
  // row * 16 + column and is not checked against the screen's end.
  void Put(int screen, int index, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      ScreenOf(s, screen)[index + i] = text.substr(i, 1);
  }

  // The design of the golden files.
  void MakeSample() {
    Put(1, 0, "HELLO");
    // Row 6, column 3, which is cell 99. The blank after SCORE lands in cell 104 as " ", and the
    // round trip test expects it back as an empty cell.
    Put(1, 16 * 6 + 3, "SCORE $100.");
    // 207 is 12 * 16 + 15, the last cell of the 13 rows.
    Put(1, 207, "9");
    Put(2, 20, "A,B+C");
    Put(2, 16 * 12, "0 Z");
    SelectBackColor(s, "Cyan");
    SelectForeColor(s, "Blue");
  }

  void ExpectGolden(const std::string& name, const std::string& text) {
    const fs::path golden = fs::path(TEST_DATA_DIR) / name;
    // Writing comes first, so the comparison below reads back the new file and an update run
    // passes wherever the data folder can be written.
    if (std::getenv("GLYPHORA_UPDATE_GOLDEN") != nullptr) WriteFile(golden, text);
    EXPECT_EQ(text, ReadFile(golden)) << name;
  }

  GlyphoraState s;
  fs::path dir;
};

TEST_F(GlyphoraProjectTest, HelloRowAndDataLine) {
  Put(1, 0, "HELLO");
  std::string row = "\"H,E,L,L,O,";
  for (int i = 0; i < 11; ++i) row += " ,";
  EXPECT_EQ(ProjectRowLine(s.Res1, 0), row + "\"");
  // Two quotes plus 16 cells of one character and one comma: 2 + 16 * 2 = 34.
  EXPECT_EQ(ProjectRowLine(s.Res1, 0).size(), 34u);
  std::string data = "    db    21h,1Eh,25h,25h,28h";
  for (int i = 0; i < 11; ++i) data += ",00h";
  EXPECT_EQ(AsmDataLine(s, 1, 0), data);
}

TEST_F(GlyphoraProjectTest, GoldenProjectFileAndDataBlock) {
  MakeSample();
  const fs::path path = dir / "title.eal";
  // Must come before CreateAsm: saving records ProjectPath, and the name title.asm is derived from
  // it.
  ASSERT_TRUE(SaveProject(s, path.string()));
  EXPECT_EQ(s.ProjectPath, path.string());
  EXPECT_EQ(s.ProjectTitle, "title.eal");
  EXPECT_EQ(s.DesignCaption, "Text Design [Project: title.eal]");
  ExpectGolden("sample.eal", ReadFile(path));

  ASSERT_EQ(CreateAsm(s), CreateAsmResult::Written);
  ExpectGolden("sample.asm", ReadFile(dir / "title.asm"));
}

TEST_F(GlyphoraProjectTest, RoundTripKeepsTheDesignAndLeavesEmptyCellsOpenToTyping) {
  MakeSample();
  const std::string before = DataBlockText(s);
  const fs::path path = dir / "round.eal";
  ASSERT_TRUE(SaveProject(s, path.string()));

  GlyphoraState loaded;
  StartGlyphora(loaded);
  ASSERT_TRUE(LoadProject(loaded, path.string()));
  EXPECT_EQ(loaded.BackColorIndex, 5);
  EXPECT_EQ(loaded.ForeColorIndex, 1);
  EXPECT_EQ(loaded.DesignCaption, "Text Design [Project: round.eal]");
  // The file writes a blank for an empty cell; it loads as an empty cell.
  for (int i = 0; i < kScreenCells; ++i) {
    EXPECT_EQ(loaded.Res1[i], s.Res1[i] == " " ? "" : s.Res1[i]) << i;
    EXPECT_EQ(loaded.Res2[i], s.Res2[i] == " " ? "" : s.Res2[i]) << i;
  }
  // Holds although stored blanks came back as empty cells, so both have to give the same data.
  EXPECT_EQ(DataBlockText(loaded), before);
  EXPECT_EQ(ProjectText(loaded), ReadFile(path));

  // Typing into the loaded design fills its empty cells.
  int empty = 0;
  while (!loaded.Res1[empty].empty()) ++empty;
  // The first empty cell is 5, right after HELLO. The key must land there as a capital and move
  // the cursor on to 6.
  ClickCell(loaded, 1, empty);
  KeyPressCell(loaded, 1, empty, 'q');
  EXPECT_EQ(loaded.Res1[empty], "Q");
  EXPECT_EQ(loaded.Cursor1, empty + 1);
}

TEST_F(GlyphoraProjectTest, LoadTakesWhateverStandsInTheRow) {
  std::string text = "Purple\nRed\n";
  text += "\"h,\x01,-,\",\xE9,,,\"\n";  // short row: the rest is empty
  // Ends in CR LF where the lines above end in a bare LF, so both line ends must be taken. With
  // the first and the last row this makes 26 rows, 13 for each screen.
  for (int i = 1; i < 25; ++i) text += "\"A,\"\r\n";
  text += "\"\"";  // last row: nothing between the quotes, no line end
  ASSERT_TRUE(LoadProjectText(s, text));
  EXPECT_EQ(s.BackColorIndex, 7);  // Purple is not a colour: unchanged
  EXPECT_EQ(s.ForeColorIndex, 2);
  EXPECT_EQ(s.Res1[0], "h");
  EXPECT_EQ(s.Res1[1], "\x01");
  EXPECT_EQ(s.Res1[2], "-");
  EXPECT_EQ(s.Res1[3], "\"");
  EXPECT_EQ(s.Res1[4], "\xE9");
  // Cell n stands at position 1 + 2n of the line, so cell 5 is the comma at position 11. The quote
  // at position 13 ends the row and does not fill cell 6.
  EXPECT_EQ(s.Res1[5], ",");
  EXPECT_TRUE(s.Res1[6].empty());
  EXPECT_EQ(s.Res1[16], "A");
  EXPECT_TRUE(s.Res1[17].empty());
  EXPECT_TRUE(s.Res2[192].empty());
  // Characters outside the table leave their place in the data line empty.
  EXPECT_EQ(AsmDataLine(s, 1, 0), "    db    ,,,,,35h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h");
}

TEST_F(GlyphoraProjectTest, HostileProjectFilesFail) {
  // Two colour lines of 5 bytes and 26 rows of 36 bytes, line ends included. The cases below cut
  // at these sizes: 10 is where the first row starts, and taking off 36 drops the last row.
  std::string good;
  for (int i = 0; i < 2; ++i) good += "Red\r\n";
  for (int i = 0; i < 26; ++i) good += "\"Q, , , , , , , , , , , , , , , ,\"\r\n";
  std::string shortRow = good;
  // 34 is the length of a row without its line end, so the first row shrinks to a lone quote while
  // the line count stays right.
  shortRow.replace(shortRow.find("\"Q"), 34, "\"");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one colour line", "Red\r\n"},
      {"27 lines", good.substr(0, good.size() - 36)},
      {"row of one character", shortRow},
      {"empty row line", good.substr(0, 10) + "\r\n" + good.substr(10)},
      {"NUL bytes", std::string(100, '\0')},
      {"one huge line", std::string(5'000'000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so that nothing a failed load leaves behind can reach the next
    // one.
    GlyphoraState t;
    StartGlyphora(t);
    const fs::path path = dir / "bad.eal";
    WriteFile(path, c.text);
    EXPECT_FALSE(LoadProject(t, path.string()));
    EXPECT_EQ(t.ProjectPath, path.string());  // taken as the dialog returned
    EXPECT_EQ(t.DesignCaption, "Text Design [Project: (None)]");
  }
  GlyphoraState t;
  StartGlyphora(t);
  EXPECT_FALSE(LoadProject(t, (dir / "missing.eal").string()));
  EXPECT_FALSE(LoadProject(t, dir.string()));
  // The good file itself loads, and so do very long lines and trailing junk.
  EXPECT_TRUE(LoadProjectText(t, good));
  EXPECT_EQ(t.Res2[192], "Q");
  // substr(5) takes off the first "Red\r\n", which the padded colour line replaces.
  std::string longLines = "Red" + std::string(100000, ' ') + "\n" + good.substr(5);
  // p + 34 is just past a row's closing quote, so the filler stands before the line end. It holds
  // no quote itself, so the search from p + 1 meets the next row.
  for (size_t p = longLines.find("\"Q"); p != std::string::npos; p = longLines.find("\"Q", p + 1))
    longLines.insert(p + 34, std::string(3000, '#'));
  longLines += std::string(1'000'000, '\xFF');
  // Starting again brings the back colour from the red of the load before to 7, so the check below
  // shows that the padded name changed nothing.
  StartGlyphora(t);
  EXPECT_TRUE(LoadProjectText(t, longLines));
  EXPECT_EQ(t.BackColorIndex, 7);  // the padded name is no colour
  EXPECT_EQ(t.ForeColorIndex, 2);
  EXPECT_EQ(t.Res1[0], "Q");
  EXPECT_EQ(t.Res1[15], "");  // a blank in the file
}

TEST_F(GlyphoraProjectTest, FailedLoadKeepsWhatWasRead) {
  std::string text = "Green\r\nYellow\r\n\"A,B,\"\r\n\"C,\"\r\n";
  // Only two of the 26 rows are there. Values are stored as the lines are read and stay when the
  // load then fails.
  ASSERT_FALSE(LoadProjectText(s, text));
  EXPECT_EQ(s.BackColorIndex, 4);
  EXPECT_EQ(s.ForeColorIndex, 6);
  EXPECT_EQ(s.Res1[0], "A");
  EXPECT_EQ(s.Res1[16], "C");
}

TEST_F(GlyphoraProjectTest, DataBlockPath) {
  // The last four characters give way to ".asm" whatever they are: title loses "itle", abcd loses
  // its whole name. A file name of fewer than four characters is kept and ".asm" is added.
  const struct {
    const char* project;
    const char* asmPath;
  } cases[] = {
      {"/work/title.eal", "/work/title.asm"},
      {"/work/title", "/work/t.asm"},
      {"/work/abcd", "/work/.asm"},
      {"/work/abc", "/work/abc.asm"},
      {"/a", "/a.asm"},
  };
  for (const auto& c : cases) EXPECT_EQ(AsmPathFor(c.project), c.asmPath) << c.project;
}

TEST_F(GlyphoraProjectTest, CreateAsmNeedsAProjectAndReportsWriteFailures) {
  EXPECT_EQ(CreateAsm(s), CreateAsmResult::NoProject);
  ASSERT_TRUE(SaveProject(s, (dir / "p.eal").string()));
  // p.eal stays on disk, but the state must forget its path, so there is nothing to derive a data
  // block's name from.
  NewProject(s);
  EXPECT_EQ(CreateAsm(s), CreateAsmResult::NoProject);
  EXPECT_FALSE(fs::exists(dir / "p.asm"));

  const std::string unwritable = (dir / "no" / "such" / "x.eal").string();
  EXPECT_FALSE(SaveProject(s, unwritable));
  // The path is kept even though the save failed. CreateAsm below therefore gets as far as writing
  // and returns FileError, not NoProject.
  EXPECT_EQ(s.ProjectPath, unwritable);
  EXPECT_EQ(s.ProjectTitle, "x.eal");
  EXPECT_EQ(s.DesignCaption, "Text Design [Project: (None)]");
  EXPECT_EQ(CreateAsm(s), CreateAsmResult::FileError);
}

// Create ASM never replaces the project it comes from: not one saved under a
// name ending in ".asm", nor one whose data block's name is a link to it.
TEST_F(GlyphoraProjectTest, CreateAsmNeverReplacesTheProject) {
  // The link is made before its target exists and leads to the project once SaveProject has
  // written linked.eal. screen.asm needs no link, because its derived name is its own.
  fs::create_symlink(dir / "linked.eal", dir / "linked.asm");
  for (const char* name : {"screen.asm", "linked.eal"}) {
    SCOPED_TRACE(name);
    const fs::path project = dir / name;
    ASSERT_TRUE(SaveProject(s, project.string()));
    const std::string saved = ReadFile(project);
    EXPECT_EQ(CreateAsm(s), CreateAsmResult::FileError);
    EXPECT_EQ(ReadFile(project), saved);
  }
}

// Save Project and Create ASM against every place where a write fails: each
// reports the failure (the window shows "File error") and the old file stays.
class GlyphoraWriteFault : public ::testing::TestWithParam<suite::testing::WriteFault> {};

TEST_P(GlyphoraWriteFault, TheFailureIsReportedAndTheOldFileStays) {
  using suite::testing::FaultyFolder;
  struct Writer {
    const char* what;
    std::string target;
    bool (*run)(GlyphoraState&, const FaultyFolder&);
  } const writers[] = {
      {"project", "title.eal",
       [](GlyphoraState& s, const FaultyFolder& folder) { return SaveProject(s, folder / "title.eal"); }},
      {"data block", "title.asm",
       [](GlyphoraState& s, const FaultyFolder& folder) {
         // Set by hand and not by a save, so that the data block is the one file this writer
         // touches.
         s.ProjectPath = folder / "title.eal";
         return CreateAsm(s) == CreateAsmResult::Written;
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    FaultyFolder folder(GetParam(), {{w.target, std::string(2000, 'o')}});
    // Skipping leaves the test at once, so the second writer is not tried for this fault either.
    if (!folder.ok()) GTEST_SKIP() << suite::testing::FaultName(GetParam()) << " cannot be made here";
    GlyphoraState s;
    StartGlyphora(s);
    s.Res1[0] = "H";
    EXPECT_FALSE(w.run(s, folder));
    EXPECT_EQ(s.DesignCaption, "Text Design [Project: (None)]");
    EXPECT_EQ(folder.Changes(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, GlyphoraWriteFault, ::testing::ValuesIn(suite::testing::kWriteFaults),
                         [](const auto& info) { return suite::testing::FaultId(info.param); });

}  // namespace
