// varnoss's front end; see front_end.h.
#include "early_emulator/front_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "cpu/cpu.h"
#include "early_emulator/assembler.h"
#include "early_emulator/rom_export.h"
#include "early_emulator/snapshot.h"
#include "embed/varnoss_files.h"
#include "platform/appdir.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/embed.h"
#include "platform/input.h"
#include "shell/config.h"
#include "shell/display.h"
#include "shell/files.h"
#include "shell/input.h"
#include "shell/panels.h"
#include "shell/picture.h"
#include "shell/sprites.h"
#include "shell/state.h"
#include "shell/video.h"

// Drives the emulator one frame at a time. Start-up clears the state, reads a saved snapshot,
// applies the arguments, fills the tables and opens the window; after that each frame runs the
// console's lines, the sprite pass, the toolbar and hotkeys, the sound, and lastly any file dialog
// asked for. The parts meet in shared globals: Varnoss, Shell, Cpu and ConsoleMemory. Toolbar
// clicks become pulses that the input step turns into console button bits, or a request in
// Shell.PendingAction that is served at the end of the same frame. The bit table and panel font
// must be filled before the first frame is drawn.
VarnossState Varnoss;

namespace early {

namespace {

namespace vk = platform::vk;

constexpr int kToneChannel = 0;
constexpr int kNoiseChannel = 1;
constexpr int kStripHeight = 29;
constexpr int kIconY = 4;
constexpr int kFrameWidth = 25;
constexpr int kFrameHeight = 21;
// A toolbar click on button 1 holds it down for this many calls of VarnossInputStep, whereas
// buttons 2 and 3 get a single call.
constexpr int kButton1Frames = 22;
constexpr int kPlayerA = 0;
constexpr int kPlayerB = 1;

inline int Peek(int a) { return ConsoleMemory[a]; }
inline void Poke(int a, int v) { ConsoleMemory[a] = static_cast<uint8_t>(v); }
// b must be 0 to 7. The value is masked to a byte, and BuildBitTable must have run first.
inline int Bit(int value, int b) { return BitTable[b][value & 0xFF]; }

// A code of 0 or less stands for a key slot with no key and reads as not held; the upper bound
// keeps stray codes from reaching the platform.
bool Held(int code) { return code > 0 && code < vk::Count && platform::input().KeyHeld(code); }
bool SlotHeld(int player, int slot) { return Held(KeyMap[player][slot]); }
bool Control() { return Held(vk::Control); }

// Toolbar slots: x and base frame; -1 for the empty ones.
struct ToolbarSlot {
  int x;
  int frame;
};
// The position in this list is the slot number that ToolbarStep switches on, so entries cannot
// move without changing the cases there. Icons sit about 32 pixels apart to match its hit test.
constexpr std::array<ToolbarSlot, 15> kSlots = {{{8, 0}, {40, 16}, {-1, 0}, {104, 6}, {136, 8},
                                                 {168, 10}, {200, 20}, {-1, 0}, {263, 12},
                                                 {295, 18}, {327, 28}, {-1, 0}, {391, 22},
                                                 {423, 14}, {455, 4}}};

// The letter drawn on each icon pair, by its base frame (frames 2k and 2k + 1).
char IconLetter(int base) {
  // Takes even base frames only, so callers strip the lit bit first. A base without a letter gives
  // a space, which leaves the key blank.
  switch (base) {
    case 0: return 'O';    // open
    case 4: return 'M';    // sound off
    case 6: return '2';    // console buttons
    case 8: return '3';
    case 10: return '1';
    case 12: return 'F';   // frame skip
    case 14: return '~';   // smooth scaling
    case 16: return 'S';   // save a snapshot
    case 18: return 'P';   // pause
    case 20: return 'R';   // reset
    case 22: return 'D';   // display mode
    default: return ' ';
  }
}

// "buttons.bmp": 30 frames of 25 x 21, a raised key with a letter; odd frames
// are the lit (hovered) form.
std::unique_ptr<platform::Image> MakeButtonStrip() {
  auto strip = platform::MakeImage(kFrameWidth * kVarnossStripFrames, kFrameHeight);
  int pitch = 0;
  uint32_t* px = strip->Lock(&pitch);
  for (int f = 0; f < kVarnossStripFrames; ++f) {
    const bool lit = (f & 1) != 0;
    const uint32_t face = lit ? 0xF0F0FF : 0xD8D8E0;
    const char letter = IconLetter(f & ~1);
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) {
        const bool edge = x == 0 || y == 0 || x == kFrameWidth - 1 || y == kFrameHeight - 1;
        px[y * pitch + f * kFrameWidth + x] = edge ? 0x6060A0 : face;
      }
    if (letter == ' ') continue;
    // The font starts at the space character, with 8 bytes to a glyph and the leftmost pixel in
    // the high bit. 'O' is 79, so its glyph is 47 and its rows start at byte 376.
    const int glyph = letter - 32;
    for (int row = 0; row < 8; ++row) {
      const int bits = Panels.Font[static_cast<size_t>(glyph * 8 + row)];
      for (int b = 0; b < 8; ++b)
        if ((bits >> (7 - b)) & 1) {
          const int x = f * kFrameWidth + 8 + b, y = 6 + row;
          px[y * pitch + x] = lit ? 0x0000C0 : 0x202020;
        }
    }
  }
  strip->Unlock();
  strip->SetFrameSize(kFrameWidth, kFrameHeight);
  return strip;
}

// Where the picture goes in the window.
void BlitPicture() {
  auto& display = platform::display();
  if (!Varnoss.PictureImage) return;
  display.SetScale(1.0f, 1.0f);
  display.SetColour(255, 255, 255);
  const platform::Size size = display.CanvasSize();
  if (Varnoss.FullScreen != 0) {
    display.DrawImageStretched(*Varnoss.PictureImage, 0, 0, size.width, size.height);
  } else {
    display.DrawImageStretched(*Varnoss.PictureImage, 0, kStripHeight, size.width,
                               size.height - kStripHeight);
  }
}

// Creates the images on demand, so a frame can be drawn even if nothing has built them yet. The
// background is clamped because it indexes the eight palette colours.
void LockPicture() {
  if (!Varnoss.PictureImage) CreateImages();
  LockPictureImage(*Varnoss.PictureImage,
                   Palette[static_cast<size_t>(std::clamp(FrameBackground, 0, 7))]);
}

void UnlockPicture() { UnlockPictureImage(Varnoss.PictureImage.get()); }

// Only the volumes drop; both samples go on looping, so a later volume change is enough to bring
// the sound back.
void SilenceChannels() {
  platform::audio().SetVolume(kToneChannel, 0.0f);
  platform::audio().SetVolume(kNoiseChannel, 0.0f);
}

void StepFrameSkip() {
  // Steps 0, 1, 12 and back to 0. RunVarnossFrame draws one frame in FrameSkip + 1, so these mean
  // each frame, every second one and every thirteenth.
  Varnoss.FrameSkip = Varnoss.FrameSkip == 0 ? 1 : (Varnoss.FrameSkip == 1 ? 12 : 0);
  // The wrap test in RunVarnossFrame is an equality, so the counter must not be left above the new
  // FrameSkip or it would run on without wrapping.
  Varnoss.SkipCounter = 0;
}

void StepDisplayMode() {
  Shell.DisplayMode = (Shell.DisplayMode + 1) % 3;
  if (Shell.DisplayMode == 1) {
    // Modes 1 and 2 overwrite the picture size, so it is kept on the way into mode 1 and put back
    // when the cycle returns to mode 0.
    Varnoss.KeptPictureWidth = Shell.PictureWidth;
    Varnoss.KeptPictureHeight = Shell.PictureHeight;
    Shell.PictureWidth = 160;
    Shell.PictureHeight = 248;
  } else if (Shell.DisplayMode == 2) {
    Shell.PictureWidth = 306;
    Shell.PictureHeight = 273;
  } else {
    Shell.PictureWidth = Varnoss.KeptPictureWidth;
    Shell.PictureHeight = Varnoss.KeptPictureHeight;
  }
  CreateImages();
}

void CreateSamples() {
  platform::Sample tone = platform::MakeSample(32, 10000);
  // The 32 samples hold exactly one sine period (n = 8 gives 255, n = 24 gives 0), so the end runs
  // into the start without a jump when looped.
  for (int n = 0; n < 32; ++n)
    tone.data[static_cast<size_t>(n)] =
        static_cast<uint8_t>(127.5 + 127.5 * std::sin(n * 360.0 / 32 * std::numbers::pi / 180.0));
  platform::Sample noise = platform::MakeSample(12232, 8000);
  for (uint8_t& b : noise.data) b = static_cast<uint8_t>(platform::Random(0, 255));
  // Both loops start silent and are not restarted here; VarnossSoundUpdate then works only through
  // their rate and volume.
  platform::audio().PlayLooping(kToneChannel, tone, 0.0f);
  platform::audio().PlayLooping(kNoiseChannel, noise, 0.0f);
}

// Decides whether the exit snapshot is written at all. Errors go into ec and count as not found,
// so nothing is thrown.
bool ShippedName(const std::string& dir) {
  std::error_code ec;
  for (const char* name : {"varnoss", "Varnoss", "varnoss.exe", "Varnoss.exe"})
    if (std::filesystem::is_regular_file(std::filesystem::path(dir) / name, ec)) return true;
  return false;
}

std::string SnapshotPath(const std::string& dir) {
  return (std::filesystem::path(dir) / "savestate.sna").string();
}

}  // namespace

