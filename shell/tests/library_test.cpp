// The ROM library: its table, the built-in images, the placement of each
// size, the per-game flags, the user's own dumps, and the grid with its fade
// and clicks on the fake backends.
#include <algorithm>
#include <set>

#include "platform/embed.h"
#include "shell/library.h"
#include "shell/toolbar.h"
#include "spine_fixture.h"

namespace {

namespace vk = platform::vk;
using spine::BlockImage;

// Loads library entries and steps the grid against fake display and input, then reads the results
// back from shared globals such as ConsoleMemory, Shell, Library and LogLines. A load goes from a
// table entry to an image, which is a file written by Dump if its size fits and the embedded data
// otherwise, and from there into console memory. LibraryViewStep is one pass of the grid: it moves
// the fade, finds the hovered card, draws and takes clicks. The window mode is set up front
// because the pixel coordinates in the grid tests hold for that size.
class LibraryTest : public spine::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    ResetToolbarState();
    RegisterRomLibrary();
    ASSERT_TRUE(SetWindowMode(8));   // 720 x 651, menu mode 2
  }

  void Dump(const std::string& name, const std::vector<uint8_t>& bytes) {
    spine::fs::create_directories(dir_ / "roms");
    spine::WriteBytes(dir_ / "roms" / name, bytes);
  }

  // Compares console memory with a slice of the image. Nothing is bounds-checked, so from + count
  // must stay inside ConsoleMemory and offset + count inside the image.
  static bool Range(int from, int count, const std::vector<uint8_t>& image, int offset) {
    return std::equal(ConsoleMemory + from, ConsoleMemory + from + count, image.begin() + offset);
  }
  static bool Zero(int from, int count) {
    return std::all_of(ConsoleMemory + from, ConsoleMemory + from + count,
                       [](uint8_t b) { return b == 0; });
  }
  // Needs at least one logged line: with Count at 0 the index would be -1.
  static std::string LastLog() { return LogLines.Lines[static_cast<size_t>(LogLines.Count - 1)]; }

  // The library shown at full size.
  void FullGrid() {
    // Setting both fade values to 1 skips the passes that a fade-in would take, so a test can
    // hover or click on its first step.
    Shell.LibraryShown = 1;
    Library.FadeA = Library.FadeB = 1.0f;
  }
};

TEST_F(LibraryTest, TheTable) {
  EXPECT_STREQ(RomLibrary[0].Name, "roms/Bowling.bin");
  EXPECT_STREQ(RomLibrary[23].Name, "roms/golf.bin");
  EXPECT_STREQ(RomLibrary[24].Name, "roms/Gundam!.bin");
  EXPECT_STREQ(RomLibrary[53].Name, "roms/Vidlexeg.bin");
  // Indexed by size in KB, so 13 sets are needed for the largest image: 12288 / 1024 = 12.
  std::set<int> sizes[13];
  std::set<int> swap, trail, pots;
  for (int i = 0; i < kLibraryEntries; ++i) {
    sizes[RomLibrary[i].Size / 1024].insert(i);
    if (RomLibrary[i].SwapControllers) swap.insert(i);
    if (RomLibrary[i].NoSpriteTrail) trail.insert(i);
    if (RomLibrary[i].AnaloguePots) pots.insert(i);
  }
  EXPECT_EQ(sizes[2], (std::set<int>{13, 18}));
  EXPECT_EQ(sizes[6], (std::set<int>{3, 23, 45}));
  EXPECT_EQ(sizes[8], (std::set<int>{1, 19, 20, 22, 24, 25, 27, 28, 29, 35, 39, 50, 52}));
  EXPECT_EQ(sizes[12], (std::set<int>{53}));
  // The remaining 35 entries are 4 KB. Together with the exact sets above, this count accounts for
  // all 54 entries, so a size changed by mistake shows up here.
  EXPECT_EQ(sizes[4].size(), 54u - 2 - 3 - 13 - 1);
  EXPECT_EQ(swap, (std::set<int>{17, 18, 22, 25, 27, 36, 37, 41, 46, 51, 52}));
  EXPECT_EQ(trail, (std::set<int>{4}));
  EXPECT_EQ(pots, (std::set<int>{15}));
}

TEST_F(LibraryTest, EveryEntryHasABuiltInImageOfItsSize) {
  for (int i = 0; i < kLibraryEntries; ++i) {
    EXPECT_EQ(platform::FindEmbedded(RomLibrary[i].Name).size(),
              static_cast<size_t>(RomLibrary[i].Size))
        << RomLibrary[i].Name;
  }
  EXPECT_EQ(Screen.ThumbStrip->FrameCount(), 55);
  EXPECT_EQ(Screen.ButtonStrip->FrameCount(), 50);
}

