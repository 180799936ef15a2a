// Every document operation either completes or leaves the document as it
// was. Each operation of the table runs against a plain model while the
// working file's layer fails at each of its calls in turn (in process), and
// on a small tmpfs filled up to several moments of it; after every failure
// the bytes, size, undo history, bookmarks, selection and modified flag are
// those from before, a message was shown, and a save writes exactly the model.
// Each change that held is then undone the same way, record by record.
#include <fcntl.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "binary_editor/doc_io.h"
#include "binary_editor/doc_journal.h"
#include "binary_editor/pattern_search.h"
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/tests/edit_model.h"
#include "binary_editor/ui/dialogs/logic/insert_logic.h"
#include "binary_editor/ui/view_model.h"
#include "common/testing/fault_injection.h"

namespace dravent {
namespace {

// The document: big tails move in several pieces, and larger removals are
// kept in a scratch file.
constexpr int kDocSize = 400000;
constexpr size_t kMovePiece = 64 << 10;
constexpr size_t kKeptInMemory = 16 << 10;
const std::vector<uint8_t> kPattern = {0xFF, 0x11, 0x22};

// What a failed operation must leave exactly as it found it.
struct State {
  std::vector<uint8_t> bytes;
  int size = 0;
  int undoCount = 0;
  std::string undoText;
  bool modified = false;
  int selAnchor = -1, selEnd = -1;
  std::vector<ModelBookmark> marks;
  bool operator==(const State& o) const;
};

bool SameMarks(const std::vector<ModelBookmark>& a, const std::vector<ModelBookmark>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].used != b[i].used || (a[i].used && a[i].offset != b[i].offset)) return false;
  return true;
}

bool State::operator==(const State& o) const {
  return bytes == o.bytes && size == o.size && undoCount == o.undoCount && undoText == o.undoText &&
         modified == o.modified && selAnchor == o.selAnchor && selEnd == o.selEnd && SameMarks(marks, o.marks);
}

std::vector<ModelBookmark> Marks(const CDraventDoc& doc) {
  std::vector<ModelBookmark> marks;
  for (const auto& e : doc.m_bookmarks) marks.push_back({e.Used(), static_cast<int>(e.offset), e.moveable != 0});
  return marks;
}

// The model of Replace All of kPattern by r from the top (down) or the bottom (up).
void ReplaceAllModel(EditModel& m, const std::vector<uint8_t>& r, bool up) {
  const int n = static_cast<int>(kPattern.size());
  auto at = [&](int p) { return std::equal(kPattern.begin(), kPattern.end(), m.bytes.begin() + p); };
  auto replace = [&](int p) {
    m.Delete(p, n);
    m.Write(p, r, true, kOpCopy);
  };
  if (!up) {
    for (int p = 0; p + n <= static_cast<int>(m.bytes.size());) {
      if (!at(p)) {
        ++p;
        continue;
      }
      replace(p);
      p += static_cast<int>(r.size());
    }
    return;
  }
  for (int p = static_cast<int>(m.bytes.size()) - n; p >= 0; --p) {
    if (!at(p)) continue;
    replace(p);
    p = std::min(p, static_cast<int>(m.bytes.size()) - n + 1);
  }
}

class FailedEdits : public DocFixture {
 protected:
  // One operation: the selection and caret it starts from, what it does (true
  // when it reports success), and what it makes of the model.
  struct Op {
    const char* name;
    std::function<void(FailedEdits&)> setup;
    std::function<bool(FailedEdits&)> run;
    std::function<void(EditModel&)> expect;
    bool usesView = false;
    // A command shows its own message for any failure; a byte operation only
    // tells of a full disk and leaves the rest to its caller.
    bool command = false;
    // The command tells of a full disk too, in its own one message (Paste).
    bool ownFullDisk = false;
  };