// Falls back to the user's state folder when dir cannot be written, and to dir itself when there
// is no such folder; a later write then reports the failure.
std::string StateFolder(const std::string& dir) {
  if (platform::FolderWritable(dir)) return dir;
  const std::string user = platform::UserStateDir("varnoss");
  return user.empty() ? dir : user;
}

// Looks first where SaveStateAtExit would write, so the latest exit state wins over a snapshot
// lying beside the program. Empty means there is none.
std::string SnapshotToRead(const std::string& dir) {
  std::error_code ec;
  const std::string folder = StateFolder(dir);
  if (std::filesystem::is_regular_file(SnapshotPath(folder), ec)) return SnapshotPath(folder);
  if (folder != dir && std::filesystem::is_regular_file(SnapshotPath(dir), ec)) return SnapshotPath(dir);
  return "";
}

// True also covers the case where there was nothing to do, because dir holds no program under a
// known name. False means the write failed, and VarnossMain turns that into exit code 1.
bool SaveStateAtExit(const std::string& dir) {
  if (!ShippedName(dir)) return true;
  const std::string folder = StateFolder(dir);
  std::error_code ec;
  // A failure to make the folder shows when writing into it.
  if (folder != dir) std::filesystem::create_directories(folder, ec);
  std::string error;
  if (WriteVarnossSnapshot(SnapshotPath(folder), &error)) return true;
  std::fprintf(stderr, "varnoss: %s\n", error.c_str());
  return false;
}

