/*
 * Checks searching from the typed definition to the replaced bytes. ParseDefinition turns text
 * into two parallel arrays, values and mask; SearchPattern runs these over the document;
 * PatternSearch builds finding, replacing and the history on top. Begin comes first, because it
 * sets the caret and may fill the find text itself, so a test puts in its own text and options
 * afterwards. Settings, history and the message handler are shared through AppState, and the ids
 * of refusals and summaries are read from messages_.
 */
#include <random>

#include "binary_editor/pattern_search.h"
#include "binary_editor/tests/doc_fixture.h"

namespace dravent {
namespace {

using DraventSearch = DocFixture;
// -1 lies outside 0 to 255, so it cannot be mistaken for a real byte in the int lists.
constexpr int U = -1;  // an undefined byte in the expectations

// A number becomes as few bytes as hold it, high byte first: 70000 is 0x011170 and gives 01 11 70.
// Empty items are skipped, so "$ff,,,$100" gives FF 01 00, a doubled quote inside quotes stands
// for one quote, and what follows a complete item up to the comma is ignored, as in "?xyz".
TEST_F(DraventSearch, DefinitionsParse) {
  struct Case {
    const char* text;
    std::vector<int> bytes;  // U for undefined
  } cases[] = {
      {"250,11,?,?,0x10", {0xFA, 0x0B, U, U, 0x10}},
      {"\"Hello\",0x0d,\"World\"", {'H', 'e', 'l', 'l', 'o', 0x0D, 'W', 'o', 'r', 'l', 'd'}},
      {"0x1234", {0x12, 0x34}},
      {"70000", {0x01, 0x11, 0x70}},
      {"12 , 5", {0x0C, 0x05}},
      {"\"a,b\"", {'a', ',', 'b'}},
      {"\"a b\"\"\"", {'a', ' ', 'b'}},
      {"0xFFFFFFFF", {0xFF}},
      {"0x1000000", {0x01, 0x00, 0x00, 0x00}},
      {"-1", {0x01}},
      {"--2", {0xFE}},
      {"?xyz,1", {U, 0x01}},
      {"$ff,,,$100", {0xFF, 0x01, 0x00}},
      {"12\"ab\"", {0x0C}},
      {"99999999999999", {0x10, 0x7A, 0x3F, 0xFF}},  // 14 digits, kept to 32 bits
      {"abc", {0x00}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> values, mask;
    // An assertion, because the loop below indexes both arrays by the expected length.
    ASSERT_EQ(ParseDefinition(c.text, values, mask), static_cast<int>(c.bytes.size())) << c.text;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      EXPECT_EQ(mask[i], c.bytes[i] == U ? 0 : 255) << c.text << " byte " << i;
      EXPECT_EQ(values[i], c.bytes[i] == U ? 0 : c.bytes[i]) << c.text << " byte " << i;
    }
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DraventSearch, DefinitionsRefused) {
  std::string bytes127, bytes128, quoted128(130, 'x');
  // The comma left at the end adds no byte, so this text defines exactly 127, the most that is
  // accepted; one item more makes the refused 128.
  for (int i = 0; i < 127; ++i) bytes127 += "1,";
  bytes128 = bytes127 + "1";
  quoted128 = "\"" + std::string(128, 'x') + "\"";
  struct Case {
    std::string text;
    int message;  // 0: accepted
  } cases[] = {
      {"?", 62135},
      {"?,?", 62135},
      {"", 62135},
      {" , ", 62135},
      {"\"ab", 62134},
      {"123456789012345", 62129},
      {"12345678901234", 0},
      {"1, \"ab\"cd\"", 0},  // a quote inside an item is item text
      {bytes128, 62149},
      {bytes127, 0},
      {quoted128, 62149},
      {"0x7FFFFFFF," + bytes127, 62149},
  };
  for (const Case& c : cases) {
    // A refused case leaves its message behind, which would spoil the exact comparison for the
    // next one.
    messages_.clear();
    std::vector<uint8_t> values, mask;
    int n = ParseDefinition(c.text, values, mask);
    // A refusal returns -1 and shows exactly one message; an accepted text shows none.
    if (c.message) {
      EXPECT_EQ(n, -1) << c.text;
      EXPECT_EQ(messages_, std::vector<int>{c.message}) << c.text;
    } else {
      EXPECT_GT(n, 0) << c.text;
      EXPECT_TRUE(messages_.empty()) << c.text;
    }
  }
}

TEST_F(DraventSearch, DefinitionFromDocumentBytes) {
  CDraventDoc doc;
  OpenWith(doc, {'H', 'i', 0x00, '"', 'z', '{', 0xFF});
  // Printable runs are quoted, but the quote character and the brace come out as numbers, which
  // splits the text around them.
  EXPECT_EQ(FormatDefinition(doc, 0, 7), "\"Hi\",0x00,0x22,\"z\",0x7B,0xFF");
  // A length past the end is cut to the two bytes that remain; a start at the end or below 0 gives
  // an empty text.
  EXPECT_EQ(FormatDefinition(doc, 5, 100), "0x7B,0xFF");
  EXPECT_EQ(FormatDefinition(doc, 7, 1), "");
  EXPECT_EQ(FormatDefinition(doc, -1, 1), "");
  // With this setting numbers are written in decimal: 0x22 becomes 34.
  AppState().settings.cursorPosIndicator = 2;
  EXPECT_EQ(FormatDefinition(doc, 2, 3), "0,34,\"z\"");

  // Long texts stop within 127 characters and parse back to a prefix of the bytes.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(127);
    // About two bytes in three are lower-case letters and the others random, so quoted runs and
    // numbers alternate.
    for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 'a' + rng() % 26);
    CDraventDoc d;
    OpenWith(d, bytes, "r.bin");
    AppState().settings.cursorPosIndicator = round % 2 ? 2 : 0;
    std::string text = FormatDefinition(d, 0, 127);
    ASSERT_LE(text.size(), 127u) << text;
    std::vector<uint8_t> values, mask;
    int n = ParseDefinition(text, values, mask);
    ASSERT_GT(n, 0) << text;
    // At up to five characters for a number and its comma, 127 bytes often do not fit into the
    // text. Only as many bytes as came back are compared, from the start.
    EXPECT_TRUE(std::equal(values.begin(), values.end(), bytes.begin())) << text;
  }
}

// Builds values and mask from an int list in which U stands for an undefined byte: value 0 and
// mask 0.
int Find(CDraventDoc& doc, const std::vector<int>& pattern, int start, int direction) {
  std::vector<uint8_t> values, mask;
  for (int b : pattern) {
    values.push_back(b == U ? 0 : static_cast<uint8_t>(b));
    mask.push_back(b == U ? 0 : 255);
  }
  return SearchPattern(doc, start, values.data(), mask.data(), static_cast<int>(values.size()),
                       direction);
}

TEST_F(DraventSearch, SearchPatternBothWays) {
  CDraventDoc doc;
  OpenWith(doc, {0x41, 0xAA, 0xAA, 0xAA, 0x41, 0x42, 0x41});
  // A search down from -5 begins at 0, and one up from 100 begins at the last place where the
  // pattern fits. So 0x41 is found at 6, but 0x41 with an undefined byte after it at 4, since a
  // match at 6 would reach past the end. Eight undefined bytes do not fit into seven and find
  // nothing.
  struct Case {
    std::vector<int> pattern;
    int start, direction, expected;
  } cases[] = {
      {{0xAA, 0xAA}, 0, 1, 1},     {{0xAA, 0xAA}, 2, 1, 2},  {{0xAA, 0xAA}, 3, 1, -1},
      {{0x41}, 1, 1, 4},           {{0x41}, 7, 1, -1},        {{0x41}, -5, 1, 0},
      {{0x41}, 5, -1, 4},          {{0x41}, 100, -1, 6},      {{0x41}, -1, -1, -1},
      {{0x41, U}, 100, -1, 4},     {{U, 0x41}, 0, 1, 3},      {{0xAA, U, 0x41}, 0, 1, 2},
      {{0xAA, 0xAA}, 6, -1, 2},    {std::vector<int>(8, U), 0, -1, -1},
      {{0x41, 0x42, 0x41, 0x43}, 0, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(doc, c.pattern, c.start, c.direction), c.expected)
        << "start " << c.start << " direction " << c.direction;
}

TEST_F(DraventSearch, MatchesAcrossWindowBordersAreFound) {
  std::vector<uint8_t> bytes(200000, 0);
  const std::vector<int> pattern = {1, 2, 3, 4, 5, 6, 7, 8};
  // The first copy lies across 65536, the second starts at 130043 and lies across 130046, and the
  // third ends with the document's last byte.
  const int places[] = {65531, 65023 * 2 - 3, 199992};
  for (int at : places)
    for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(i + 1);
  CDraventDoc doc;
  OpenWith(doc, bytes);
  int found = -1;
  std::vector<int> down, up;
  while ((found = Find(doc, pattern, found + 1, 1)) >= 0) down.push_back(found);
  // The loop above ended with found at -1, so the search up needs its own starting point; its
  // first start is the last byte.
  found = doc.GetSize();
  while ((found = Find(doc, pattern, found - 1, -1)) >= 0) up.push_back(found);
  EXPECT_EQ(down, (std::vector<int>{65531, 65023 * 2 - 3, 199992}));
  EXPECT_EQ(up, (std::vector<int>{199992, 65023 * 2 - 3, 65531}));
}

TEST_F(DraventSearch, FindNextSelectsSuccessiveMatches) {
  CDraventDoc doc;
  OpenWith(doc, {0xAA, 0xAA, 0xAA});
  PatternSearch search(doc);
  search.Begin(0);
  search.m_findText = "0xAA,0xAA";
  search.m_findEdited = true;
  EXPECT_EQ(search.FindNext(), kFound);
  EXPECT_EQ(doc.SelectionStart(), 0);
  EXPECT_EQ(doc.SelectionLength(), 2);
  // The second match overlaps the first: the search goes on one byte after the last start, not
  // after its end.
  EXPECT_EQ(search.FindNext(), kFound);
  EXPECT_EQ(doc.SelectionStart(), 1);
  EXPECT_EQ(search.m_caretOffset, 1);
  EXPECT_EQ(search.FindNext(), kNotFound);
  EXPECT_EQ(AppState().findHistory.Count(), 1);  // added once, while the text was new

  // ParseDefinition refuses an empty text, but FindNext reports it as nothing found, unlike the
  // unclosed quote below.
  search.m_findText = "";
  EXPECT_EQ(search.FindNext(), kNotFound);
  search.m_findText = "\"ab";
  EXPECT_EQ(search.FindNext(), kDefinitionRefused);
}

TEST_F(DraventSearch, OptimizeDropsUndefinedEnds) {
  CDraventDoc doc;
  OpenWith(doc, {0x41, 0x00, 0x41, 0x00, 0x41});
  for (bool optimize : {false, true}) {
    PatternSearch search(doc);
    search.Begin(0);
    // With its undefined ends the pattern needs a neighbour on both sides, which only the 0x41 at
    // offset 2 has, so the match starts at 1. Without them all three are found.
    search.m_findText = "?,0x41,?";
    search.m_optimize = optimize;
    std::vector<int> found;
    while (search.FindNext() == kFound) found.push_back(doc.SelectionStart());
    if (optimize) {
      EXPECT_EQ(found, (std::vector<int>{0, 2, 4}));
      EXPECT_EQ(doc.SelectionLength(), 1);  // one byte selected per match
    } else {
      EXPECT_EQ(found, (std::vector<int>{1}));
    }
    // Begin takes a selection as its definition, so the last match must not stay selected for the
    // next round.
    doc.ClearSelection();
  }
}

TEST_F(DraventSearch, SearchUpStartsBelowThePosition) {
  CDraventDoc doc;
  OpenWith(doc, {0x41, 0x41, 0x41});
  PatternSearch search(doc);
  // The byte at the caret is not looked at when searching up: from 2 the first match is at 1.
  search.Begin(2);
  search.m_findText = "0x41";
  search.m_up = true;
  EXPECT_EQ(search.FindNext(), kFound);
  EXPECT_EQ(doc.SelectionStart(), 1);
  EXPECT_EQ(search.FindNext(), kFound);
  EXPECT_EQ(doc.SelectionStart(), 0);
  EXPECT_EQ(search.FindNext(), kNotFound);
  PatternSearch atZero(doc);
  doc.ClearSelection();
  atZero.Begin(0);
  atZero.m_findText = "0x41";
  atZero.m_up = true;
  EXPECT_EQ(atZero.FindNext(), kNotFound);
  // Used up by one search: it sends the search to the far end, finds the last byte and is then
  // cleared, so that the next one goes on from the match.
  atZero.m_startFromTop = true;  // "Start from bottom" when searching up
  EXPECT_EQ(atZero.FindNext(), kFound);
  EXPECT_EQ(doc.SelectionStart(), 2);
  EXPECT_FALSE(atZero.m_startFromTop);
}

TEST_F(DraventSearch, ReplaceAllReportsAndCanBeUndone) {
  CDraventDoc doc;
  OpenWith(doc, {1, 0xAA, 2, 0xAA, 0xAA, 3});
  PatternSearch search(doc);
  search.Begin(0);
  search.m_findText = "0xAA";
  search.m_replaceText = "\"xy\"";
  search.m_startFromTop = true;
  int count = 0;
  EXPECT_EQ(search.ReplaceAll(&count), kNotFound);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 'x', 'y', 2, 'x', 'y', 'x', 'y', 3}));
  EXPECT_EQ(messages_, std::vector<int>{62140});
  // Three replacements take six undo steps to go back, and each step must succeed.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(doc.UndoLastRecord(), 0);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{1, 0xAA, 2, 0xAA, 0xAA, 3}));
}