  void SetUp() override {
    DocFixture::SetUp();
    AppState().settings.undoBufferSize = kUndoBufferMax;
    SavedBytes::MemoryLimit() = kKeptInMemory;
    CDraventDoc::MovePiece() = kMovePiece;
    std::mt19937 random(21);
    insertFile_.resize(70000);
    for (auto& b : insertFile_) b = static_cast<uint8_t>(random());
    WriteFile(Path("insert.bin"), insertFile_);
  }
  // The document the operations start from: random bytes below 0xFF, with
  // kPattern at five places.
  void MakeSource(int size) {
    size_ = size;
    std::mt19937 random(size);
    source_.resize(static_cast<size_t>(size));
    for (auto& b : source_) b = static_cast<uint8_t>(random() % 0xFF);
    for (int at : {40, 90000, size / 2, size - 50000, size - 3})
      std::copy(kPattern.begin(), kPattern.end(), source_.begin() + at);
    WriteFile(Path("source.bin"), source_);
  }
  void TearDown() override {
    IoFaults() = IoFaultPlan{};
    SavedBytes::MemoryLimit() = 4 << 20;
    CDraventDoc::MovePiece() = 2 << 20;
    DocFixture::TearDown();
  }

  // A fresh document of the source with three bookmarks, and a view over it.
  void Open() {
    view_.reset();
    doc_ = std::make_unique<CDraventDoc>();
    ASSERT_TRUE(doc_->OnOpenDocument(Path("source.bin")));
    SetBookmark(*doc_, 0, "low", 120, 1);
    SetBookmark(*doc_, 1, "high", size_ - 1000, 1);
    SetBookmark(*doc_, 2, "fixed", 500, 0);
    model_.bytes = source_;
    model_.marks = Marks(*doc_);
    view_ = std::make_unique<view::HexViewModel>(*doc_, 0x80080);
    view_->beep = [] {};
    view_->SetClientSize(29 * 8, 6 * 16, 8, 16);
    view_->initialised = true;
    view_->Relayout();
  }
  State Now() {
    CDraventDoc& d = *doc_;
    return {Contents(d), d.GetSize(), d.GetUndoCount(), d.GetUndoText(), d.IsModified(),
            d.m_selAnchor, d.m_selEnd, Marks(d)};
  }
  // Whether the document is as `state` has it (its bytes read into one buffer
  // kept for all the comparisons).
  bool Unchanged(const State& state) {
    CDraventDoc& d = *doc_;
    State now{{}, d.GetSize(), d.GetUndoCount(), d.GetUndoText(), d.IsModified(), d.m_selAnchor, d.m_selEnd,
              Marks(d)};
    now.bytes = state.bytes;  // all but the bytes compared here
    if (!(now == state)) return false;
    buffer_.resize(static_cast<size_t>(d.GetSize()));
    int got = 0;
    return d.ReadBytes(0, buffer_.data(), d.GetSize(), got) == 0 && got == d.GetSize() &&
           std::equal(buffer_.begin(), buffer_.end(), state.bytes.begin(), state.bytes.end());
  }
  void Select(int from, int to, int caret) {
    view_->SetCaretOffset(caret, view::kNibbleHigh, view::kPaneHex);
    doc_->m_selAnchor = from;
    doc_->m_selEnd = to;
  }
  void Key(int digit, int character) {
    view::KeyInput key;
    key.hexDigit = digit;
    key.character = character;
    view_->OnKey(key);
  }
  // Replace All from the top (or bottom), the dialog's fields set as the
  // user left them and the selection as the setup made it.
  bool ReplaceAll(const char* replacement, bool up) {
    PatternSearch search(*doc_);
    search.m_findText = "0xFF,0x11,0x22";
    search.m_replaceText = replacement;
    search.m_up = up;
    search.m_startFromTop = true;
    int replacements = 0;
    return search.ReplaceAll(&replacements) == kNotFound;
  }
  void SaveEquals(const std::vector<uint8_t>& bytes, const std::string& what) {
    IoFaults() = IoFaultPlan{};
    ASSERT_TRUE(doc_->OnSaveDocument(Path("saved.bin"))) << what;
    EXPECT_TRUE(ReadFile(Path("saved.bin")) == bytes) << what << ": the save holds other bytes";
  }

  std::vector<Op> Operations();

