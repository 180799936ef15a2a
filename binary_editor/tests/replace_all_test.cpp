// The block scanner against a plain scan, Replace All against replacing one
// match at a time, and the progress that long work reports.
#include <functional>
#include <random>

#include "binary_editor/doc_progress.h"
#include "binary_editor/pattern_search.h"
#include "binary_editor/tests/doc_fixture.h"

namespace dravent {
namespace {

using DraventScan = DocFixture;

// The yardstick for SearchPattern: it tries one position after another and returns the start of
// the first match, or -1. A mask byte of 0 lets any byte match. Searching down, a negative start
// counts as 0; searching up, it finds nothing, and a start too near the end is pulled back to size
// - n, the last place where the pattern fits.
int PlainScan(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& values,
              const std::vector<uint8_t>& mask, int start, int direction) {
  const int size = static_cast<int>(bytes.size()), n = static_cast<int>(values.size());
  auto at = [&](int p) {
    for (int j = 0; j < n; ++j)
      if (mask[j] && bytes[p + j] != values[j]) return false;
    return true;
  };
  if (direction > 0) {
    for (int p = std::max(start, 0); p + n <= size; ++p)
      if (at(p)) return p;
    return -1;
  }
  if (start < 0 || n > size) return -1;
  for (int p = std::min(start, size - n); p >= 0; --p)
    if (at(p)) return p;
  return -1;
}

TEST_F(DraventScan, BlocksFindWhatAPlainScanFinds) {
  // Three values make many near misses; matches sit across the 1 MiB block borders too.
  std::mt19937 random(7);
  // Two whole blocks of 1 MiB, half a block and 77 bytes, so the last block is a partial one.
  std::vector<uint8_t> bytes((5 << 19) + 77);
  // The filling holds only 0 and 1; the value 2 comes from the planted copies alone.
  for (auto& b : bytes) b = static_cast<uint8_t>(random() % 3 == 0 ? 1 : 0);
  const std::vector<uint8_t> pattern = {2, 1, 0, 2, 2, 1, 0, 2};
  // The copy at 1 MiB - 3 has three bytes before the border and five after it; the one at 2 MiB -
  // 1 has a single byte before it. The copies are laid down in order, so the second overwrites the
  // last two bytes of the first and leaves a near miss there.
  for (int at : {(1 << 20) - 9, (1 << 20) - 3, (1 << 20) + 120, (2 << 20) - 130, (2 << 20) - 1})
    std::copy(pattern.begin(), pattern.end(), bytes.begin() + at);
  CDraventDoc doc;
  OpenWith(doc, bytes);
  // The patterns cover a fully defined one, one with undefined bytes at the front and inside, a
  // long run of one value, and one whose first byte is undefined, which matches one position
  // before each 2.
  struct Pattern {
    std::vector<uint8_t> values, mask;
  } patterns[] = {
      {pattern, std::vector<uint8_t>(8, 255)},
      {pattern, {0, 0, 255, 255, 0, 255, 0, 255}},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, std::vector<uint8_t>(13, 255)},
      {{0, 2}, {0, 255}},
  };
  const int size = static_cast<int>(bytes.size());
  for (const Pattern& p : patterns) {
    const int n = static_cast<int>(p.values.size());
    for (int direction : {1, -1}) {
      // Chosen so that found + direction gives 0 for the first search down and size - 1 for the
      // first search up.
      int found = direction > 0 ? -1 : size;
      for (int round = 0; round < 12; ++round) {
        // One step past the last match, not past its end, so overlapping matches are found too.
        const int start = found + direction;
        const int expected = PlainScan(bytes, p.values, p.mask, start, direction);
        found = SearchPattern(doc, start, p.values.data(), p.mask.data(), n, direction);
        ASSERT_EQ(found, expected) << "n " << n << " direction " << direction << " start " << start;
        // After a miss found is -1, and a further round down would start at 0 again.
        if (found < 0) break;
      }
    }
  }
}

// Document bytes, bookmarks and the undo chain as they can be compared.
struct Outcome {
  std::vector<uint8_t> bytes;
  // Offsets of the bookmarks, with -1 for a slot not in use.
  std::vector<int64_t> marks;
  std::vector<std::vector<uint8_t>> undone;  // contents after each undo
  std::string undoText;
  int replacements, result, caret, position;
  bool operator==(const Outcome&) const = default;
};

using DraventReplaceAll = DocFixture;

TEST_F(DraventReplaceAll, OnePassEqualsReplacingOneMatchAtATime) {
  std::mt19937 random(11);
  AppState().settings.undoBufferSize = 1024;
  for (int trial = 0; trial < 400; ++trial) {
    const int size = 1 + static_cast<int>(random() % 300);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Three values in a short document make matches frequent and often overlapping. The
    // replacements draw on the same values and one more, so replaced bytes can form new matches
    // with their neighbours, which neither way of replacing may treat differently.
    for (auto& b : bytes) b = static_cast<uint8_t>(0xA0 + random() % 3);
    std::string find;
    const int n = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < n; ++i)
      find += (i ? "," : "") + (random() % 4 == 0 ? std::string("?") : std::to_string(0xA0 + random() % 3));
    // A definition of nothing but undefined bytes is refused, so one defined byte, 160 or 0xA0, is
    // added.
    if (find.find_first_not_of("?,") == std::string::npos) find += ",160";
    std::string replace;
    const int r = static_cast<int>(random() % 6);
    // With r at 0 the replacement stays empty, which deletes each match.
    for (int i = 0; i < r; ++i) replace += (i ? "," : "") + std::to_string(0xA0 + random() % 4);
    const bool up = random() % 2, optimize = random() % 2, fromTop = random() % 3 == 0;
    // The caret may equal size, the position just behind the last byte.
    const int caret = static_cast<int>(random() % (size + 1));
    int marks[4];
    for (int& m : marks) m = static_cast<int>(random() % (size + 1));

    // Runs the same random case on a document of its own, either in one pass or match by match,
    // and returns all that is to be compared.
    auto run = [&](bool onePass) {
      CDraventDoc doc;
      OpenWith(doc, bytes, onePass ? "a.bin" : "b.bin");
      for (int i = 0; i < 4; ++i) SetBookmark(doc, i, "m", marks[i], i != 3);
      PatternSearch search(doc);
      search.Begin(caret);
      search.m_findText = find;
      search.m_replaceText = replace;
      search.m_up = up;
      search.m_optimize = optimize;
      search.m_startFromTop = fromTop;
      Outcome o{};
      o.replacements = 0;
      if (onePass) {
        o.result = search.ReplaceAll(&o.replacements);
      } else {
        // The first ReplaceCurrent only finds; each later one replaces the match at hand and finds
        // the next, until something other than kFound comes back.
        do o.result = search.ReplaceCurrent(o.replacements);
        while (o.result == kFound);
      }
      // Contents, bookmarks, caret and undo text are taken before the loop below, which undoes
      // every record and so changes the document.
      o.bytes = Contents(doc);
      for (const auto& m : doc.m_bookmarks) o.marks.push_back(m.Used() ? m.offset : -1);
      o.caret = search.m_caretOffset;
      o.position = search.m_searchPosition;
      o.undoText = doc.GetUndoText();
      while (doc.CanUndo()) {
        doc.UndoLastRecord();
        o.undone.push_back(Contents(doc));
      }
      return o;
    };
    const Outcome one = run(true), each = run(false);
    ASSERT_EQ(one.bytes, each.bytes) << "trial " << trial << " find " << find << " replace " << replace
                                     << " up " << up;
    ASSERT_EQ(one.replacements, each.replacements) << trial;
    ASSERT_EQ(one.marks, each.marks) << trial;
    ASSERT_EQ(one.caret, each.caret) << trial;
    ASSERT_EQ(one.position, each.position) << trial;
    ASSERT_EQ(one.undoText, each.undoText) << trial;
    // The one-pass history may keep fewer of the oldest records, never other ones.
    ASSERT_LE(one.undone.size(), each.undone.size()) << trial;
    // Index 0 is the state after undoing the newest record, so a shorter one-pass history lines up
    // with the start of the longer one.
    for (size_t i = 0; i < one.undone.size(); ++i) ASSERT_EQ(one.undone[i], each.undone[i]) << trial;
  }
}