TEST_F(LibraryTest, TheBuiltInImageShowsTheTitle) {
  LoadLibraryRom(0);
  // The image is a running program that writes the title itself, so the CPU needs time before the
  // screen bytes can be checked.
  for (int i = 0; i < 2000; ++i) StepCpu(16.0f);
  EXPECT_LT(Cpu.IAR, 0x200);   // idling in its own loop
  // "BOWLING" centred on row 5, in the console's glyph codes.
  const uint8_t title[] = {27, 40, 48, 37, 34, 39, 32};
  // Rows are 16 bytes wide and the title has 7 letters, so it begins at column (16 - 7) / 2 = 4.
  // Letters count up from A = 26, which makes B 27 and O 40.
  EXPECT_TRUE(std::equal(title, title + 7, ConsoleMemory + 0x1800 + 16 * 5 + 4));
  EXPECT_EQ(ConsoleMemory[0x19F9], 0x0E);
  EXPECT_EQ(ConsoleMemory[0x18FC], 0xEE);
  EXPECT_EQ(Shell.RomSize, 4096);
  // rfind with position 0 tests for a prefix, so whatever follows the dollar sign is left open.
  EXPECT_EQ(LastLog().rfind("OK: ROM loaded - 4096 bytes at $", 0), 0u);
}

TEST_F(LibraryTest, PlacementBySize) {
  const struct {
    int entry;
    const char* file;
  } entries[] = {{53, "Vidlexeg.bin"}, {1, "3D_Soccer_a.bin"}, {23, "golf.bin"},
                 {3, "Foot_Ball.bin"}, {13, "Capture.bin"},    {0, "Bowling.bin"}};
  for (const auto& e : entries) {
    // The dump has exactly the table's size, as a file of another size would be passed over for
    // the built-in image.
    const std::vector<uint8_t> image = BlockImage(static_cast<size_t>(RomLibrary[e.entry].Size));
    Dump(e.file, image);
  }

  LoadLibraryRom(53);
  auto image = BlockImage(12288);
  // The 12 KB image is cut into three 4 KB blocks that go to $0000, $2000 and $4000. The gaps
  // between them must read as zero.
  EXPECT_TRUE(Range(0x0000, 0x1000, image, 0x0000));
  EXPECT_TRUE(Range(0x2000, 0x1000, image, 0x1000));
  EXPECT_TRUE(Range(0x4000, 0x1000, image, 0x2000));
  EXPECT_TRUE(Zero(0x1000, 0x1000));
  EXPECT_TRUE(Zero(0x3000, 0x1000));
  EXPECT_TRUE(Zero(0x5000, 0x3000));
  EXPECT_EQ(LastLog().rfind("OK: ROM loaded - 12288 bytes", 0), 0u);

  LoadLibraryRom(1);
  image = BlockImage(8192);
  EXPECT_TRUE(Range(0x0000, 0x1000, image, 0x0000));
  EXPECT_TRUE(Range(0x2000, 0x1000, image, 0x1000));
  EXPECT_TRUE(Zero(0x4000, 0x1000));   // the 12 KB image before is gone

  LoadLibraryRom(23);
  image = BlockImage(6144);
  EXPECT_TRUE(Range(0x2000, 0x800, image, 0x1000));
  // Entry 23 gets its last 2 KB twice, at $2000 and again at $4000.
  EXPECT_TRUE(Range(0x4000, 0x800, image, 0x1000));
  EXPECT_TRUE(Zero(0x2800, 0x800));
  EXPECT_TRUE(Zero(0x4800, 0x800));

  LoadLibraryRom(3);
  EXPECT_TRUE(Range(0x2000, 0x800, image, 0x1000));
  // Entry 3 is 6 KB as well but has no second copy at $4000. The zeros also show that the copy
  // left by entry 23 was cleared.
  EXPECT_TRUE(Zero(0x4000, 0x1000));

  LoadLibraryRom(13);
  image = BlockImage(2048);
  EXPECT_TRUE(Range(0x0000, 0x800, image, 0));
  // From $0800 to $7FFF nothing may remain of the larger images loaded before.
  EXPECT_TRUE(Zero(0x0800, 0x7800));
  EXPECT_EQ(Shell.RomSize, 2048);
  EXPECT_EQ(Shell.RomIndex, 13);

  bool from_file = false;
  EXPECT_EQ(LibraryImage(0, &from_file), BlockImage(4096));
  EXPECT_TRUE(from_file);
  // Entry 2 has no dump here. The flag is still true from the call above, so it must be written on
  // this path too.
  LibraryImage(2, &from_file);
  EXPECT_FALSE(from_file);
}