  // Runs `attempt` with faults at each counted call in turn until a run meets
  // none; after each failure the state is `before`. False when it never held.
  bool ThroughEveryFault(const std::string& what, const State& before, int error, bool reads, bool command,
                         const std::function<void()>& setup, const std::function<bool()>& attempt,
                         bool ownFullDisk = false) {
    for (int failAt = 1; failAt < 500; ++failAt) {
      setup();
      messages_.clear();
      IoFaults() = IoFaultPlan{failAt, 1, error, reads};
      const bool ok = attempt();
      const bool hit = IoFaults().failed > 0;
      IoFaults() = IoFaultPlan{};
      // Success is checked by the caller (a fault after the change, as in the
      // search that follows a Replace, leaves the change standing).
      if (!hit || ok) return ok;
      const std::string at = what + ", call " + std::to_string(failAt) + " failing";
      if (command || error == ENOSPC) {
        EXPECT_FALSE(messages_.empty()) << at << ": no message";
      }
      if (ownFullDisk) {
        EXPECT_EQ(messages_.size(), 1u) << at << ": not one message";
        EXPECT_EQ(std::count(messages_.begin(), messages_.end(), 61448), 0) << at << ": the full disk told twice";
      } else {
        EXPECT_EQ(std::count(messages_.begin(), messages_.end(), 61448), error == ENOSPC ? 1 : 0)
            << at << ": the full disk told " << (error == ENOSPC ? "not once" : "for another error");
      }
      if (!Unchanged(before)) {
        ADD_FAILURE() << at << ": the document changed";
        return false;
      }
      EXPECT_FALSE(doc_->IsDamaged()) << at;
    }
    ADD_FAILURE() << what << ": never ran without a fault";
    return false;
  }

  // Runs one operation of the table under every fault, then undoes it the same way.
  void EveryFault(const Op& op, int error, bool reads) {
    Open();
    const std::string what = std::string(op.name) + (reads ? " (reads failing)" : "") +
                             (error == ENOSPC ? " (disk full)" : " (disk error)");
    op.setup(*this);
    const State before = Now();
    const bool ok = ThroughEveryFault(what, before, error, reads, op.command, [&] { op.setup(*this); },
                                      [&] { return op.run(*this); }, op.ownFullDisk);
    ASSERT_TRUE(ok) << what;
    op.expect(model_);
    EXPECT_TRUE(Contents(*doc_) == model_.bytes) << what << ": wrong bytes";
    EXPECT_EQ(doc_->GetSize(), static_cast<int>(model_.bytes.size())) << what;
    EXPECT_TRUE(SameMarks(Marks(*doc_), model_.marks)) << what << ": bookmarks";
    // Undo, record by record, each under every fault; then the bytes are the old ones.
    const int records = doc_->GetUndoCount() - before.undoCount;
    for (int i = 0; i < records && doc_->GetUndoCount() > 0; ++i) {
      const State now = Now();
      const bool undone = ThroughEveryFault(what + ", undo " + std::to_string(i + 1), now, error, reads,
                                            true, [] {}, [&] { return view_->Undo() == 0; });
      ASSERT_TRUE(undone) << what;
    }
    if (records > 0 && doc_->GetUndoCount() == before.undoCount) {
      EXPECT_TRUE(Contents(*doc_) == before.bytes) << what << ": undo did not restore the bytes";
    }
    SaveEquals(Contents(*doc_), what);
  }

  int size_ = 0;
  std::vector<uint8_t> source_, insertFile_, buffer_;
  std::unique_ptr<CDraventDoc> doc_;
  std::unique_ptr<view::HexViewModel> view_;
  EditModel model_;
};