// The shared resets come first so that the values this build sets afterwards stay. Replacing
// Varnoss also releases its images, which SetWindowMode or LockPicture builds again.
void ResetVarnossState() {
  ResetShellState();
  ResetVideoState();
  ResetInputState();
  Cpu = CpuState{};
  Cpu.Variant = CoreVariant::Early;
  LineInputStep = VarnossInputStep;
  LoadedRomPlacement = RomPlacement::Blocks;
  Shell.LibraryShown = 0;
  Shell.WindowMode = 8;
  Varnoss = VarnossState{};
}

void FillVarnossCharacterGenerator() {
  SuiteEmbedRegister_varnoss_files();
  const auto file = platform::FindEmbedded("d3.dat");
  FillCharacterGenerator(file.data(), file.size());
}

void FillVarnossPalette() {
  static constexpr std::array<std::array<int, 3>, 8> kRgb = {{{255, 255, 255}, {240, 255, 0},
                                                              {128, 255, 255}, {0, 255, 0},
                                                              {255, 0, 255}, {255, 0, 0},
                                                              {0, 0, 255}, {0, 0, 0}}};
  // Each row holds the second, third and first argument of MakeRgb, in that order. Row 1, {240,
  // 255, 0}, becomes MakeRgb(0, 240, 255).
  for (size_t i = 0; i < kRgb.size(); ++i)
    Palette[i] = MakeRgb(kRgb[i][2], kRgb[i][0], kRgb[i][1]);
}

void HandleArgument(const std::string& arg) {
  // Options are tried before file names, so text that is a valid option is not opened as a file.
  if (ApplyOption(arg, false)) return;
  const std::string name = ArgumentFileName(arg);
  if (!name.empty()) {
    LoadFile(name);
  } else if (!arg.empty()) {
    // Named, and the start goes on as without the argument.
    std::fprintf(stderr, "varnoss: cannot open %s: %s\n", arg.c_str(), ArgumentRefusal(arg).c_str());
  }
}

// Chooses by extension: source is assembled, a snapshot is read, and anything else is taken as a
// raw ROM image. A ROM file that cannot be opened leaves the console memory as it was.
void LoadFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext == ".asm") {
    ResetConsole();
    AssembleAsmFile(path);
  } else if (ext == ".sna") {
    ReadVarnossSnapshot(path);
  } else {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      uint8_t chunk[4096];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
      std::fclose(f);
      // Cleared only after the file has been read, so that a shorter ROM leaves no bytes of the
      // previous one behind it in the first 32K.
      std::fill_n(ConsoleMemory, 0x8000, uint8_t{0});
      ResetConsole();
      PlaceRomImage(bytes.data(), bytes.size());
      LoadedRomPlacement = RomPlacement::Blocks;
      Shell.RomSize = static_cast<int>(bytes.size());   // every byte read, not capped
    }
  }
  platform::input().DiscardKeys();
}

void OpenFileDialog() {
  const std::string name = platform::dialogs().OpenFile(
      "Select file to read",
      "(*.BIN) (*.SNA) (*.REC) (*.ASM) All Compatiable Files:bin,sna,rec,asm;(*.BIN) ROM Image "
      "Files:bin;(*.SNA) Snap Shots:sna;(*.REC) Action Recording:rec;(*.ASM) Assembler source "
      "code:asm;(*.*) All files:*.*");
  if (name.empty()) return;
  // Choosing a file ends a pause; cancelling returned above and leaves the pause as it was.
  Shell.Paused = 0;
  LoadFile(name);
}

