// The .eap project file: written byte for byte, read back, and hostile files.
// PIXALOON_REGENERATE=1 rewrites the golden files after a deliberate change.
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "sprite_designer/tests/fake_ui.h"

namespace {

// Checks the project file in both directions: designs are built with the same clicks a user makes,
// written as text, compared with golden files and read into a second designer. ProjectText doubles
// as a comparison of whole designs, backed by checks of cells and colours that the text does not
// show. The Load and Save tests go through scripted dialog answers and real files in scratch
// folders, while the parsing tests hand text straight to ReadProjectText. design.eap is both a
// golden file and the input of later tests, so rewriting it changes what those tests read.
const std::filesystem::path kData = TEST_DATA_DIR;

void CheckGolden(const std::string& name, const std::string& text) {
  const auto path = kData / name;
  // The variable merely has to exist; its value is not looked at, so setting it to 0 also
  // rewrites. The comparison below then reads back the text just written.
  if (std::getenv("PIXALOON_REGENERATE")) WriteBytes(path, text);
  // ReadBytes gives an empty string for a file it cannot open, so a missing golden file shows up
  // as a mismatch.
  EXPECT_EQ(text, ReadBytes(path)) << "golden file " << path;
}

// Sets a row of sprite k by clicking the cells of its bits.
void DrawRow(Pixaloon& p, int sprite, int row, int value) {
  for (int c = 0; c < 8; ++c) {
    // Clicks toggle, so the row must be blank beforehand, and the sprite colour must differ from
    // the screen colour or the row value comes out as FF. For 0x0A the loop clicks columns 4 and
    // 6.
    if ((value >> (7 - c)) & 1) p.SpriteBlockClick(sprite, row * 8 + c);
  }
}

// The design of design.eap: every colour in use, letters and digits in rows.
void MakeDesign(Pixaloon& p) {
  p.OptColorClick(5);
  p.SetBGndClick();
  // None of these equals the screen colour 5, which the drawing below needs. The last pick leaves
  // CurrentColor at 1, a value the broken-file test checks.
  const int colors[4] = {2, 3, 6, 1};
  for (int k = 0; k < 4; ++k) {
    p.OptColorClick(colors[k]);
    p.SpriteColorClick(k);
  }
  p.SetSpriteName(0, "Ship");
  p.SetSpriteName(1, "Alien");
  // Index 2 is left out, so the third sprite keeps its default name; this name fills the eight
  // characters exactly.
  p.SetSpriteName(3, "Explosio");
  // The mix matters for the file format: FF and A5 start with a letter and are written with a
  // leading 0, as 0FFh and 0A5h, while 9F becomes 9Fh.
  const int rows[8] = {0x18, 0x3C, 0x7E, 0xFF, 0xA5, 0x9F, 0x24, 0x81};
  for (int r = 0; r < 8; ++r) DrawRow(p, 1, r, rows[r]);
  DrawRow(p, 2, 0, 0x0A);
  DrawRow(p, 3, 7, 0xF0);
  DrawRow(p, 4, 3, 0x01);
}

TEST(PixaloonProjectFile, NewProjectGolden) {
  Designer d;
  const std::string text = d.p.ProjectText();
  CheckGolden("new_project.eap", text);
  const std::string data = "      db          00h,00h,00h,00h,00h,00h,00h,00h\r\n";
  // The expected text is spelled out as well, so this check still holds the format when the golden
  // files are being rewritten.
  EXPECT_EQ(text, ";Screen-Black-0\r\nSprite1:\r\n;White-7\r\n" + data + "Sprite2:\r\n;White-7\r\n" + data +
                      "Sprite3:\r\n;White-7\r\n" + data + "Sprite4:\r\n;White-7\r\n" + data);
}

TEST(PixaloonProjectFile, DesignGoldenAndRoundTrip) {
  Designer d;
  MakeDesign(d.p);
  const std::string text = d.p.ProjectText();
  CheckGolden("design.eap", text);
  EXPECT_NE(text.find("Ship:\r\n;Red-2\r\n      db          18h,3Ch,7Eh,0FFh,0A5h,9Fh,24h,81h\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Explosio:\r\n;Blue-1\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind(";Screen-Cyan-5\r\n", 0), 0u);

  // A separate designer, so that nothing left over from drawing can make the comparison pass.
  Designer e;
  ASSERT_TRUE(e.p.ReadProjectText(text));
  EXPECT_EQ(e.p.ProjectText(), text);
  EXPECT_EQ(e.p.ScreenColor, 5);
  // Loading makes the screen colour the current one. The design that was written had colour 1
  // picked, so 5 can come just from the load.
  EXPECT_EQ(e.p.CurrentColor, 5);
  EXPECT_EQ(e.p.ChosenOption, 5);
  EXPECT_EQ(e.p.BackGroundValue, "5");
  EXPECT_EQ(e.p.ThumbNailColor, 0xFFFF80u);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // The file holds row values and no cells, so equal cells show that the reader repainted them
    // from the rows.
    EXPECT_EQ(e.p.Sprite[k].Block, d.p.Sprite[k].Block);
    EXPECT_EQ(e.p.Sprite[k].Hex, d.p.Sprite[k].Hex);
    EXPECT_EQ(e.p.Sprite[k].Name, d.p.Sprite[k].Name);
    EXPECT_EQ(e.p.Sprite[k].FGColor, d.p.Sprite[k].FGColor);
    EXPECT_EQ(e.p.Sprite[k].ForeGroundValue, d.p.Sprite[k].ForeGroundValue);
    EXPECT_EQ(e.p.SpriteColor[k], d.p.SpriteColor[k]);
  }
  // A load leaves the Sprite View alone.
  for (uint32_t cell : e.p.BlockThumbNail) EXPECT_EQ(cell, 0u);
}

TEST(PixaloonProjectFile, SaveAndLoadThroughTheDialogs) {
  const auto dir = ScratchDir();
  const std::string path = (dir / "mine.eap").string();
  Designer d;
  MakeDesign(d.p);
  // The old content is longer than the project text, so a save that did not truncate would leave
  // x's behind.
  WriteBytes(path, std::string(5000, 'x'));  // replaced without a question
  d.ui.dialogAnswers = {path};
  d.p.FileSaveProject();
  EXPECT_TRUE(d.ui.boxes.empty());
  // at(0) throws if no dialog was shown, where [0] would be undefined.
  EXPECT_EQ(d.ui.dialogs.at(0), "save Emerson Arcadia Project (*.eap)|*.eap");
  EXPECT_EQ(ReadBytes(path), d.p.ProjectText());
  EXPECT_EQ(d.p.ProjectPath, path);
  // The title is the file name without its folder, and the caption is built from it.
  EXPECT_EQ(d.p.ProjectTitle, "mine.eap");
  EXPECT_EQ(d.p.DesignCaption, "Sprite Design [Project: mine.eap]");

  Designer e;
  e.ui.dialogAnswers = {path};
  e.p.FileLoadProject();
  EXPECT_TRUE(e.ui.boxes.empty());
  EXPECT_EQ(e.ui.dialogs.at(0), "open Emerson Arcadia Project (*.eap)|*.eap");
  EXPECT_EQ(e.p.ProjectText(), d.p.ProjectText());
  EXPECT_EQ(e.p.DesignCaption, "Sprite Design [Project: mine.eap]");
  EXPECT_EQ(e.p.ProjectPath, path);

  // No extension is added.
  const std::string bare = (dir / "plain").string();
  d.ui.dialogAnswers = {bare};
  d.p.FileSaveProject();
  EXPECT_TRUE(std::filesystem::exists(bare));
  EXPECT_EQ(d.p.ProjectTitle, "plain");
}

TEST(PixaloonProjectFile, CancelledDialogsAreFileErrors) {
  Designer d;
  // With no answers queued FakeUi returns "", which stands for a cancelled dialog, so both
  // commands end in the error box.
  d.p.FileSaveProject();
  d.p.FileLoadProject();
  EXPECT_EQ(d.ui.boxes, (std::vector<std::string>{kFileErrorBox, kFileErrorBox}));
  EXPECT_EQ(d.p.ProjectPath, "");
  EXPECT_EQ(d.p.DesignCaption, "Sprite Design [Project: (None)]");
}

TEST(PixaloonProjectFile, SaveToAnUnwritablePlace) {
  const auto dir = ScratchDir();
  Designer d;
  const std::string path = (dir / "no_such_folder" / "x.eap").string();
  d.ui.dialogAnswers = {path};
  d.p.FileSaveProject();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
  // Unlike a failed Load, a failed Save keeps the chosen path in ProjectPath, while the caption
  // still names the earlier project state.
  EXPECT_EQ(d.p.ProjectPath, path);
  EXPECT_EQ(d.p.DesignCaption, "Sprite Design [Project: (None)]");
}

// Lenient reading of lines the writer would not produce.
TEST(PixaloonProjectFile, ReadsWhatTheRulesAllow) {
  const std::string data = "      db          00h,00h,00h,00h,00h,00h,00h,00h\r\n";
  // Nine valid lines for sprites 2 to 4, so each case varies just the screen line and the first
  // sprite.
  const std::string rest = "S2:\r\n;White-7\r\n" + data + "S3:\r\n;White-7\r\n" + data + "S4:\r\n;White-7\r\n" + data;
  // `rows` is the text kept in the row boxes and `row0cells` the pattern painted from the first of
  // them. They are listed apart because the text can hold more than the pattern shows.
  struct Case {
    const char* what;
    std::string first4;  // lines 1-4
    int screen;
    std::string name;
    int color;
    std::array<std::string, 8> rows;
    uint8_t row0cells;
  };
  // An item loses its final h, and one of four characters also loses its first: 0A5h gives A5 and
  // 333h gives 33, while 4444h keeps 4444 and a lone h gives an empty text. Items after the eighth
  // are ignored, and the start of a data line may be any filler of the usual width. A screen line
  // that is empty or ends in a non-digit gives colour 0.
  const Case cases[] = {
      {"upper-case items", ";Screen-Black-0\r\nA:\r\n;Green-4\r\n      db          0A5h,9Fh,0FFh,00h,00h,00h,00h,00h\r\n",
       0, "A", 4, {"A5", "9F", "FF", "00", "00", "00", "00", "00"}, 0xA5},
      {"lower-case item keeps its text, counts the letter 0",
       ";Screen-Cyan-5\r\nB:\r\n;Red-2\r\n      db          7eh,00h,00h,00h,00h,00h,00h,00h\r\n", 5, "B", 2,
       {"7e", "00", "00", "00", "00", "00", "00", "00"}, 0x70},
      {"only the last character of a colour line counts",
       ";nonsense3\r\n:\r\n;Purple-4\r\n      db          01h,02h,03h,04h,05h,06h,07h,08h,09h,10h\r\n", 3, "", 4,
       {"01", "02", "03", "04", "05", "06", "07", "08"}, 0x01},
      {"a colour digit 9 names an empty slot: black",
       ";Screen-x\r\nLongName12345:\r\n;-9\r\n      db          1h,22h,333h,4444h,h,00h,00h,00h\r\n", 0, "LongName", 0,
       {"1", "22", "33", "4444", "", "00", "00", "00"}, 0x11},
      {"empty screen line", "\r\nC:\r\n;White-7\r\nxxxxxxxxxxxxxxxxxxFFh,00h,00h,00h,00h,00h,00h,00h\r\n", 0, "C", 7,
       {"FF", "00", "00", "00", "00", "00", "00", "00"}, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Designer d;
    ASSERT_TRUE(d.p.ReadProjectText(c.first4 + rest));
    EXPECT_EQ(d.p.ScreenColor, c.screen);
    EXPECT_EQ(d.p.CurrentColor, c.screen);
    EXPECT_EQ(d.p.Sprite[0].Name, c.name);
    EXPECT_EQ(d.p.SpriteColor[0], c.color);
    EXPECT_EQ(d.p.Sprite[0].ForeGroundValue, std::to_string(c.color));
    EXPECT_EQ(d.p.Sprite[0].Hex, c.rows);
    const uint32_t on = ColorOf(d.p.ColorSchemes[c.color].ColorValue);
    for (int col = 0; col < 8; ++col) {
      // The pattern byte is 16 times the first digit plus the last: "7e" gives 16 * 7 + 0 = 0x70,
      // and the single character "1" serves as both, giving 0x11.
      const bool set = (c.row0cells >> (7 - col)) & 1;
      // In the case with colour digit 9 both sprite and screen are black, so the cells cannot tell
      // set from unset and are not compared.
      if (on != d.p.ScreenColorValue()) {
        EXPECT_EQ(d.p.Sprite[0].Block[col] == on, set) << col;
      }
    }
    // Sprite 2 still reads correctly, so the unusual lines of sprite 1 did not shift the lines
    // after them.
    EXPECT_EQ(d.p.Sprite[1].Name, "S2");
  }
  // A lower-case row is written back as it was read.
  Designer d;
  ASSERT_TRUE(d.p.ReadProjectText(cases[1].first4 + rest));
  // Rows are written from their text and not from the cells, which would have given 70h.
  EXPECT_NE(d.p.ProjectText().find("db          7eh,00h"), std::string::npos);
}

TEST(PixaloonProjectFile, LineEndsOtherThanCrLf) {
  const std::string crlf = ReadBytes(kData / "design.eap");
  std::string lf, cr;
  for (char c : crlf) {
    // One copy loses its carriage returns, the other its line feeds, leaving a single character as
    // line end in each.
    if (c != '\r') lf += c;
    if (c != '\n') cr += c;
  }
  // Drops the final CR LF, so the last data line ends with the file.
  std::string noFinal = crlf.substr(0, crlf.size() - 2);
  for (const std::string* text : {&lf, &cr, &noFinal}) {
    Designer d;
    ASSERT_TRUE(d.p.ReadProjectText(*text));
    // Whichever line ends were read, the text is written with CR LF again.
    EXPECT_EQ(d.p.ProjectText(), crlf);
  }
}

// Files named after what they break: each gives "File error" and changes
// nothing, not even the project.
TEST(PixaloonProjectFile, BrokenFilesChangeNothing) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kData / "bad")) files.push_back(entry.path());
  // Guards against the loop passing because the folder holds few or no files.
  ASSERT_GE(files.size(), 10u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Designer d;
    MakeDesign(d.p);
    d.p.ProjectPath = "/somewhere/old.eap";
    d.p.ProjectTitle = "old.eap";
    d.p.DesignCaption = "Sprite Design [Project: old.eap]";
    const std::string before = d.p.ProjectText();
    // Cells are kept separately because ProjectText shows rows and colours but not what is
    // painted.
    const auto blocks = d.p.Sprite[0].Block;
    d.ui.dialogAnswers = {file.string()};
    d.p.FileLoadProject();
    EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
    EXPECT_EQ(d.p.ProjectText(), before);
    EXPECT_EQ(d.p.Sprite[0].Block, blocks);
    EXPECT_EQ(d.p.ProjectPath, "/somewhere/old.eap");
    EXPECT_EQ(d.p.DesignCaption, "Sprite Design [Project: old.eap]");
    // MakeDesign picked colour 1 last; a load that got as far as applying its screen colour would
    // normally replace it.
    EXPECT_EQ(d.p.CurrentColor, 1);
  }
  Designer d;
  d.ui.dialogAnswers = {(kData / "bad" / "no_such_file.eap").string()};
  d.p.FileLoadProject();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
}