std::vector<FailedEdits::Op> FailedEdits::Operations() {
  const std::vector<uint8_t> pasted(5000, 0x5A), symbol = {0x41}, longer = {0xAA, 0xBB, 0xCC, 0xDD};
  auto noSelection = [](FailedEdits& t) { t.Select(-1, -1, 64); };
  auto size = [](FailedEdits& t) { return t.doc_->GetSize(); };
  auto write = [](FailedEdits& t, int offset, std::vector<uint8_t> data, int insert, int op) {
    int count = static_cast<int>(data.size());
    return t.doc_->WriteBytes(offset, data.data(), count, insert, 1, op) == 0;
  };
  std::vector<Op> ops = {
      {"insert at the start", noSelection, [=](FailedEdits& t) { return write(t, 0, {1, 2, 3}, 1, -1); },
       [](EditModel& m) { m.Write(0, {1, 2, 3}, true, kOpCopy); }},
      {"insert one byte at the end", noSelection,
       [=](FailedEdits& t) { return write(t, size(t), {7}, 1, -1); },
       [](EditModel& m) { m.Write(static_cast<int>(m.bytes.size()), {7}, true, kOpCopy); }},
      {"insert past the end", noSelection,
       [=](FailedEdits& t) { return write(t, size(t) + 9, {1, 2, 3, 4, 5}, 1, -1); },
       [](EditModel& m) { m.Write(static_cast<int>(m.bytes.size()) + 9, {1, 2, 3, 4, 5}, true, kOpCopy); }},
      {"insert across the end", noSelection,
       [=](FailedEdits& t) { return write(t, size(t) - 2, {1, 2, 3, 4, 5}, 1, -1); },
       [](EditModel& m) { m.Write(static_cast<int>(m.bytes.size()) - 2, {1, 2, 3, 4, 5}, true, kOpCopy); }},
      {"overwrite with XOR", noSelection, [=](FailedEdits& t) { return write(t, 300, {9, 9, 9, 9}, 0, kOpXor); },
       [](EditModel& m) { m.Write(300, {9, 9, 9, 9}, false, kOpXor); }},
      {"overwrite one byte past the end", noSelection,
       [=](FailedEdits& t) { return write(t, size(t) + 4, {6}, 0, -1); },
       [](EditModel& m) { m.Write(static_cast<int>(m.bytes.size()) + 4, {6}, false, -1); }},
      {"overwrite across the end", noSelection,
       [=](FailedEdits& t) { return write(t, size(t) - 1, {6, 6, 6}, 0, -1); },
       [](EditModel& m) { m.Write(static_cast<int>(m.bytes.size()) - 1, {6, 6, 6}, false, -1); }},
      {"delete a few bytes", noSelection, [](FailedEdits& t) { return t.doc_->DeleteBytes(100, 3000, 1) == 0; },
       [](EditModel& m) { m.Delete(100, 3000); }},
      {"delete one byte", noSelection, [](FailedEdits& t) { return t.doc_->DeleteBytes(70, 1, 1) == 0; },
       [](EditModel& m) { m.Delete(70, 1); }},
      {"delete most of the file", noSelection,
       [](FailedEdits& t) { return t.doc_->DeleteBytes(10, t.size_ - 60000, 1) == 0; },
       [this](EditModel& m) { m.Delete(10, size_ - 60000); }},
      {"expand", noSelection, [](FailedEdits& t) { return t.doc_->ExpandFile(1000, 0xEE, 3000) == 0; },
       [](EditModel& m) { m.bytes.insert(m.bytes.begin() + 1000, 3000, 0xEE); }},
      {"shrink", noSelection, [](FailedEdits& t) { return t.doc_->TruncateFile(t.size_ - 100000) == 0; },
       [this](EditModel& m) { m.bytes.resize(static_cast<size_t>(size_ - 100000)); }},
      {"grow", noSelection, [](FailedEdits& t) { return t.doc_->TruncateFile(t.size_ + 5000) == 0; },
       [this](EditModel& m) { m.bytes.resize(static_cast<size_t>(size_ + 5000), 0); }},
      {"type a hex digit in insert mode over a selection",
       [](FailedEdits& t) {
         AppState().insertMode = 1;
         t.Select(100, 110, 100);
       },
       [](FailedEdits& t) {
         t.Key(7, '7');
         return t.messages_.empty();
       },
       [](EditModel& m) {
         m.Delete(100, 10);
         m.Write(100, {0x70}, true, kOpCopy);
       },
       true, true},
      {"type a character in overwrite mode",
       [](FailedEdits& t) {
         AppState().insertMode = 0;
         t.Select(-1, -1, 0);
         t.view_->SetCaretOffset(66, view::kNibbleAscii, view::kPaneAscii);
       },
       [](FailedEdits& t) {
         t.Key(-1, 'x');
         return t.messages_.empty();
       },
       [](EditModel& m) { m.Write(66, {'x'}, false, -1); }, true, true},
      {"paste over a selection",
       [](FailedEdits& t) {
         AppState().insertMode = 1;
         t.Select(200, 300, 300);
       },
       [=](FailedEdits& t) { return t.view_->PasteBytes(pasted.data(), 5000) == 0; },
       [=](EditModel& m) {
         m.Delete(200, 100);
         m.Write(200, pasted, true, kOpCopy);
       },
       true, true, true},
      {"cut a large selection", [](FailedEdits& t) { t.Select(1000, 150000, 1000); },
       [](FailedEdits& t) {
         t.view_->Cut();
         return t.messages_.empty();
       },
       [](EditModel& m) { m.Delete(1000, 149000); }, true, true},
      {"paste over a large selection",
       [](FailedEdits& t) {
         AppState().insertMode = 1;
         t.Select(1000, 150000, 1000);
       },
       [=](FailedEdits& t) { return t.view_->PasteBytes(pasted.data(), 5000) == 0; },
       [=](EditModel& m) {
         m.Delete(1000, 149000);
         m.Write(1000, pasted, true, kOpCopy);
       },
       true, true, true},
      {"Insert Bytes over a selection elsewhere", [](FailedEdits& t) { t.Select(10, 20, 10); },
       [](FailedEdits& t) {
         dialogs::CarryOutInsertBytes(*t.doc_, "5000", "300", "1,2,3", true, 0);
         return t.messages_.empty();
       },
       [](EditModel& m) {
         std::vector<uint8_t> bytes(300);
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(1 + i % 3);
         m.Delete(10, 10);
         m.Write(5000, bytes, true, kOpCopy);
       },
       false, true},
      {"Insert Bytes with NOT", noSelection,
       [](FailedEdits& t) {
         dialogs::CarryOutInsertBytes(*t.doc_, "0x20", "16", "0", false, kOpNot);
         return t.messages_.empty();
       },
       [](EditModel& m) { m.Write(0x20, std::vector<uint8_t>(16), false, kOpNot); }, false, true},
      {"Insert Symbol over a selection", [](FailedEdits& t) { t.Select(30, 34, 30); },
       [](FailedEdits& t) {
         dialogs::CaretPos next;
         dialogs::InsertSymbol(*t.doc_, {30, view::kNibbleHigh, view::kPaneHex}, 0x41, true, next);
         return t.messages_.empty();
       },
       [=](EditModel& m) {
         m.Delete(30, 4);
         m.Write(30, symbol, true, kOpCopy);
       },
       false, true},
      {"Insert File over a selection", [](FailedEdits& t) { t.Select(5000, 5100, 5000); },
       [](FailedEdits& t) { return t.doc_->InsertFile(t.Path("insert.bin"), 5000) == 0; },
       [this](EditModel& m) {
         m.Delete(5000, 100);
         m.Write(5000, insertFile_, true, kOpCopy);
       }},
      {"Replace", [](FailedEdits& t) { t.Select(90000, 90003, 90000); },
       [](FailedEdits& t) {
         PatternSearch search(*t.doc_);
         search.m_findText = "0xFF,0x11,0x22";
         search.m_replaceText = "0xAA,0xBB,0xCC,0xDD";
         int replacements = 0;
         search.ReplaceCurrent(replacements);
         return replacements == 1;
       },
       [=](EditModel& m) {
         m.Delete(90000, 3);
         m.Write(90000, longer, true, kOpCopy);
       }},
  };
  struct All {
    const char* name;
    const char* text;
    std::vector<uint8_t> bytes;
    bool up;
  } all[] = {{"Replace All down, longer", "0xAA,0xBB,0xCC,0xDD", longer, false},
             {"Replace All down, same length", "0x33,0x44,0x55", {0x33, 0x44, 0x55}, false},
             {"Replace All up, shorter", "0x66", {0x66}, true},
             {"Replace All up, same length", "0x33,0x44,0x55", {0x33, 0x44, 0x55}, true}};
  // The match a Find selected stays selected when Replace All fails.
  auto foundMatch = [](FailedEdits& t) { t.Select(90000, 90003, 90000); };
  for (const All& a : all)
    ops.push_back({a.name, foundMatch, [=](FailedEdits& t) { return t.ReplaceAll(a.text, a.up); },
                   [=](EditModel& m) { ReplaceAllModel(m, a.bytes, a.up); }, false, true});
  return ops;
}