// Turns held keys and toolbar pulses into the console's input bytes. ResetVarnossState installs it
// as LineInputStep. The button byte has bit 0 for F3, bit 1 for F1 and bit 2 for F2.
void VarnossInputStep() {
  VarnossState& v = Varnoss;
  int b = 0;
  if (Held(vk::F3) || v.Button1Countdown > 0) {
    if (v.Button1Countdown > 0) --v.Button1Countdown;
    b |= 1;
    Shell.PendingAction = 0;
  }
  if (Held(vk::F1) || v.Button2Pulse != 0) {
    // The pulse is cleared by the same call that reports it, so one click is seen for one step
    // only.
    v.Button2Pulse = 0;
    b |= 2;
  }
  if (Held(vk::F2) || v.Button3Pulse != 0) {
    v.Button3Pulse = 0;
    b |= 4;
  }
  Poke(console::kConsoleButtons, b);

  if (Shell.AutoFire != 0) {
    // The phase runs through 0 to 6 and fires at 1, one step in seven. Switching auto-fire off
    // parks it at 0, so the first step after switching it on fires at once.
    v.AutoFirePhase = (v.AutoFirePhase + 1) % 7;
  } else {
    v.AutoFirePhase = 0;
  }
  const bool pulse = v.AutoFirePhase == 1;
  const int p = v.ControllerSwap != 0 ? kPlayerB : kPlayerA;   // feeds $1900-$1903
  const int q = p ^ 1;
  auto keys = [](int player, int s0, int s1, int s2, int s3) {
    return (SlotHeld(player, s0) ? 1 : 0) | (SlotHeld(player, s1) ? 2 : 0) |
           (SlotHeld(player, s2) ? 4 : 0) | (SlotHeld(player, s3) ? 8 : 0);
  };
  // Each pad fills four bytes, with one key to each of bits 0 to 3; pad 1 starts four bytes after
  // pad 0. Without a swap, player A holding only slot 4 puts 2 in the first byte.
  for (int pad = 0; pad < 2; ++pad) {
    const int player = pad == 0 ? p : q;
    const int other = player ^ 1;
    const int base = console::kKeypads + 4 * pad;
    // Fire shares bit 2 of the second byte. It comes from the auto-fire pulse, the player's own
    // slot 8 or slot 20 of the other player's map.
    const bool fire = pulse || SlotHeld(other, 20) || SlotHeld(player, 8);
    Poke(base + 0, keys(player, 1, 4, 7, 10));
    Poke(base + 1, (SlotHeld(player, 2) ? 1 : 0) | (SlotHeld(player, 5) ? 2 : 0) | (fire ? 4 : 0) |
                       (SlotHeld(player, 0) ? 8 : 0));
    Poke(base + 2, keys(player, 3, 6, 9, 11));
    Poke(base + 3, keys(player, 16, 17, 18, 19));
  }

  // Pots: set 1 from player B's direction keys, set 2 from player A's.
  std::array<int, 4> value{};
  // value is indexed by set * 2 + axis: entries 0 and 1 are player B's two axes, and 2 and 3 are
  // player A's.
  for (int set = 0; set < 2; ++set) {
    const int player = set == 0 ? kPlayerB : kPlayerA;
    for (int axis = 0; axis < 2; ++axis) {
      const bool towards0 = SlotHeld(player, axis == 0 ? 14 : 12);
      const bool towardsMax = SlotHeld(player, axis == 0 ? 15 : 13);
      const size_t i = static_cast<size_t>(set * 2 + axis);
      if (v.AnaloguePots != 0) {
        // In analogue mode the position moves by 2 a step within 0 to 255 and stays put when the
        // keys are let go.
        int& pos = v.PotPositions[i];
        if (towards0) pos = std::max(0, pos - 2);
        if (towardsMax) pos = std::min(255, pos + 2);
        value[i] = pos;
      } else {
        // In digital mode the stick springs back to 0x70 when released, and the high direction
        // wins if both keys are held.
        value[i] = towardsMax ? 0xFE : (towards0 ? 0 : 0x70);
      }
    }
  }
  // Each pot byte carries one axis at a time. Bit 6 of the colours register picks it: set for axis
  // 0 (slots 14 and 15), clear for axis 1 (slots 12 and 13).
  const int axis = Bit(Peek(console::kColours), 6) != 0 ? 0 : 1;
  int set1 = value[static_cast<size_t>(axis)], set2 = value[static_cast<size_t>(2 + axis)];
  if (v.ControllerSwap != 0) std::swap(set1, set2);
  Poke(console::kPots + 1, set1);
  Poke(console::kPots, set2);
}

