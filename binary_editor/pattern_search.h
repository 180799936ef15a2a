// The `definition` byte pattern and the find/replace engine behind the
// Find/Replace dialog. A definition is values plus a mask (255 defined, 0 any
// byte). The engine keeps what the dialog shows (texts, direction, the
// "Start from top" and Optimize boxes) and works on a CDraventDoc: it selects
// each match, replaces the selected one through the byte operations (with
// undo) and reports the caret offset it chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravent {

class CDraventDoc;

constexpr int kMaxDefinitionBytes = 127;

// Results of FindNext, ReplaceCurrent and ReplaceAll.
constexpr int kFound = 0;
constexpr int kNotFound = -1;
constexpr int kReadError = -2;
constexpr int kUndefinedReplacement = -10;
constexpr int kDefinitionRefused = -20;
// The replacements would make the document larger than the most it may hold.
constexpr int kTooLarge = -30;

// Parses a definition; the byte count, or -1 after the refusal was shown.
int ParseDefinition(const std::string& text, std::vector<uint8_t>& values,
                    std::vector<uint8_t>& mask);
// The definition text of up to count document bytes from offset (at most 127 characters).
std::string FormatDefinition(CDraventDoc& doc, int offset, int count);
// Offset of the first match from start in the direction (1 down, -1 up);
// -1 none, -2 read error.
int SearchPattern(CDraventDoc& doc, int start, const uint8_t* values, const uint8_t* mask, int n,
                  int direction);

class ProgressScope;

// Scans the working file for a pattern in large blocks: memmem where every
// byte is defined, else memchr (memrchr going up) on the first defined byte,
// checking the whole pattern only there. Results: the offset, -1 none, -2 read error.
class PatternScanner {
 public:
  PatternScanner(CDraventDoc& doc, const uint8_t* values, const uint8_t* mask, int n);
  // The lowest match at or after from that lies wholly below limit.
  int Forward(int from, int limit);
  // The highest match at or below upper that lies wholly below limit.
  int Backward(int upper, int limit);
  // Steps progress with the distance covered from the given offset.
  void SetProgress(ProgressScope* progress, int64_t from) {
    m_progress = progress;
    m_progressFrom = from;
  }

 private:
  bool Read(int base, int length);

  CDraventDoc& m_doc;
  const uint8_t* m_values;
  const uint8_t* m_mask;
  int m_n;
  int m_first = 0;  // index of the first defined byte
  bool m_allDefined = false;
  std::vector<uint8_t> m_buffer;
  ProgressScope* m_progress = nullptr;
  int64_t m_progressFrom = 0;
};

class PatternSearch {
 public:
  explicit PatternSearch(CDraventDoc& doc) : m_doc(doc) {}

  // Opening: takes the caret offset, the remembered Optimize box and
  // direction, and fills the Find text from the selection or the history.
  void Begin(int caretOffset);
  // Closing: remembers the Optimize box and the direction.
  void End();

  int FindNext();
  int ReplaceCurrent(int& replacements);
  // Replaces every match from the search position on and shows the summary.
  int ReplaceAll(int* replacements = nullptr);

  void AddFindHistory(const std::string& text);
  // Parses the Find text, the Optimize box dropping undefined bytes at both
  // ends: the byte count from values + first, or -1 after a refusal.
  int ParseFindText(std::vector<uint8_t>& values, std::vector<uint8_t>& mask, int& first);
  void AddReplaceHistory(const std::string& text);

  // What the dialog's fields hold. Typing sets the matching "edited" flag.
  std::string m_findText;
  std::string m_replaceText;
  bool m_findEdited = false;
  bool m_replaceEdited = false;
  bool m_up = false;
  bool m_startFromTop = false;
  bool m_optimize = false;

  int m_searchPosition = 0;
  int m_caretOffset = -1;  // where the caret was last put; -1 = not moved

 private:
  // error: the system's error behind a kReadError that no message has told yet.
  int ReplaceRemaining(int& replacements, int& error);

  CDraventDoc& m_doc;
};

}  // namespace dravent
