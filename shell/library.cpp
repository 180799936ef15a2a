/*
 * Keeps the table of library ROMs, finds an image for an entry, places it in console memory and
 * runs the fading thumbnail grid from which the user picks one. On each pass LibraryViewStep moves
 * the fades, and LibraryCellOf derives the cells from them and the window size, for both drawing
 * and hit testing. A click goes to LoadLibraryRom, which resets the console, gets the bytes
 * through FindImage and lays them out with PlaceLibraryImage. RegisterRomLibrary has to run first,
 * since it registers the built-in images and resets the shared Library state.
 */
#include "shell/library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cpu/cpu.h"
#include "platform/appdir.h"
#include "platform/display.h"
#include "platform/embed.h"
#include "platform/input.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell/toolbar.h"

#if __has_include("embed/morva_files.h")
#include "embed/morva_files.h"
// Set just when the embedded header exists, so a build without it still compiles and
// RegisterRomLibrary skips the registration call.
#define MORVA_HAS_EMBEDDED_FILES 1
#endif

namespace {

constexpr int k2K = 2048, k4K = 4096, k6K = 6144, k8K = 8192, k12K = 12288;

// {name, size, SwapControllers, NoSpriteTrail, AnaloguePots}
constexpr LibraryEntry Entry(const char* name, int size, int swap = 0, int trail = 0,
                             int pots = 0) {
  return {name, size, swap, trail, pots};
}

}  // namespace

// An entry's position is also its frame in the thumbnail strip, its cell in the grid and the value
// of Shell.RomIndex, and kMirroredEntry refers to one by number. Reordering the table means
// changing the strip and that constant too. Size must match the image exactly, or FindImage will
// not take it.
const std::array<LibraryEntry, kLibraryEntries> RomLibrary = {
    Entry("roms/Bowling.bin", k4K),                  // 0
    Entry("roms/3D_Soccer_a.bin", k8K),              // 1
    Entry("roms/Alien_Invaders.bin", k4K),           // 2
    Entry("roms/Foot_Ball.bin", k6K),                // 3
    Entry("roms/Astro_Invaders.bin", k4K, 0, 1),     // 4
    Entry("roms/Auto_Race.bin", k4K),                // 5
    Entry("roms/Base_Ball.bin", k4K),                // 6
    Entry("roms/Battle.bin", k4K),                   // 7
    Entry("roms/Basket_Ball.bin", k4K),              // 8
    Entry("roms/Black_Jack.bin", k4K),               // 9
    Entry("roms/Boxing.bin", k4K),                   // 10
    Entry("roms/Brain_Quizz.bin", k4K),              // 11
    Entry("roms/Break_Away.bin", k4K),               // 12
    Entry("roms/Capture.bin", k2K),                  // 13
    Entry("roms/Cat_Trax.bin", k4K),                 // 14
    Entry("roms/Circus.bin", k4K, 0, 0, 1),          // 15
    Entry("roms/Combat.bin", k4K),                   // 16
    Entry("roms/Crazy_Climber.bin", k4K, 1),         // 17
    Entry("roms/Crazy_Gobbler.bin", k2K, 1),         // 18
    Entry("roms/Doraemon.bin", k8K),                 // 19
    Entry("roms/Dr_Slump.bin", k8K),                 // 20
    Entry("roms/Escape.bin", k4K),                   // 21
    Entry("roms/Funky_Fish.bin", k8K, 1),            // 22
    Entry("roms/golf.bin", k6K),                     // 23
    Entry("roms/Gundam!.bin", k8K),                  // 24
    Entry("roms/Hobo.bin", k8K, 1),                  // 25
    Entry("roms/Horse_Racing.bin", k4K),             // 26
    Entry("roms/Jump_Bug_a.bin", k8K, 1),            // 27
    Entry("roms/Jungler.bin", k8K),                  // 28
    Entry("roms/Macross.bin", k8K),                  // 29
    Entry("roms/Missile_War.bin", k4K),              // 30
    Entry("roms/Monaco_GP.bin", k4K),                // 31
    Entry("roms/Nibble_Men.bin", k4K),               // 32
    Entry("roms/Ocean_Battle.bin", k4K),             // 33
    Entry("roms/Para_Shoot.bin", k4K),               // 34
    Entry("roms/Pleiades.bin", k8K),                 // 35
    Entry("roms/R2d_Tank.bin", k4K, 1),              // 36
    Entry("roms/Red_Clash.bin", k4K, 1),             // 37
    Entry("roms/Robot_Killer.bin", k4K),             // 38
    Entry("roms/Route_16.bin", k8K),                 // 39
    Entry("roms/Soccer.bin", k4K),                   // 40
    Entry("roms/Space_Attack_a.bin", k4K, 1),        // 41
    Entry("roms/Space_Mission.bin", k4K),            // 42
    Entry("roms/Space_Raiders.bin", k4K),            // 43
    Entry("roms/Space_Squadron.bin", k4K),           // 44
    Entry("roms/Space_Vulture.bin", k6K),            // 45
    Entry("roms/Spiders_Web.bin", k4K, 1),           // 46
    Entry("roms/Star_Chess.bin", k4K),               // 47
    Entry("roms/Super_Gobbler.bin", k4K),            // 48
    Entry("roms/Tanks_Alot.bin", k4K),               // 49
    Entry("roms/Tennis.bin", k8K),                   // 50
    Entry("roms/The_End.bin", k4K, 1),               // 51
    Entry("roms/Turtles_Turpin.bin", k8K, 1),        // 52
    Entry("roms/Vidlexeg.bin", k12K),                // 53
};