// Works out both collision bytes and, when drawn is true, plots the sprites into the locked
// picture. It runs on skipped frames too, so that collisions do not depend on the frame skip.
void VarnossSpritePass(bool drawn) {
  VarnossState& v = Varnoss;
  // Collision bits are active low: all start at 1, and a hit clears the sprite's own bit.
  Poke(console::kSpriteCharacterCollisions, 0xFF);
  // The two record sets swap roles on each pass. The flip must come before the references are
  // taken, so that previous still holds the last pass's sprites.
  v.SpriteParity ^= 1;
  auto& current = v.SpriteRecords[static_cast<size_t>(v.SpriteParity)];
  const auto& previous = v.SpriteRecords[static_cast<size_t>(v.SpriteParity ^ 1)];

  for (int s = 0; s < 4; ++s) {
    const int yReg = Peek(console::kSpritePositions + 2 * s);
    const int xReg = Peek(console::kSpritePositions + 2 * s + 1);
    auto [x, y] = SpriteScreenOrigin(xReg, yReg, Shell.DisplayMode);
    // Selects the row of the inversion, offset and collision tables for this sprite. A Y register
    // of 200 gives row 56, whose collision bytes start at 16 * 56 = 896.
    int li = 256 - yReg;
    if (li < 0 || li > 311) li = 0;
    const int colours = Peek(s < 2 ? console::kSpriteColours + 1 : console::kSpriteColours);
    const bool even = (s & 1) == 0;
    SpriteRecord& r = current[static_cast<size_t>(s)];
    // Two sprites share a colour byte: the even one uses bits 3 to 5 with size bit 7, the odd one
    // bits 0 to 2 with size bit 6. A clear size bit means double height. 0x8A gives the even
    // sprite colour 1 at single height and the odd one colour 2 at double height.
    r.Colour = even ? (colours >> 3) & 7 : colours & 7;
    r.Size = Bit(colours, even ? 7 : 6) != 0 ? 0 : 1;
    r.X = x;
    r.Y = y;
    const int height = r.Size != 0 ? 2 : 1;
    // XOR with 7 swaps a colour for its complement, such as 1 for 6, on lines marked as inverted.
    const int colour = InversionTable[static_cast<size_t>(li)] == 1 ? r.Colour ^ 7 : r.Colour;
    int sy = y;
    for (int i = 0; i < 8; ++i) {
      const int pattern = Peek(console::kPatterns + 8 * s + i);
      // The pattern is kept with the position because the trail is drawn in the next pass, when
      // console memory may hold another shape.
      r.Rows[static_cast<size_t>(i)] = static_cast<uint8_t>(pattern);
      for (int j = 0; j < 8; ++j) {
        if (Bit(pattern, 7 - j) == 0) continue;
        const int px = x + j;
        // Takes the line's horizontal offset off so that the pixel lines up with the collision
        // buffer. The floor of 0 keeps a sprite at the left edge from giving a negative index.
        const int xp = std::max(0, px - HOffsetTable[static_cast<size_t>(li)]);
        // A buffer row is 16 bytes, one bit to a pixel. With px = 50 and an offset of 3, xp is 47:
        // byte 5 of the row, bit 0.
        const int k = ((xp >> 3) & 15) + 16 * li;
        if (k > 0 && k < kCollisionLimit) {
          const int character = px < 128 ? CollisionBuffer[static_cast<size_t>(k)] : 0;
          if (Bit(character, 7 - (xp & 7)) != 0 && Shell.CollisionsFrozen == 0) {
            const int c = Peek(console::kSpriteCharacterCollisions);
            // Clears bit s while keeping earlier hits and the high four bits set. A first hit by
            // sprite 2 turns 0xFF into 0xFB.
            Poke(console::kSpriteCharacterCollisions, 0xF0 | (c & 0x0F & ~(1 << s)));
          }
        }
        if (drawn) {
          PlotPixel(px, sy, colour);
          if (height == 2) PlotPixel(px, sy + 1, colour);
        }
      }
      sy += height;
    }
  }

  // Draws last pass's sprites again where they have moved away, so one that jumps between two
  // places on alternate passes shows at both.
  if (Shell.SpriteTrailOff == 0 && drawn) {
    for (size_t s = 0; s < 4; ++s) {
      const SpriteRecord& old = previous[s];
      const int qx = current[s].X, qy = current[s].Y;
      // A sprite that moved only a little gets no second copy. With the new X at 100, old X values
      // from 94 to 105 count as near, and both axes must be near to skip.
      if (old.X >= qx - 6 && old.X < qx + 6 && old.Y >= qy - 6 && old.Y < qy + 6) continue;
      const int colour = Cpu.FlagOut == 1 ? old.Colour ^ 7 : old.Colour;
      const int height = old.Size != 0 ? 2 : 1;
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          if (Bit(old.Rows[static_cast<size_t>(i)], 7 - j) == 0) continue;
          PlotPixel(old.X + j, old.Y + i * height, colour);
          if (height == 2) PlotPixel(old.X + j, old.Y + i * height + 1, colour);
        }
    }
  }

  // Sprite to sprite: a box test of a's centre against b's box.
  static constexpr int kPairBit[4][4] = {{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}};
  // One bit for each of the six sprite pairs, set while they are apart. Sprites 1 and 2 use bit 3,
  // so their contact alone makes the final byte 0xF7.
  int flags = 0x3F;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      if (a == b) continue;
      const SpriteRecord& ra = current[static_cast<size_t>(a)];
      const SpriteRecord& rb = current[static_cast<size_t>(b)];
      if (ra.X < 0 || ra.X > 207 || rb.Y < 1 || rb.Y > 207) continue;
      const int d = ra.Size != 0 ? 1 : 0;
      // Horizontally, a sprite at X = 50 has its centre at 54 and touches another whose X is from
      // 45 to 55.
      const bool touch = rb.X - 1 <= ra.X + 4 && ra.X + 4 < rb.X + 10 && rb.Y - 1 <= ra.Y + 4 &&
                         ra.Y + 4 < rb.Y + 10 + 20 * d;
      if (touch && a < b) flags &= ~(1 << kPairBit[a][b]);
    }
  // The top two bits are always set; freezing collisions reports that no sprites touch.
  Poke(console::kSpriteSpriteCollisions, Shell.CollisionsFrozen != 0 ? 0xFF : 0xC0 + flags);
}

