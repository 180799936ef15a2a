// Sprites and collision registers; see sprites.h.
#include "shell/sprites.h"

#include "cpu/cpu.h"
#include "shell/picture.h"
#include "shell/state.h"
#include "shell/video.h"

// Each call turns the sprite registers and patterns in console memory into plotted pixels and two
// collision bytes. A first pass over the four sprites fills this frame's records, plots the pixels
// and tests them against the character buffer. The trail step then compares these records with the
// previous frame's, and the pair test compares them with each other, so both must follow the first
// pass. Flipping `Sprites.Parity` swaps the two record sets without copying. Recording and
// collision tests also run when nothing is drawn.
SpriteState Sprites;

namespace {

constexpr int kLines = kPalLines;
constexpr int kCharacterCollisions = 0x19FC;   // sprite against character pixels
constexpr int kSpritePairCollisions = 0x19FD;  // sprite against sprite
constexpr int kCollisionGrey = 8;       // sprite pixel over a character (diagnostic)
constexpr int kPairGrey = 9;            // sprite pixel over another sprite's box (diagnostic)
constexpr int kPairRed = 5;             // touching sprite pixel (diagnostic)

inline int Peek(int address) { return ConsoleMemory[address]; }
inline int Bit(int value, int b) { return BitTable[b][value & 0xFF]; }

// Line inversion of a screen line; lines outside the table are not inverted.
inline bool LineInverted(int y) { return y >= 0 && y < kLines && InversionTable[y] != 0; }

// Inverts a console colour; the diagnostic colours 8 and 9 stay as they are.
inline int Complement(int colour) { return colour < 8 ? colour ^ 7 : colour; }

// Colours a sprite is drawn with: its own, turned once when it reaches an
// inverted line.
struct SpritePen {
  // Once turned, the colour stays turned for the rest of the image, even below the inverted lines:
  // 2 becomes 5 and remains 5. `At` must therefore be called before each plot, with lines going
  // downwards.
  int colour;
  bool turned = false;
  void At(int y) {
    if (!turned && LineInverted(y)) {
      turned = true;
      colour = Complement(colour);
    }
  }
};

// The character-collision test of one sprite pixel, at band line r and
// collision column cx (before the line's offset). Sets `inRange` when the
// pixel lies over the 128 character columns.
bool TouchesCharacter(int r, int cx0, int j, bool doubled, bool& inRange) {
  // The remainder of a negative number is negative in C++, so it is lifted back into the table's
  // range.
  int line = r % kLines;
  if (line < 0) line += kLines;
  int cx = cx0 + j - HOffsetTable[line];
  inRange = cx >= 0 && cx <= 127;
  if (cx < 0) cx = 0;
  const int k = ((cx >> 3) & 15) + 16 * line;
  const int b = 7 - (cx & 7);
  if (k <= 0 || k >= kCollisionLimit) return false;
  const bool here = Bit(CollisionBuffer[k], b) != 0;
  // The caller advances two lines per pattern row for a doubled sprite, so the line below, 16
  // bytes on, is tested here too.
  if (doubled) {
    const bool below = k + 16 < kCollisionBufferSize && Bit(CollisionBuffer[k + 16], b) != 0;
    return here || below;
  }
  return here && cx0 < 128;
}

// Plots a recorded sprite image (the trail of the previous frame).
void DrawRecord(const SpriteRecord& record) {
  SpritePen pen{record.Colour};
  const int height = record.Size != 0 ? 2 : 1;
  for (int i = 0; i < 8; ++i) {
    const int y = record.Y + i * height;
    for (int j = 0; j < 8; ++j) {
      if (Bit(record.Rows[i], 7 - j) == 0) continue;
      pen.At(y);
      PlotPixel(record.X + j, y, pen.colour);
      if (height == 2) {
        pen.At(y + 1);
        PlotPixel(record.X + j, y + 1, pen.colour);
      }
    }
  }
}

// Bit of $19FD for the pair a < b.
int PairBit(int a, int b) {
  // The table is symmetric; its diagonal holds -1, which must not be used as a shift count.
  static constexpr int kBits[4][4] = {{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}};
  return kBits[a][b];
}

}  // namespace

void ResetSpriteState() { Sprites = SpriteState{}; }

// A larger y register puts the sprite higher. In mode 1, registers x 27 and y 156 give (0, 100).
SpriteOrigin SpriteScreenOrigin(int xReg, int yReg, int displayMode) {
  switch (displayMode) {
    case 1: return {xReg - 27, 256 - yReg};
    case 2: return {xReg + 43, 255 - yReg};
    default: return {xReg - 35, 248 - yReg};
  }
}