TEST_F(FailedEdits, EveryOperationCompletesOrLeavesTheDocumentAsItWas) {
  MakeSource(kDocSize);
  for (const Op& op : Operations()) {
    EveryFault(op, ENOSPC, false);
    // Failing reads too; not under the view, whose own reads would move its caret.
    if (!op.usesView) EveryFault(op, EIO, true);
    if (HasFatalFailure()) return;
  }
}

TEST_F(FailedEdits, AFullDiskAtAnyMomentLeavesTheDocumentAsItWas) {
  suite::testing::TinyFileSystem tiny("size=2m");
  if (!tiny.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  MakeSource(kDocSize);
  AppState().settings.temporaryFolder = tiny.path() + "/";
  const std::string filler = tiny / "filler";
  // Fills the working folder up to `leave` bytes.
  auto fill = [&](int64_t leave) {
    struct statvfs fs {};
    ASSERT_EQ(statvfs(tiny.path().c_str(), &fs), 0);
    const int64_t take = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize) - leave;
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    if (take > 0) {
      EXPECT_EQ(fallocate(fd, 0, 0, take), 0);
    }
    close(fd);
  };
  for (const Op& op : Operations()) {
    for (int64_t leave : {0, 4096, 64 << 10, 256 << 10, 1 << 20}) {
      Open();
      const std::string what = std::string(op.name) + ", " + std::to_string(leave) + " bytes left";
      op.setup(*this);
      const State before = Now();
      fill(leave);
      messages_.clear();
      const bool ok = op.run(*this);
      unlink(filler.c_str());
      EditModel after = model_;
      op.expect(after);
      if (!ok) {
        if (op.ownFullDisk)
          EXPECT_EQ(messages_.size(), 1u) << what << ": not one message";
        else
          EXPECT_EQ(std::count(messages_.begin(), messages_.end(), 61448), 1) << what << ": the full disk not told once";
        EXPECT_TRUE(Unchanged(before)) << what << ": the document changed";
        SaveEquals(before.bytes, what);
        continue;
      }
      EXPECT_TRUE(Contents(*doc_) == after.bytes) << what << ": wrong bytes";
      // Undo on the full disk too; what fails there holds once there is room.
      const int records = doc_->GetUndoCount() - before.undoCount;
      for (int i = 0; i < records && doc_->GetUndoCount() > 0; ++i) {
        const State now = Now();
        fill(leave);
        messages_.clear();
        const bool undone = view_->Undo() == 0;
        unlink(filler.c_str());
        if (!undone) {
          EXPECT_TRUE(Unchanged(now)) << what << ", undo " << i + 1 << ": the document changed";
          ASSERT_EQ(view_->Undo(), 0) << what;
        }
      }
      if (records > 0 && doc_->GetUndoCount() == before.undoCount) {
        EXPECT_TRUE(Contents(*doc_) == before.bytes) << what << ": undo did not restore the bytes";
      }
      SaveEquals(Contents(*doc_), what);
    }
    if (HasFatalFailure()) return;
  }
}