// Reads pitch from the low 7 bits of one register and volume from the low 3 bits of another, whose
// bits 3 and 4 turn on tone and noise.
void VarnossSoundUpdate() {
  VarnossState& st = Varnoss;
  auto& audio = platform::audio();
  const int p = Peek(console::kPitch) & 0x7F;
  const int reg = Peek(console::kSoundAndOffset);
  const int v = reg & 7;
  const bool tone = (reg & 0x08) != 0, noise = (reg & 0x10) != 0;
  // A waiting request mutes the sound. RunVarnossFrame calls this before it opens a dialog, so no
  // note hangs while the dialog holds up the loop.
  const bool pending = Shell.PendingAction != 0;
  if ((Shell.SoundOff != 0 || pending) && Shell.ToneRunning != 0) {
    SilenceChannels();
    Shell.ToneRunning = 0;
  }
  if (p == 0 || v == 0 || Shell.SoundOff != 0 || pending) {
    if (Shell.ToneRunning != 0) audio.SetVolume(kToneChannel, 0.0f);
    audio.SetVolume(kNoiseChannel, 0.0f);
    Shell.ToneRunning = 0;
  }
  if (!tone) {
    audio.SetVolume(kToneChannel, 0.0f);
    Shell.ToneRunning = 0;
  }
  if (!noise) audio.SetVolume(kNoiseChannel, 0.0f);
  // Pitch and volume may be unchanged after a mute or a pause, so the end of either has to force
  // the channels to be set again.
  const bool resumed = (st.PreviousPending != 0 && !pending) || (st.PreviousPaused != 0 && Shell.Paused == 0);
  if (p != 0 && v != 0 && Shell.SoundOff == 0 && !pending && Shell.Paused == 0 &&
      (p != st.PreviousPitch || v != st.PreviousVolume || resumed)) {
    // Pitch 66 plays the samples at their own speed. Pitch 1 gives about 1.68 and pitch 127 about
    // 0.72, and the divisor stays positive over the whole range.
    const float rate = 8000.0f / (8000.0f + static_cast<float>(p - 66) * 50.0f);
    // Volume 1 gives 0.75 and 6 gives 1.0; 7 would give 1.05 and is capped. Noise plays at a
    // quarter of this.
    const float volume = std::min(1.0f, 0.7f + static_cast<float>(v) / 20.0f);
    if (tone) {
      audio.SetRate(kToneChannel, rate);
      audio.SetVolume(kToneChannel, volume);
      Shell.ToneRunning = 1;
    }
    if (noise) {
      audio.SetRate(kNoiseChannel, rate);
      audio.SetVolume(kNoiseChannel, volume / 4.0f);
    }
  }
  st.PreviousPitch = p;
  st.PreviousVolume = v;
  st.PreviousPending = Shell.PendingAction;
  st.PreviousPaused = Shell.Paused;
}

platform::Size VarnossWindowSize(int mode) {
  static constexpr std::array<platform::Size, 10> kSizes = {{{144, 232}, {288, 232}, {352, 288},
                                                             {432, 344}, {496, 400}, {576, 464},
                                                             {720, 576}, {800, 648}, {1152, 928},
                                                             {2304, 1856}}};
  // Modes count from 1, so mode 8 is 800 by 648. Others are clamped; SetWindowMode handles 0, full
  // screen, before it asks for a size.
  return kSizes[static_cast<size_t>(std::clamp(mode, 1, 10) - 1)];
}

// Steps down to the largest mode, no greater than the one asked for, that fits the desktop. On 800
// by 600, mode 8 would need a width of 816 and mode 7 a height above 600, so both are passed over.
// Mode 1 is the floor even if it does not fit, and values outside 1 to 10, such as 0 for full
// screen, come back unchanged.
int FittingWindowMode(int mode, platform::Size desktop) {
  // Room for a title bar and borders, which the desktop size does not count.
  constexpr int kFrameWidth = 16, kFrameHeight = 48;
  if (mode < 1 || mode > 10) return mode;
  while (mode > 1) {
    const platform::Size size = VarnossWindowSize(mode);
    if (size.width + kFrameWidth <= desktop.width &&
        size.height + Shell.ToolbarHeight + kFrameHeight <= desktop.height)
      break;
    --mode;
  }
  return mode;
}

// Opens the window before changing any picture state, so a failed open returns false with Varnoss
// and Shell as they were.
bool SetWindowMode(int n) {
  auto& display = platform::display();
  platform::WindowSpec spec;
  if (n == 0) {
    spec = {800, 600, true, 60, platform::Driver::Direct3D};
    if (!display.Open(spec)) return false;
    Varnoss.FullScreen = 1;
    // In display mode 1 the current size is already the replaced 160 by 248 and the wanted one is
    // in the kept fields, so it must not be kept again.
    if (Shell.DisplayMode != 1) {
      Varnoss.KeptPictureWidth = Shell.PictureWidth;
      Varnoss.KeptPictureHeight = Shell.PictureHeight;
    }
    Shell.PictureWidth = 160;
    Shell.PictureHeight = 248;
    Shell.DisplayMode = 1;
    CreateImages();
    display.ShowPointer(false);
    return true;
  }
  const platform::Size size = VarnossWindowSize(n);
  spec.width = size.width;
  spec.height = size.height + Shell.ToolbarHeight;
  spec.full_screen = false;
  spec.refresh_hz = Shell.Ntsc == 1 ? 50 : 60;
  spec.driver = Shell.Driver == 1 ? platform::Driver::Direct3D : platform::Driver::OpenGL;
  if (!display.Open(spec)) return false;
  Varnoss.FullScreen = 0;
  CreateImages();
  display.ShowPointer(true);
  // The strip's background is painted here once; after this ToolbarStep redraws only the icons.
  DrawToolbarStrip();
  return true;
}