// A failed Load keeps design and project as they were, so Create Binary and
// Save write what the window shows: the old project's test ROM from the old
// design, nothing beside the file that failed, and a Save over the project the
// caption names writes it back unchanged (a half-read design would be saved
// over it).
TEST(PixaloonProjectFile, AFailedLoadLeavesNothingHalfRead) {
  const auto dir = ScratchDir();
  const std::string good = (dir / "good.eap").string();
  Designer d;
  MakeDesign(d.p);
  d.ui.dialogAnswers = {good};
  d.p.FileSaveProject();
  const std::string saved = ReadBytes(good);
  // Taken before the failed load, as the reference for the binary written after it.
  const std::vector<uint8_t> rom = d.p.TestRom();

  // Another design whose first sprite reads whole and whose second has seven items.
  std::string other = ReadBytes(kData / "new_project.eap");
  // The new name makes a half-read design visible: sprite 1 would be called Other instead of Ship.
  other.replace(other.find("Sprite1:"), 8, "Other:");
  const size_t second = other.find("00h\r\n", other.find("Sprite2:"));
  // `second` is the start of the last item on sprite 2's data line, so the four characters from
  // the comma before it are ",00h", which leaves seven items.
  other.erase(second - 1, 4);
  const std::string half = (dir / "half.eap").string();
  WriteBytes(half, other);
  d.ui.dialogAnswers = {half};
  d.p.FileLoadProject();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
  EXPECT_EQ(d.p.Sprite[0].Name, "Ship");
  EXPECT_EQ(d.p.ProjectPath, good);
  EXPECT_EQ(d.p.DesignCaption, "Sprite Design [Project: good.eap]");

  d.p.FileCreateBinary();
  // The test ROM lands beside the project file under the same base name, good.eap giving good.bin.
  EXPECT_EQ(ReadBytes(dir / "good.bin"), std::string(rom.begin(), rom.end()));
  EXPECT_FALSE(std::filesystem::exists(dir / "half.bin"));
  d.ui.dialogAnswers = {good};
  d.p.FileSaveProject();
  EXPECT_EQ(ReadBytes(good), saved);
  std::filesystem::remove_all(dir);
}