// Where putting back fails too, the document says so: the history goes, and
// the working file is never saved.
using DamagedDocument = DocFixture;

TEST_F(DamagedDocument, AChangeThatCannotBePutBackIsNeverSaved) {
  std::vector<uint8_t> bytes(3 << 20, 0x42);
  CDraventDoc doc;
  OpenWith(doc, bytes);
  uint8_t byte = 1;
  int one = 1;
  ASSERT_EQ(doc.WriteBytes(0, &byte, one, 0, 1, -1), 0);
  // The second piece of the tail's move fails, and so does every call after it.
  IoFaults() = IoFaultPlan{3, 1000, EIO, false};
  messages_.clear();
  EXPECT_NE(doc.WriteBytes(10, &byte, one, 1, 1, -1), 0);
  IoFaults() = IoFaultPlan{};
  EXPECT_TRUE(doc.IsDamaged());
  EXPECT_EQ(doc.GetUndoCount(), 0);
  messages_.clear();
  EXPECT_FALSE(doc.OnSaveDocument(Path("doc.bin")));
  EXPECT_EQ(messages_, std::vector<int>{62271});
  EXPECT_TRUE(ReadFile(Path("doc.bin")) == bytes);
  // Opened afresh, the document is whole again.
  ASSERT_TRUE(doc.OnOpenDocument(Path("doc.bin")));
  EXPECT_FALSE(doc.IsDamaged());
}

}  // namespace
}  // namespace dravent
