// The console's four 8 x 8 sprites and its two collision registers, run once
// a pass after the last scanline. Draws the sprites over the picture (and,
// for sprites a program multiplexes, where they were the frame before), tests
// their pixels against the character pixels the renderer recorded in
// `CollisionBuffer` ($19FC) and against each other ($19FD). Every table index
// is kept inside its table: a sprite may sit above the picture or past its
// edges.
#pragma once

#include <array>
#include <cstdint>

struct SpriteRecord {
  int Size = 0;                  // 0 normal, 1 double height
  int X = 0;                     // screen position
  int Y = 0;
  int Colour = 0;                // 0-7
  std::array<uint8_t, 8> Rows{}; // pattern rows as read this frame
};

struct SpriteState {
  std::array<std::array<SpriteRecord, 4>, 2> Records{};   // by frame parity
  int Parity = 0;                // the records of this parity are the current ones
  int CollidingPixelCount = 0;   // sprite 0's colliding pixels on its even lines
};

extern SpriteState Sprites;

// Screen position of a sprite's top-left from its x and y registers in a
// display mode.
struct SpriteOrigin {
  int x;
  int y;
};
SpriteOrigin SpriteScreenOrigin(int xReg, int yReg, int displayMode);

// Draws the sprites when `drawn` and sets $19FC and $19FD.
void DrawSpritesAndCollisions(bool drawn);

void ResetSpriteState();