TEST_F(DraventReplaceAll, ManyMatchesInABigFileTakeOnePass) {
  // 1000 same-length and 1000 longer replacements in 8 MiB: a pass per match
  // would move the tail 2000 times.
  std::vector<uint8_t> bytes(8 << 20, 0x11);
  for (int i = 0; i < 1000; ++i) {
    // The last match starts at 999 * 8000 + 13 = 7992013, well inside the 8 MiB.
    const size_t at = static_cast<size_t>(i) * 8000 + 13;
    bytes[at] = 0xDE, bytes[at + 1] = 0xAD;
  }
  for (const char* replace : {"0xBE,0xEF", "1,2,3"}) {
    CDraventDoc doc;
    OpenWith(doc, bytes);
    PatternSearch search(doc);
    search.Begin(0);
    search.m_findText = "0xDE,0xAD";
    search.m_replaceText = replace;
    int replacements = 0;
    // kNotFound is the normal end here: no match is left after the last replacement.
    EXPECT_EQ(search.ReplaceAll(&replacements), kNotFound);
    EXPECT_EQ(replacements, 1000);
    const int growth = std::string(replace) == "1,2,3" ? 1 : 0;
    EXPECT_EQ(doc.GetSize(), static_cast<int>(bytes.size()) + 1000 * growth);
    std::vector<uint8_t> got = Contents(doc);
    // The last match has 999 others before it. With the longer text each moved it by one byte,
    // from 7992013 to 7993012; with the same-length text it stays where it was.
    EXPECT_EQ(got[13 + 8000 * 999 + 999 * growth], growth ? 1 : 0xBE);
  }
}

