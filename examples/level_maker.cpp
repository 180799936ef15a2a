// level_maker: writes the 546-byte level file that Console BASIC's loadlevel
// reads, from a short text description (used by the example build):
//
//   mode HH                 $19F8 (hexadecimal)
//   colours HH              $19F9
//   spritecolours HH HH     $19FA, $19FB
//   pattern N B0 ... B7     glyph/sprite pattern N (0-7), eight hex bytes
//   row N C TEXT            screen row N (0-25) in colour C (0-3): up to 16
//                           characters of A-Z, 0-9, blank . , + $
//
// Lines starting with "#" and empty lines are skipped. Usage:
//   level_maker description.lvl level.dat
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kPatterns = 2;          // file offset of $1980
constexpr int kUpperRows = 130;       // $1800-$18CF
constexpr int kLowerRows = 338;       // $1A00-$1ACF

int GlyphCode(char c) {
  if (c >= '0' && c <= '9') return 16 + (c - '0');
  if (c >= 'A' && c <= 'Z') return 26 + (c - 'A');
  switch (c) {
    case ' ': return 0;
    case '.': return 52;
    case ',': return 53;
    case '+': return 54;
    case '$': return 55;
    default: return -1;
  }
}

bool ReadHex(std::istream& in, int& value) {
  std::string word;
  if (!(in >> word) || word.size() > 2) return false;
  try {
    size_t used = 0;
    value = std::stoi(word, &used, 16);
    return used == word.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: level_maker description.lvl level.dat\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::array<unsigned char, 546> level{};
  std::string line;
  int number = 0;
  auto fail = [&](const char* what) {
    std::cerr << argv[1] << ":" << number << ": " << what << "\n";
    return 1;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    int a = 0, b = 0;
    if (key == "mode" || key == "colours") {
      if (!ReadHex(words, a)) return fail("expected a hex byte");
      level[key == "mode" ? 0 : 1] = static_cast<unsigned char>(a);
      level[kPatterns + (key == "mode" ? 0x78 : 0x79)] = static_cast<unsigned char>(a);  // the block covers them too
    } else if (key == "spritecolours") {
      if (!ReadHex(words, a) || !ReadHex(words, b)) return fail("expected two hex bytes");
      level[kPatterns + 0x7A] = static_cast<unsigned char>(a);
      level[kPatterns + 0x7B] = static_cast<unsigned char>(b);
    } else if (key == "pattern") {
      int n = -1;
      if (!(words >> n) || n < 0 || n > 7) return fail("pattern number 0-7 expected");
      for (int r = 0; r < 8; ++r) {
        if (!ReadHex(words, a)) return fail("eight hex bytes expected");
        level[static_cast<size_t>(kPatterns + 8 * n + r)] = static_cast<unsigned char>(a);
      }
    } else if (key == "row") {
      int row = -1, colour = -1;
      if (!(words >> row >> colour) || row < 0 || row > 25 || colour < 0 || colour > 3)
        return fail("row 0-25 and colour 0-3 expected");
      std::string text;
      std::getline(words, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      if (text.size() > 16) return fail("at most 16 characters a row");
      const int base = row < 13 ? kUpperRows + 16 * row : kLowerRows + 16 * (row - 13);
      for (size_t i = 0; i < text.size(); ++i) {
        const int code = GlyphCode(text[i]);
        if (code < 0) return fail("character without a glyph");
        level[static_cast<size_t>(base) + i] = static_cast<unsigned char>(code == 0 ? 0 : code | (colour << 6));
      }
    } else {
      return fail("unknown line");
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(level.data()), static_cast<std::streamsize>(level.size()));
  if (!out) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