TEST_F(LibraryTest, ADumpOfTheWrongSizeIsNotUsed) {
  // Empty, too short, one byte too long, and 8192, which is a valid size for other entries but not
  // for this one.
  for (size_t size : {size_t{0}, size_t{100}, size_t{4097}, size_t{8192}}) {
    SCOPED_TRACE(size);
    Dump("Bowling.bin", std::vector<uint8_t>(size, 0x55));
    LoadLibraryRom(0);
    const auto built_in = platform::FindEmbedded("roms/Bowling.bin");
    EXPECT_TRUE(std::equal(built_in.begin(), built_in.end(), ConsoleMemory));
    // The count is 3 on each round, so a load starts with an emptied log. Stopping here on failure
    // also protects the read of Lines[1].
    ASSERT_EQ(LogLines.Count, 3);
    EXPECT_EQ(LogLines.Lines[1].rfind("ERR:roms/Bowling.bin is not 4096 bytes", 0), 0u);
    EXPECT_EQ(LastLog().rfind("OK: ROM loaded - 4096 bytes", 0), 0u);
  }
}

TEST_F(LibraryTest, PerGameFlags) {
  // Paused and stepping beforehand, so that the zeros below come from the load.
  Shell.Paused = 1;
  Shell.StepMode = 1;
  LoadLibraryRom(17);
  EXPECT_EQ(Shell.SwapControllers, 1);
  EXPECT_EQ(Shell.LibraryShown, 0);
  EXPECT_EQ(Shell.Paused, 0);
  EXPECT_EQ(Shell.StepMode, 0);
  // Entry 16 does not swap the controllers, so the flag set by entry 17 must be taken back rather
  // than carried over.
  LoadLibraryRom(16);
  EXPECT_EQ(Shell.SwapControllers, 0);
  LoadLibraryRom(4);
  EXPECT_EQ(Shell.NoSpriteTrail, 1);
  LoadLibraryRom(15);
  EXPECT_EQ(Shell.NoSpriteTrail, 0);
  EXPECT_EQ(Shell.AnaloguePots, 1);
  LoadLibraryRom(52);
  EXPECT_EQ(Shell.AnaloguePots, 0);
  EXPECT_EQ(Shell.SwapControllers, 1);
}

TEST_F(LibraryTest, AnIndexOutsideTheLibraryLoadsNothing) {
  LoadLibraryRom(53);
  // Leaves a mark outside the ROM image, so the zero check covers working memory as well.
  ConsoleMemory[0x1800] = 9;
  // One past the last entry, one before the first, and a large index. The console is cleared,
  // while RomIndex and the last log line still tell of entry 53.
  for (int index : {54, -1, 255}) {
    LoadLibraryRom(index);
    EXPECT_TRUE(Zero(0, 0x8000));
    EXPECT_EQ(Shell.RomIndex, 53);
    EXPECT_EQ(Shell.LibraryShown, 0);
    EXPECT_EQ(LastLog().rfind("OK: ROM loaded - 12288 bytes", 0), 0u);
  }
}

TEST_F(LibraryTest, GridPlacementAndHover) {
  FullGrid();
  // Cells of 704 / 9 by 576 / 6 pixels from (8, 67).
  const LibraryCell first = LibraryCellOf(0);
  EXPECT_EQ(first.x, 8);
  EXPECT_EQ(first.y, 67);
  EXPECT_NEAR(first.w, 78.22f, 0.01f);
  EXPECT_EQ(first.h, 96.0f);
  // With nine cells to a row, index 10 is column 1 of row 1: x = 8 + 78.22, cut to 86, and y = 67
  // + 96 = 163.
  const LibraryCell tenth = LibraryCellOf(10);
  EXPECT_EQ(tenth.x, 86);
  EXPECT_EQ(tenth.y, 163);
  EXPECT_EQ(LibraryCellOf(53).y, 67 + 5 * 96);

  EXPECT_EQ(LibraryEntryAt(125, 211), 10);
  EXPECT_EQ(LibraryEntryAt(40, 100), 0);
  // Edges belong to no card: 163 is both the bottom of card 0 and the top of card 9, and one pixel
  // further down card 9 is hit.
  EXPECT_EQ(LibraryEntryAt(40, 163), -1);    // on the border between two rows
  EXPECT_EQ(LibraryEntryAt(40, 164), 9);
  EXPECT_EQ(LibraryEntryAt(8, 100), -1);     // left edge
  EXPECT_EQ(LibraryEntryAt(600, 20), -1);

  Shell.MenuMode = 0;   // no menu bar: taller cells from the top
  EXPECT_EQ(LibraryCellOf(0).h, (651.0f - 16.0f) / 6.0f);
  // Half the height less three rows, 325.5 - 317.5, puts the top at about 8.
  EXPECT_EQ(LibraryCellOf(0).y, static_cast<int>(325.5f - (635.0f / 6.0f) * 3.0f) - 14 + 14);
}