// Notes each show and hide as text and checks on every step that the progress neither goes back
// nor passes its total.
class RecordingDisplay : public ProgressDisplay {
 public:
  void ShowProgress(bool bar, const std::string& text) override {
    log.push_back((bar ? "show bar " : "show ") + text);
    // Each piece of work counts from its own start, so the check against going back begins anew.
    last = -1;
  }
  void StepProgress(int64_t done, int64_t total) override {
    // A negative value carries no amount done, so it is neither checked nor counted.
    if (done < 0) return;
    EXPECT_GE(done, last);
    EXPECT_LE(done, total);
    last = done;
    ++steps;
    finalTotal = total;
  }
  void HideProgress() override {
    log.push_back("hide");
    // Runs at the moment of hiding, which lets a test see what is on disk just then.
    if (onHide) onHide();
  }
  std::vector<std::string> log;
  std::function<void()> onHide;
  int64_t last = -1, finalTotal = 0;
  int steps = 0;
};

using DraventProgress = DocFixture;

TEST_F(DraventProgress, OpenSaveAndBigMovesReportTheirProgress) {
  RecordingDisplay display;
  SetProgressDisplay(&display);
  const std::vector<uint8_t> bytes(40 << 20, 0x5A);
  CDraventDoc doc;
  OpenWith(doc, bytes);
  ASSERT_EQ(display.log, (std::vector<std::string>{"show bar Opening the file " + Path("doc.bin") + " ", "hide"}));
  // The last step must reach the total; a bar that stops short would fail here.
  EXPECT_EQ(display.last, display.finalTotal);
  EXPECT_GE(display.steps, 1);

  // The save shows its progress until the new file is in place, its bookmark
  // file written and its sync done: no frozen window with the work unshown.
  AppState().settings.bookmarkFile = 1;
  // Assigning a fresh object empties the log, the counters and onHide while the registered address
  // stays the same. The hook therefore has to be set after this line.
  display = RecordingDisplay();
  bool inPlace = false;
  display.onHide = [&] {
    inPlace = ReadFile(Path("copy.bin")) == bytes && ReadFile(Path("copybin.bmf")).size() == 1801u;
  };
  ASSERT_TRUE(doc.OnSaveDocument(Path("copy.bin")));
  EXPECT_EQ(display.log, (std::vector<std::string>{"show bar Writing to file " + Path("copy.bin"), "hide"}));
  EXPECT_EQ(display.last, display.finalTotal);
  EXPECT_TRUE(inPlace);
  AppState().settings.bookmarkFile = 0;

  display = RecordingDisplay();
  uint8_t byte = 1;
  int one = 1;
  // One byte put in at offset 0 pushes all 40 MiB along. The log says "show" without "bar", since
  // this work is announced by text alone; the deletion below takes the byte out again.
  ASSERT_EQ(doc.WriteBytes(0, &byte, one, 1, 1, -1), 0);
  EXPECT_EQ(display.log, (std::vector<std::string>{"show Expanding file... Please wait...", "hide"}));
  display = RecordingDisplay();
  ASSERT_EQ(doc.DeleteBytes(0, 1, 1), 0);
  EXPECT_EQ(display.log, (std::vector<std::string>{"show Shrinking file... Please wait", "hide"}));
  EXPECT_EQ(Contents(doc), bytes);

  // Small moves show nothing.
  display = RecordingDisplay();
  // Ten bytes before the end only those ten have to move.
  ASSERT_EQ(doc.WriteBytes(doc.GetSize() - 10, &byte, one, 1, 1, -1), 0);
  EXPECT_TRUE(display.log.empty());
  // The display is a local object, so it is unregistered before it goes out of scope.
  SetProgressDisplay(nullptr);
}

}  // namespace
}  // namespace dravent