LibraryState Library;

namespace {

constexpr int kMirroredEntry = 23;   // its $2000-$27FF also shows at $4000-$47FF

// WrongSizeFile also covers a dump whose length cannot be read or whose read fails part-way.
enum class ImageSource { None, File, WrongSizeFile, BuiltIn };

std::string ProgramFolder() { return Loop.AppDir.empty() ? platform::AppDir() : Loop.AppDir; }

// The user's dump, when it holds exactly `size` bytes.
ImageSource ReadDump(const std::string& path, int size, std::vector<uint8_t>& out) {
  namespace fs = std::filesystem;
  // The error_code forms keep the filesystem calls from throwing, so a path that cannot be
  // examined becomes a return value.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return ImageSource::None;
  const auto length = fs::file_size(path, ec);
  if (ec || length != static_cast<uintmax_t>(size)) return ImageSource::WrongSizeFile;
  std::ifstream in(path, std::ios::binary);
  out.assign(static_cast<size_t>(size), 0);
  if (!in.read(reinterpret_cast<char*>(out.data()), size) || in.gcount() != size) {
    // A partly read dump is dropped, so the caller gets either the full size or nothing.
    out.clear();
    return ImageSource::WrongSizeFile;
  }
  return ImageSource::File;
}

// Tries the user's dump first, then the built-in image, which must also have the table's size.
// WrongSizeFile comes back with `out` holding the built-in image, which lets LoadLibraryRom load
// it and still report the bad dump. With no usable image the result is None and `out` is empty,
// even if a wrong-sized dump was there.
ImageSource FindImage(int n, std::vector<uint8_t>& out) {
  out.clear();
  if (n < 0 || n >= kLibraryEntries) return ImageSource::None;
  const LibraryEntry& entry = RomLibrary[static_cast<size_t>(n)];
  const ImageSource dump = ReadDump(ProgramFolder() + "/" + entry.Name, entry.Size, out);
  if (dump == ImageSource::File) return dump;
  const auto built_in = platform::FindEmbedded(entry.Name);
  if (built_in.size() == static_cast<size_t>(entry.Size)) {
    out.assign(built_in.begin(), built_in.end());
    return dump == ImageSource::WrongSizeFile ? dump : ImageSource::BuiltIn;
  }
  out.clear();
  return ImageSource::None;
}

// Moves a fade by 0.05 a call, so a full fade takes about 20 passes. The clamps make it land on
// exactly 0 or 1, which the test against 0.0f in LibraryViewStep relies on.
void FadeTowards(float& f, bool in) {
  if (in) {
    if (f < 1.0f) f = std::min(1.0f, f + 0.05f);
  } else {
    if (f > 0.0f) f = std::max(0.0f, f - 0.05f);
  }
}

// Height in pixels that the menu takes from the grid in each menu mode.
int MenuTop() { return Shell.MenuMode == 0 ? 0 : (Shell.MenuMode == 1 ? 29 : 59); }

}  // namespace

void ResetLibraryState() { Library = LibraryState{}; }