TEST_F(DraventSearch, ReplaceWithNothingDeletesEachMatch) {
  CDraventDoc doc;
  OpenWith(doc, {0xAA, 1, 0xAA, 0xAA});
  PatternSearch search(doc);
  // The caret stands behind the last byte, so the search up can reach offset 3. The replacement
  // text stays empty, which deletes the matches at 3, 2 and 0.
  search.Begin(4);
  search.m_findText = "0xAA";
  search.m_up = true;
  int count = 0;
  EXPECT_EQ(search.ReplaceAll(&count), kNotFound);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Contents(doc), std::vector<uint8_t>{1});
}

TEST_F(DraventSearch, ReplaceSummaries) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool fromTop;
    // A different text is shown for no replacement, for one and for several.
    int textId;
  } cases[] = {{{1, 2}, true, 62141}, {{0xAA, 2}, false, 62142}, {{0xAA, 0xAA}, true, 62140}};
  for (const Case& c : cases) {
    CDraventDoc doc;
    OpenWith(doc, c.bytes);
    std::string shown;
    AppState().messageHandler = [&](const DraventMessage& m) {
      EXPECT_EQ(m.textId, c.textId);
      EXPECT_EQ(m.caption, "Replace");
      shown = m.text;
      return kIdOk;
    };
    PatternSearch search(doc);
    search.Begin(0);
    search.m_findText = "0xAA";
    search.m_replaceText = "0xBB";
    search.m_startFromTop = c.fromTop;
    search.ReplaceAll();
    // The closing sentence follows the option and not the caret: the second case also begins at
    // offset 0, yet is told that not the entire document was searched.
    const std::string tail = c.fromTop ? "\nThe entire document has been searched."
                                       : "\nNot the entire document has been searched. Some data may be unreplaced.";
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    if (c.textId == 62140) {
      EXPECT_EQ(shown.substr(0, 31), "Finished replacing the data. 2 ");
    }
  }
}

