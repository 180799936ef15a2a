// The boot character file and the character generator filled from it.
#include <set>
#include <vector>

#include "shell/character_generator.h"
#include "shell/tests/video_fixture.h"

namespace video_test {
namespace {

using Rows = std::vector<int>;

// Rows come back top first, and in each byte bit 7 is the leftmost pixel. The rows are copied, so
// a later refill of the generator does not change them.
Rows GlyphRows(int glyph, int set = 0) {
  Rows rows;
  for (int r = 0; r < 8; ++r) rows.push_back(CharacterGenerator[glyph][r][set]);
  return rows;
}

Rows Repeat(int value, int count) { return Rows(count, value); }
// `a` is taken by value, so appending to it leaves the caller's rows alone. The two parts must add
// up to 8 rows to match a glyph.
Rows Join(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 1024 bytes is 2 sets of 64 glyphs with 8 rows each.
TEST_F(VideoTest, CharacterFileIsOneKilobyte) {
  EXPECT_EQ(CharacterFileBytes().size(), 1024u);
  EXPECT_STREQ(kCharacterFileName, "morvarom.bin");
}

TEST_F(VideoTest, GraphicShapesAndGivenGlyphs) {
  const std::vector<std::pair<int, Rows>> cases = {
      {0, Repeat(0, 8)},
      {1, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {2, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      {3, Repeat(0xFF, 8)},
      {4, Join({0xFF, 0xFF}, Repeat(0, 6))},
      {5, Repeat(0x03, 8)},
      {6, Join(Repeat(0, 6), {0xFF, 0xFF})},
      {7, Repeat(0xC0, 8)},
      {8, Join({0xFF, 0xFF}, Repeat(0x03, 6))},
      {9, Join({0xFF, 0xFF}, Repeat(0xC0, 6))},
      {10, Join(Repeat(0xC0, 6), {0xFF, 0xFF})},
      {11, Join(Repeat(0x03, 6), {0xFF, 0xFF})},
      {12, {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF}},
      {13, {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF}},
      {14, {0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80}},
      {15, {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01}},
      {16, {0x00, 0x38, 0x44, 0x4C, 0x54, 0x64, 0x44, 0x38}},   // 0
      {51, {0x00, 0x7C, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7C}},   // Z
      {52, Join(Repeat(0, 7), {0x10})},                         // full stop
      {53, Join(Repeat(0, 6), {0x20, 0x40})},                   // comma
      {54, {0x00, 0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00}},   // plus
      {55, {0x00, 0x10, 0x7C, 0x50, 0x7C, 0x14, 0x7C, 0x10}},   // dollar
  };
  for (const auto& [glyph, rows] : cases) EXPECT_EQ(GlyphRows(glyph), rows) << "glyph " << glyph;
  for (int glyph = 56; glyph < 64; ++glyph) EXPECT_EQ(GlyphRows(glyph), Repeat(0, 8)) << glyph;
}

TEST_F(VideoTest, DigitsAndLettersAreDistinctFiveBySevenFaces) {
  std::set<Rows> seen;
  for (int glyph = 16; glyph <= 51; ++glyph) {
    const Rows rows = GlyphRows(glyph);
    EXPECT_EQ(rows[0], 0) << "glyph " << glyph << " uses row 0";
    int pixels = 0;
    for (int r = 1; r < 8; ++r) {
      // 0x83 covers bits 7, 1 and 0, so a face may only use bits 6 to 2; 0x7C is the widest row
      // that passes.
      EXPECT_EQ(rows[r] & 0x83, 0) << "glyph " << glyph << " leaves columns 1-5";
      pixels += __builtin_popcount(rows[r]);
    }
    EXPECT_GE(pixels, 7) << "glyph " << glyph;
    EXPECT_TRUE(seen.insert(rows).second) << "glyph " << glyph << " repeats another";
  }
}

TEST_F(VideoTest, SetOneIsTheBlockMosaic) {
  for (int g = 0; g < 64; ++g) {
    // Three bits choose strips 2, 3 and 3 pixels wide, from the right. The glyph's low three bits
    // give the upper four rows and its high three the lower four: glyph 7 is 0xFF above and 0
    // below.
    auto row = [](int bits) {
      return ((bits & 1) ? 0x03 : 0) | ((bits & 2) ? 0x1C : 0) | ((bits & 4) ? 0xE0 : 0);
    };
    EXPECT_EQ(GlyphRows(g, 1), Join(Repeat(row(g & 7), 4), Repeat(row(g >> 3), 4))) << g;
  }
}

TEST_F(VideoTest, ShortLongOrMissingCharacterDataStaysInBounds) {
  // A byte's offset is 512 * set + 8 * glyph + row, so 600 bytes fill set 0 and end at set 1,
  // glyph 10, row 7 (512 + 80 + 7 = 599).
  std::vector<uint8_t> data(600, 0xAA);
  FillCharacterGenerator(data.data(), data.size());
  EXPECT_EQ(CharacterGenerator[63][7][0], 0xAA);   // byte 511
  EXPECT_EQ(CharacterGenerator[10][7][1], 0xAA);   // byte 599
  EXPECT_EQ(CharacterGenerator[11][0][1], 0);      // byte 600: past the data
  // The set-up left 0xFF here, so zero shows that a short fill clears the remainder.
  EXPECT_EQ(CharacterGenerator[63][7][1], 0);

  data.assign(5000, 0x55);
  FillCharacterGenerator(data.data(), data.size());
  EXPECT_EQ(CharacterGenerator[63][7][1], 0x55);

  // The size claims a full file, but a null pointer must count as no data and clear the 0x55 left
  // by the previous fill.
  FillCharacterGenerator(nullptr, 1024);
  EXPECT_EQ(CharacterGenerator[3][0][0], 0);
}

}  // namespace
}  // namespace video_test