void CreateImages() {
  // Forgets the locked view first, so that it cannot go on referring to the image replaced on the
  // next line.
  Picture = LockedPicture{};
  Varnoss.PictureImage = platform::MakeImage(
      Shell.PictureWidth, Shell.PictureHeight,
      Shell.Smooth == 1 ? platform::Filter::Smooth : platform::Filter::Nearest);
  Varnoss.ButtonStrip = MakeButtonStrip();
}

void DrawToolbarStrip() {
  auto& display = platform::display();
  const int width = display.CanvasSize().width;
  display.SetScale(1.0f, 1.0f);
  display.SetColour(200, 200, 205);
  display.FillRect(0, 0, width, kStripHeight);
  display.SetColour(170, 170, 215);
  for (int y = 0; y <= 28; y += 2) display.Line(0, y, width - 1, y);
  display.SetColour(255, 255, 255);
  DrawToolbarIcons();
}

void DrawToolbarIcons() {
  if (!Varnoss.ButtonStrip) return;
  auto& display = platform::display();
  display.SetColour(255, 255, 255);
  for (size_t s = 0; s < kSlots.size(); ++s) {
    if (kSlots[s].x < 0) continue;
    // Hover is 0 or 1, and the lit form of each icon is the frame right after its base.
    display.DrawFrame(*Varnoss.ButtonStrip, kSlots[s].frame + Varnoss.Hover[s], kSlots[s].x, kIconY);
  }
}

void DrawTextByDriver(const std::string& text, int x, int y) {
  // Both drivers draw on the same canvas here: the program's own font.
  DrawPanelText(0, x, y, text);
}

void ToolbarStep() {
  VarnossState& v = Varnoss;
  auto& input = platform::input();
  const platform::MousePosition m = input.Mouse();
  // Taken before the early return, so that clicks made outside the bar do not wait and act once
  // the pointer reaches it.
  const int presses = input.TakeLeftPresses();
  const bool inside = m.y > 3 && m.y < 26;
  // The latch lets one more pass through after the pointer leaves, which redraws the last icon
  // unlit.
  if (!inside && v.HoverLatch == 0) return;
  v.Hover.fill(0);
  v.HoverLatch = 0;
  if (inside) {
    // Slot 3 covers x from 100 to 131. The test for 4 is needed because division rounds towards
    // zero, which would put x = 1 in slot 0.
    const int slot = m.x >= 4 ? (m.x - 4) / 32 : -1;
    if (slot >= 0 && slot < kVarnossToolbarSlots) {
      v.Hover[static_cast<size_t>(slot)] = 1;
      v.HoverLatch = 1;
    }
    // Open and save only leave a request here. The press count was taken above, so discarding
    // presses does not stop the switch below.
    if (Held(vk::LButton)) {
      if (slot == 0) Shell.PendingAction = 1;
      if (slot == 1) Shell.PendingAction = 2;
      input.DiscardMousePresses();
    }
    if (presses > 0) {
      switch (slot) {
        case 3: v.Button2Pulse = 1; break;
        case 4: v.Button3Pulse = 1; break;
        case 5: v.Button1Countdown = kButton1Frames; break;
        case 6: ResetConsole(); break;
        case 8: StepFrameSkip(); break;
        case 9:
          // Request 3 opens nothing; it makes VarnossSoundUpdate mute this frame, and its end
          // makes the sound start again when the pause is over.
          Shell.PendingAction = 3;
          Shell.Paused ^= 1;
          break;
        case 12: StepDisplayMode(); break;
        case 13:
          Shell.Smooth ^= 1;
          CreateImages();
          break;
        case 14: Shell.SoundOff ^= 1; break;
        default: break;
      }
    }
  }
  DrawToolbarIcons();
}

void HotkeyStep() {
  VarnossState& v = Varnoss;
  auto& input = platform::input();
  if (Held(vk::Oem1)) platform::timing().Delay(250);
  if (input.KeyHit(vk::F4)) ResetConsole();
  if (Held(vk::F10)) Shell.PendingAction = 1;
  if (Held(vk::F11)) {
    ExportRomAsm();
    input.DiscardKeys();
  }
  if (input.KeyHit(vk::F9)) {
    if (v.FullScreen == 0) {
      SetWindowMode(0);
    } else {
      // The windowed picture size has to be back before SetWindowMode, which builds the images
      // from it.
      Shell.DisplayMode = 0;
      Shell.PictureWidth = v.KeptPictureWidth;
      Shell.PictureHeight = v.KeptPictureHeight;
      // As at start-up, the window fits the desktop (after "-full" too).
      const int mode = Shell.WindowMode >= 1 && Shell.WindowMode <= 10 ? Shell.WindowMode : 8;
      Shell.WindowMode = FittingWindowMode(mode, platform::display().DesktopSize());
      SetWindowMode(Shell.WindowMode);
    }
  }
  if (input.KeyHit(vk::F8)) StepFrameSkip();
  if (input.KeyHit(vk::F6)) v.ControllerSwap ^= 1;
  if (input.KeyHit(vk::F5)) v.RegisterLine ^= 1;
  const bool ctrl = Control();
  // A letter pressed while Control was down acts once, also when both went up
  // again before this frame.
  auto ctrlHit = [&](int key) { return input.ControlHit(key, /*right_button_too=*/false); };
  if (ctrlHit('V')) Shell.FixedBandStart ^= 1;
  if (ctrlHit('F')) Shell.AutoFire ^= 1;
  if (ctrlHit('C')) Shell.CollisionsFrozen ^= 1;
  if (ctrlHit('D')) Shell.SpriteTrailOff ^= 1;
  if (ctrlHit('A')) v.AnaloguePots ^= 1;
  if (ctrlHit('M')) Shell.ToneRunning ^= 1;
  if (ctrlHit('S')) SaveSnapshotDialog();
  // The keys above count presses made with Control down, even if it is up again by now; those
  // below need it held at this moment.
  if (!ctrl) return;
  if (Held('O')) Shell.PendingAction = 1;
  // Digit 0 selects window mode 1 and digit 9 selects mode 10.
  for (int d = 0; d <= 9; ++d)
    if (Held('0' + d)) {
      Shell.WindowMode = d + 1;
      SetWindowMode(d + 1);
    }
  if (Held(vk::Oem4)) Shell.Ntsc = 0;
  if (Held(0xDD)) Shell.Ntsc = 1;
}