TEST(PixaloonProjectFile, HostileBytesNeverCrash) {
  const std::string good = ReadBytes(kData / "design.eap");
  // Every truncation: too short until the last data line has its eight items.
  for (size_t n = 0; n <= good.size(); ++n) {
    Designer d;
    const bool ok = d.p.ReadProjectText(good.substr(0, n));
    // The last six bytes are the comma, the eighth item and CR LF. For cuts within them the eighth
    // item may be whole, partial or absent, so the result is left open and the call merely has to
    // return.
    if (n < good.size() - 6) {
      EXPECT_FALSE(ok) << n;  // fewer than eight items or lines
    }
  }
  // Random damage.
  const unsigned seed = std::random_device{}();
  // The seed differs on each run; the trace prints it with a failure so that the same damage can
  // be generated again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int i = 0; i < 2000; ++i) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = static_cast<char>(rng()); break;
        // erase stops at the end of the string, so a count reaching past it is fine.
        case 1: text.erase(at, 1 + rng() % 20); break;
        // The literal has eight characters, the last being the explicit NUL, so % 8 can pick each
        // of them.
        default: text.insert(at, std::string(1 + rng() % 3, "\r\n,:h9 \0"[rng() % 8])); break;
      }
      // Keeps the text non-empty, since the next edit takes a remainder by its size.
      if (text.empty()) text = "x";
    }
    Designer d;
    // Damaged text may still be accepted. What matters then is that colours, name lengths and ROM
    // size stay in range.
    if (d.p.ReadProjectText(text)) {
      EXPECT_LE(d.p.ScreenColor, 7);
      for (int k = 0; k < 4; ++k) {
        EXPECT_LE(d.p.SpriteColor[k], 7);
        EXPECT_LE(d.p.Sprite[k].Name.size(), 8u);
      }
      EXPECT_EQ(d.p.TestRom().size(), 133u);
    }
  }
}

TEST(PixaloonProjectFile, HugeFileIsRefused) {
  const auto dir = ScratchDir();
  const auto path = dir / "huge.eap";
  // A valid start followed by a line far longer than any project holds.
  std::string text = ReadBytes(kData / "design.eap");
  // The zeros go in before the final CR LF, so they lengthen the last data line while the lines
  // before it stay valid.
  text.insert(text.size() - 2, std::string(200000, '0'));
  WriteBytes(path, text);
  Designer d;
  d.ui.dialogAnswers = {path.string()};
  d.p.FileLoadProject();
  EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
}

}  // namespace