TEST_F(DraventSearch, UndefinedReplacementIsRefused) {
  CDraventDoc doc;
  OpenWith(doc, {0xAA});
  PatternSearch search(doc);
  search.Begin(0);
  search.m_findText = "0xAA";
  // An undefined byte is fine in a text to find but gives nothing to write. The refusal comes
  // before any change, so both the count and the document stay as they were.
  search.m_replaceText = "1,?";
  int count = 0;
  EXPECT_EQ(search.ReplaceCurrent(count), kFound);  // the first Replace only finds
  EXPECT_EQ(search.ReplaceCurrent(count), kUndefinedReplacement);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Contents(doc), std::vector<uint8_t>{0xAA});
}

TEST_F(DraventSearch, HistoryKeepsTheNewest64) {
  CDraventDoc doc;
  OpenWith(doc, {1});
  PatternSearch search(doc);
  search.Begin(0);
  // The texts run from "2" to "66", which is 65 of them, so the oldest drops out and "3" is first.
  for (int i = 0; i < 65; ++i) {
    search.m_findText = std::to_string(i + 2);
    // FindNext clears this once it has added the text, so it is set again for each new one.
    search.m_findEdited = true;
    search.FindNext();
  }
  const auto& slots = AppState().findHistory.Slots();
  EXPECT_EQ(slots.front(), "3");
  EXPECT_EQ(slots.back(), "66");
  // Chosen from the list without typing: not added again.
  search.m_findText = "10";
  search.FindNext();
  EXPECT_EQ(slots.back(), "66");
  search.End();
  PatternSearch next(doc);
  // None of the searches matched, so nothing is selected and Begin falls back to the newest entry
  // of the history.
  next.Begin(0);
  EXPECT_EQ(next.m_findText, "66");
}

TEST_F(DraventSearch, OpeningTakesTheSelectionAsDefinition) {
  CDraventDoc doc;
  OpenWith(doc, {'a', 'b', 0, 'c'});
  // The anchor lies above the end, as after selecting backwards. The selection still covers
  // offsets 1 to 3, the bytes 'b', 0 and 'c'.
  doc.m_selAnchor = 4;
  doc.m_selEnd = 1;
  PatternSearch search(doc);
  search.Begin(1);
  EXPECT_EQ(search.m_findText, "\"b\",0x00,\"c\"");
  // Counts as typed text, so the next search will add it to the history.
  EXPECT_TRUE(search.m_findEdited);
  EXPECT_FALSE(doc.HasSelection());
}

}  // namespace
}  // namespace dravent