std::string RegisterLineText() {
  std::string s = "IAR " + std::to_string(Cpu.IAR) + " PAGE " + std::to_string(Cpu.Page) + " PSU " +
                  std::to_string(Cpu.PSU) + " PSL " + std::to_string(Cpu.PSL);
  for (int n = 0; n <= 6; ++n)
    s += " R" + std::to_string(n) + " " + std::to_string(Cpu.R[static_cast<size_t>(n)]);
  return s;
}

// Gives false when the main loop should end. Toolbar and hotkeys are handled only on drawn frames,
// so with a skip of 12 they respond every thirteenth frame.
bool RunVarnossFrame(bool window) {
  VarnossState& v = Varnoss;
  auto& input = platform::input();
  auto& display = platform::display();
  if (++v.SkipCounter == v.FrameSkip + 1) v.SkipCounter = 0;
  const bool drawn = v.SkipCounter == 0;
  if (drawn) LockPicture();
  RunFrameLines(drawn);
  Cpu.CycleAccumulator = 0.0f;
  Cpu.LastCycles = 0;
  // Must stay between locking and unlocking, because it plots into the picture.
  VarnossSpritePass(drawn);
  if (drawn) {
    UnlockPicture();
    if (window && v.FullScreen == 0) ToolbarStep();
    if (window) BlitPicture();
    HotkeyStep();
  }

  ++v.FramesCounted;
  const uint64_t now = platform::timing().Milliseconds();
  // Counts emulated frames, skipped ones included, over at least a second. The texts below come
  // after the picture, which would otherwise cover them.
  if (now - v.SecondStart >= 1000) {
    v.FramesPerSecond = v.FramesCounted;
    v.FramesCounted = 0;
    v.SecondStart = now;
  }
  if (window && (Held('Y') || v.FrameSkip == 12))
    DrawTextByDriver(std::to_string(v.FramesPerSecond) + " FPS", 0, kStripHeight);
  if (window && v.RegisterLine != 0)
    DrawTextByDriver(RegisterLineText(), 0, Shell.ToolbarHeight + 2);

  VarnossSoundUpdate();
  if (Shell.PendingAction == 1) {
    OpenFileDialog();
  } else if (Shell.PendingAction == 2) {
    SaveSnapshotDialog();
  }
  Shell.PendingAction = 0;
  if (drawn && window) {
    // A skipped frame has nothing to show but still polls, so Escape and a closed window are
    // noticed.
    display.Flip();
  } else {
    input.Poll();
  }
  return !(input.KeyHit(vk::Escape) || input.QuitRequested() || v.Quit);
}

// The order matters: memory is cleared before the snapshot fills it, and arguments come after the
// snapshot so that a file named there wins.
bool VarnossStartUp(const std::vector<std::string>& args) {
  ResetVarnossState();
  std::fill_n(ConsoleMemory, console::kMemorySize, uint8_t{0});
  FillDefaultKeyMap();
  if (const std::string path = SnapshotToRead(platform::AppDir()); !path.empty()) ReadVarnossSnapshot(path);
  for (size_t i = 1; i < args.size(); ++i) HandleArgument(args[i]);
  // Waits until the snapshot and arguments have had their say on the window mode.
  Shell.WindowMode = FittingWindowMode(Shell.WindowMode, platform::display().DesktopSize());
  FillVarnossPalette();
  BuildBitTable();
  // Needed before SetWindowMode, which draws the toolbar letters from this font.
  FillPanelFont();
  FillVarnossCharacterGenerator();
  if (!SetWindowMode(Shell.WindowMode)) {
    std::fprintf(stderr, "varnoss: %s\n", platform::display().LastError().c_str());
    return false;
  }
  platform::display().SetTitle("Varnoss - Arcadia 2001 emulator (early build)");
  // Sound is optional: if audio does not open, the emulator starts without its samples.
  if (platform::audio().Open()) CreateSamples();
  // Starts the first one-second count now; left at 0, the first frame could pass for a whole
  // second.
  Varnoss.SecondStart = platform::timing().Milliseconds();
  return true;
}

int VarnossMain(const std::vector<std::string>& args) {
  if (!VarnossStartUp(args)) return 1;
  while (RunVarnossFrame()) {
  }
  return SaveStateAtExit(platform::AppDir()) ? 0 : 1;
}

}  // namespace early