TEST_F(LibraryTest, TheGridIsDrawnAndTheHoveredCardStandsOut) {
  FullGrid();
  fakes_.input.MoveMouse(125, 211);
  LibraryViewStep(125, 211);
  EXPECT_EQ(Library.Hovered, 10);
  // Card 0 is drawn at its cell, scaled to it.
  const auto strip_pixel = [&](int frame, int x, int y) {
    // The strip holds 11 frames of 70 x 93 to a row, so frame 10 starts at x = 700. The mask drops
    // the top byte to leave a plain RGB value for the comparison.
    return Screen.ThumbStrip->At((frame % 11) * 70 + x, (frame / 11) * 93 + y) & 0xFFFFFFu;
  };
  // Pixel 39 of a cell 78.22 wide falls on about column 35 of the 70 pixel frame.
  EXPECT_EQ(fakes_.display.CanvasPixel(8 + 39, 67 + 1), strip_pixel(0, 35, 1));
  // The hovered card is drawn larger: its bottom border reaches below its cell.
  EXPECT_EQ(fakes_.display.CanvasPixel(86 + 40, 163 + 98), strip_pixel(10, 35, 92));
  EXPECT_EQ(fakes_.display.CanvasPixel(8 + 40, 67 + 97), strip_pixel(9, 35, 1));   // card 0 ends at its cell
}

TEST_F(LibraryTest, AClickStartsTheEntryOnlyWhileTheLibraryIsShown) {
  FullGrid();
  Loop.LeftPresses = 1;   // a quick click: pressed and released since the last pass
  LibraryViewStep(125, 211);
  EXPECT_EQ(Shell.RomIndex, 10);
  EXPECT_EQ(Shell.LibraryShown, 0);
  EXPECT_EQ(Shell.RomSize, 4096);

  // Fading out: the grid is still there, but a click does nothing.
  Shell.RomIndex = 0;
  // A load would clear this byte and set RomIndex to 10, so both values together prove that the
  // click was ignored.
  ConsoleMemory[0x1800] = 7;
  fakes_.input.FeedMouseButton(vk::LButton, true);
  LibraryViewStep(125, 211);
  // The pointer must still be over a card, or the ignored click would prove nothing.
  EXPECT_GE(Library.Hovered, 0);
  EXPECT_EQ(Shell.RomIndex, 0);
  EXPECT_EQ(ConsoleMemory[0x1800], 7);
}

TEST_F(LibraryTest, FadeInAndOut) {
  Shell.LibraryShown = 1;
  for (int pass = 1; pass <= 20; ++pass) {
    LibraryViewStep(0, 0);
    if (pass == 17) {
      EXPECT_LE(LibraryFadeFactor(), 0.9f);
    }
    if (pass == 19) {
      EXPECT_GT(LibraryFadeFactor(), 0.9f);
    }
  }
  EXPECT_EQ(Library.FadeA, 1.0f);
  LibraryViewStep(0, 0);
  EXPECT_EQ(Library.FadeA, 1.0f);

  Shell.LibraryShown = 0;
  int passes = 0;
  // The limit of 100 passes ends the loop even if the fade never reaches zero.
  while (Library.FadeB > 0.0f && passes < 100) {
    LibraryViewStep(0, 0);
    ++passes;
  }
  EXPECT_LE(passes, 21);
  EXPECT_EQ(Library.FadeB, 0.0f);   // exactly: the grid is gone for good
  const uint64_t revision = fakes_.display.canvas().Revision();
  LibraryViewStep(0, 0);
  // An unchanged revision means that the pass drew nothing on the canvas.
  EXPECT_EQ(fakes_.display.canvas().Revision(), revision);
}

TEST_F(LibraryTest, AGridWithoutSizeDrawsNothingAndTakesNoClick) {
  // The button is held and a press is waiting, so a card found under the pointer would start its
  // game.
  fakes_.input.FeedMouseButton(vk::LButton, true);
  Loop.LeftPresses = 1;
  const struct {
    float a, b;
  } fades[] = {{-0.5f, -0.5f}, {-0.05f, 0.5f}, {0.5f, -0.05f}, {-1e30f, -1e30f}};
  for (const auto& f : fades) {
    SCOPED_TRACE(std::to_string(f.a) + ", " + std::to_string(f.b));
    Shell.LibraryShown = 1;
    Library.FadeA = f.a;
    Library.FadeB = f.b;
    const uint64_t revision = fakes_.display.canvas().Revision();
    for (int x = 0; x < 720; x += 37)
      for (int y = 0; y < 651; y += 41) EXPECT_EQ(LibraryEntryAt(x, y), -1);
    LibraryViewStep(360, 325);
    EXPECT_EQ(fakes_.display.canvas().Revision(), revision);
    // Starting an entry clears LibraryShown, so a 1 here means that the click went nowhere.
    EXPECT_EQ(Shell.LibraryShown, 1);
    EXPECT_EQ(Library.Hovered, -1);
  }
}

}  // namespace