void RegisterRomLibrary() {
#ifdef MORVA_HAS_EMBEDDED_FILES
  SuiteEmbedRegister_morva_files();
#endif
  ResetLibraryState();
}

// An empty result means there is no image. `from_file` may be null; it is set true for an
// exact-size dump alone, so a built-in image standing in for a wrong-sized one reports false.
std::vector<uint8_t> LibraryImage(int n, bool* from_file) {
  std::vector<uint8_t> image;
  const ImageSource source = FindImage(n, image);
  if (from_file) *from_file = source == ImageSource::File;
  return image;
}

// Lays the image out in 4 KB blocks: the first at $0000, the second at $2000, the rest from $4000.
// In an 8 KB entry byte $1000 goes to $2000 and byte $2000 to $4000; the last byte of a 12 KB
// entry, $2FFF, goes to $4FFF. Unlike PlaceRomImage it does not repeat the second block at $4000,
// except for kMirroredEntry.
void PlaceLibraryImage(int n, const uint8_t* data, size_t size) {
  if (n < 0 || n >= kLibraryEntries || data == nullptr) return;
  const int entry_size = RomLibrary[static_cast<size_t>(n)].Size;
  // The smaller of the two sizes, so neither the data nor the entry's layout is overrun.
  const int count = static_cast<int>(std::min(size, static_cast<size_t>(entry_size)));
  for (int k = 0; k < count; ++k) {
    int address = k;
    if (entry_size > k4K && k >= 0x1000) {
      address = k < 0x2000 ? 0x2000 + (k - 0x1000) : 0x4000 + (k - 0x2000);
    }
    ConsoleMemory[address] = data[k];
  }
  // Copies from console memory, so it has to follow the loop that fills $2000-$27FF.
  if (n == kMirroredEntry) std::memcpy(ConsoleMemory + 0x4000, ConsoleMemory + 0x2000, 0x800);
}

// Closes the library view, clears the console and loads one entry. The memory is cleared before
// the image is looked up, so an entry without an image leaves an empty console and an error in the
// log.
void LoadLibraryRom(int index) {
  const bool valid = index >= 0 && index < kLibraryEntries;
  Shell.LibraryShown = 0;
  Shell.SwapControllers = 0;
  if (valid) Shell.RomIndex = index;
  Shell.AnaloguePots = 0;
  std::memset(ConsoleMemory, 0, 0x8000);
  ResetConsole();
  DrawMenuStrip();
  if (valid) {
    const LibraryEntry& entry = RomLibrary[static_cast<size_t>(index)];
    std::vector<uint8_t> image;
    const ImageSource source = FindImage(index, image);
    if (source == ImageSource::WrongSizeFile)
      LogMessage(std::string("ERR:") + entry.Name + " is not " + std::to_string(entry.Size) +
                 " bytes - built-in image used");
    if (image.empty()) {
      LogMessage(std::string("ERR:No image for ") + entry.Name);
      return;
    }
    Shell.RomSize = entry.Size;
    PlaceLibraryImage(index, image.data(), image.size());
    // SwapControllers and AnaloguePots were zeroed above, so the previous entry's settings for
    // these two do not carry over.
    if (entry.SwapControllers) Shell.SwapControllers = 1;
    if (entry.NoSpriteTrail) Shell.NoSpriteTrail = 1;
    if (entry.AnaloguePots) Shell.AnaloguePots = 1;
  }
  LogMessage("OK: ROM loaded - " + std::to_string(Shell.RomSize) + " bytes");
}

float LibraryFadeFactor() { return Library.FadeA; }