void DrawSpritesAndCollisions(bool drawn) {
  const bool draw = drawn && Shell.TextEditMode == 0;
  // A set bit means no collision; touching pixels clear bits below.
  ConsoleMemory[kCharacterCollisions] = 0xFF;
  Sprites.Parity ^= 1;
  auto& current = Sprites.Records[Sprites.Parity];
  const auto& previous = Sprites.Records[Sprites.Parity ^ 1];

  for (int s = 0; s < 4; ++s) {
    const int yReg = Peek(console::kSpritePositions + 2 * s);
    const int xReg = Peek(console::kSpritePositions + 2 * s + 1);
    auto [x, y] = SpriteScreenOrigin(xReg, yReg, Shell.DisplayMode);
    int r = 256 - yReg - BandStart;
    if (r < 0) r += kLines;
    const int cx0 = xReg - 43;

    // Each colour byte serves two sprites, and a clear size bit means double height. With $8A the
    // even sprite gets colour 1 at normal height, the odd one colour 2 doubled.
    const int colours = Peek(s < 2 ? console::kSpriteColours + 1 : console::kSpriteColours);
    const bool even = (s & 1) == 0;
    SpriteRecord& record = current[s];
    record.Colour = even ? (colours >> 3) & 7 : colours & 7;
    record.Size = Bit(colours, even ? 7 : 6) != 0 ? 0 : 1;
    record.X = x;
    record.Y = y;
    const bool doubled = record.Size != 0;
    const int height = doubled ? 2 : 1;

    SpritePen pen{record.Colour};
    for (int i = 0; i < 8; ++i) {
      const int p = Peek(console::kPatterns + 8 * s + i);
      record.Rows[i] = static_cast<uint8_t>(p);
      for (int j = 0; j < 8; ++j) {
        if (Bit(p, 7 - j) == 0) continue;
        bool inRange = false;
        const bool touched = TouchesCharacter(r, cx0, j, doubled, inRange);
        // Sprite 2 clears bit 2, so alone it leaves $FB.
        if (touched && Shell.CollisionsFrozen == 0)
          ConsoleMemory[kCharacterCollisions] &= static_cast<uint8_t>(~(1 << s));
        if (!draw) continue;
        if (Shell.CharacterCollisionTest != 0 && touched && inRange) pen.colour = kCollisionGrey;
        pen.At(y);
        PlotPixel(x + j, y, pen.colour);
        if (doubled) {
          pen.At(y + 1);
          PlotPixel(x + j, y + 1, pen.colour);
        }
      }
      r += height;
      y += height;
    }
  }

  if (Shell.SpriteTrailOff == 0 && draw && Shell.NoSpriteTrail == 0) {
    for (int s = 0; s < 4; ++s) {
      const int px = previous[s].X, py = previous[s].Y;
      const int qx = current[s].X, qy = current[s].Y;
      // A small move leaves no trail: x 100 to 103 at the same y draws nothing, 100 to 120 redraws
      // the old image. An unmoved sprite is also redrawn, with last frame's rows.
      if (px < qx - 5 || px >= qx + 5 || py < qy - 6 || py >= qy + 6 || (px == qx && py == qy))
        DrawRecord(previous[s]);
    }
  }

  int result = 0xFF;
  Sprites.CollidingPixelCount = 0;
  for (int a = 0; a < 4; ++a) {
    const SpriteRecord& ra = current[a];
    const int ha = ra.Size != 0 ? 2 : 1;
    for (int b = 0; b < 4; ++b) {
      if (a == b) continue;
      const SpriteRecord& rb = current[b];
      const int hb = rb.Size != 0 ? 2 : 1;
      // This loose box test only skips distant pairs; the row and column checks below decide.
      if (!(rb.X <= ra.X + 8 && ra.X <= rb.X + 8 && rb.Y <= ra.Y + 8 * ha &&
            ra.Y <= rb.Y + 8 + 8 * hb))
        continue;
      bool touched = false;
      for (int u = 0; u < 8 * ha; ++u) {
        const int row = u / ha;
        const int pa = Peek(console::kPatterns + 8 * a + row);
        const int dy = ra.Y - rb.Y + row;
        if (pa == 0 || dy < 0 || dy > 7) continue;
        const int pb = Peek(console::kPatterns + 8 * b + dy);
        for (int j = 0; j < 8; ++j) {
          if (Bit(pa, 7 - j) == 0) continue;
          const int dx = ra.X - rb.X + j;
          if (dx < 0 || dx > 7) continue;
          const int px = ra.X + j, py = ra.Y + u;
          if (draw && Shell.SpriteCollisionTest != 0) PlotPixel(px, py, kPairGrey);
          if (Bit(pb, 7 - dx) == 0) continue;
          touched = true;
          // A pixel touching two other sprites is counted twice, since the count runs over every
          // partner of sprite 0.
          if (a == 0 && u % 2 == 0) ++Sprites.CollidingPixelCount;
          if (draw) {
            // Overlapping colours are ORed: 1 and 4 give 5, or 2 on an inverted line.
            int colour = (ra.Colour | rb.Colour) & 7;
            if (LineInverted(py)) colour ^= 7;
            PlotPixel(px, py, Shell.SpriteCollisionTest != 0 ? kPairRed : colour);
          }
        }
      }
      // Both orders of a pair are visited, but only a < b reports. Sprites 1 and 3 clear bit 4,
      // giving $EF.
      if (touched && a < b) result &= ~(1 << PairBit(a, b));
    }
  }
  // While collisions are frozen, $19FD keeps its earlier value.
  if (Shell.CollisionsFrozen == 0)
    ConsoleMemory[kSpritePairCollisions] = static_cast<uint8_t>(result);
}