// Gives the position and size of cell i at the present fade. The grid is centred in the window,
// then moved down by about half the menu height, which centres it in the space below the menu.
// With a 916 x 645 window, MenuMode 1 and both fades at 1, cw is 900 / 9 = 100 and ch is 600 / 6 =
// 100; cell 0 lands at x 8, y 37, and the sixth row ends at 637, 8 pixels above the bottom.
LibraryCell LibraryCellOf(int i) {
  const float w = static_cast<float>(Shell.WindowWidth);
  const float h = static_cast<float>(Shell.WindowHeight);
  const float cw = (w - 16.0f) / 9.0f * Library.FadeA;
  const float ch = (h - 16.0f - static_cast<float>(MenuTop())) / 6.0f * Library.FadeB;
  // Written as negated ranges so that NaN fails too. A grid faded to nothing, or a window too
  // small for the margins, gives a cell of zero size, which callers must test for; the upper bound
  // keeps the int casts below in range.
  if (!(cw > 0.0f && cw < 1.0e6f) || !(ch > 0.0f && ch < 1.0e6f)) return {0, 0, 0.0f, 0.0f};
  const int x0 = static_cast<int>(std::trunc(w / 2.0f - cw * 9.0f / 2.0f));
  const int y0 = static_cast<int>(std::trunc(h / 2.0f - ch * 6.0f / 2.0f)) - 14;
  const int r = i / kLibraryColumns, c = i % kLibraryColumns;
  const int tx = static_cast<int>(std::trunc(static_cast<float>(c) * cw + static_cast<float>(x0)));
  int ty = static_cast<int>(std::trunc(static_cast<float>(r) * ch + static_cast<float>(y0)));
  if (Shell.MenuMode > 0) ty += 15;
  if (Shell.MenuMode == 2) ty += 15;
  // Puts back the 14 taken off y0 above.
  ty += 14;
  return {tx, ty, cw, ch};
}

// Returns the entry under the mouse, or -1. It uses the same cells as the drawing, so hits follow
// the grid while it fades. The comparisons are strict: a cell at x 8 with width 100 takes mouse x
// 9 to 107.
int LibraryEntryAt(int mouse_x, int mouse_y) {
  for (int i = 0; i < kLibraryEntries; ++i) {
    const LibraryCell cell = LibraryCellOf(i);
    // The size is the same for all cells, so one without size ends the search.
    if (!(cell.w > 0.0f) || !(cell.h > 0.0f)) return -1;
    const float mx = static_cast<float>(mouse_x), my = static_cast<float>(mouse_y);
    if (static_cast<float>(cell.x) < mx && mx < static_cast<float>(cell.x) + cell.w &&
        static_cast<float>(cell.y) < my && my < static_cast<float>(cell.y) + cell.h)
      return i;
  }
  return -1;
}

// One pass of the view: fade, hover, drawing, then the click. Drawing goes on after the view is
// closed until the fade reaches 0, but clicks count just while it is shown. Since LoadLibraryRom
// clears LibraryShown, a button still held on the next pass does not load again.
void LibraryViewStep(int mouse_x, int mouse_y) {
  const bool shown = Shell.LibraryShown == 1;
  FadeTowards(Library.FadeA, shown);
  FadeTowards(Library.FadeB, shown);
  Library.Hovered = -1;
  if (!shown && Library.FadeB == 0.0f) return;

  const LibraryCell first = LibraryCellOf(0);
  // A grid without size (faded to nothing) draws nothing and takes no click.
  if (!(first.w > 0.0f) || !(first.h > 0.0f)) return;
  // Scale that makes one thumbnail frame fill one cell.
  const float sx = first.w / kThumbWidth, sy = first.h / kThumbHeight;
  const int hovered = LibraryEntryAt(mouse_x, mouse_y);
  Library.Hovered = hovered;

  auto& display = platform::display();
  // Without the strip nothing is drawn, yet hovering and clicking still work.
  if (Screen.ThumbStrip) {
    display.SetBlend(platform::Blend::Solid);
    display.SetAlpha(1.0f);
    display.SetColour(255, 255, 255);
    display.SetScale(sx, sy);
    for (int i = 0; i < kLibraryEntries; ++i) {
      const LibraryCell cell = LibraryCellOf(i);
      display.DrawFrame(*Screen.ThumbStrip, i, cell.x, cell.y);
    }
    if (hovered >= 0) {   // drawn again a little larger, so it stands out
      // Drawn after the loop so that the enlarged frame lies over its neighbours.
      const LibraryCell cell = LibraryCellOf(hovered);
      display.SetScale(sx + 0.035f, sy + 0.035f);
      display.DrawFrame(*Screen.ThumbStrip, hovered, cell.x, cell.y);
    }
  }
  // The scale set above would otherwise stay in force for whatever is drawn next.
  display.SetScale(1.0f, 1.0f);
  // A click counts whether or not the button is still down at this pass.
  if (hovered >= 0 && shown &&
      (platform::input().KeyHeld(platform::vk::LButton) || Loop.LeftPresses > 0))
    LoadLibraryRom(hovered);
}
