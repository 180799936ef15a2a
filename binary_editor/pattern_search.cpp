// Definitions, the windowed pattern search and the replace engine.
#include "binary_editor/pattern_search.h"

#include <algorithm>
#include <cstdio>

#include "binary_editor/address_expr.h"
#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"

namespace dravent {

namespace {

constexpr int kWindowStep = 65023;  // windows overlap by 512 bytes
constexpr size_t kMaxItem = 14;
constexpr size_t kMaxFieldText = 253;

int Refuse(int textId) {
  ShowMessage(textId, 62065, kMbIconExclamation);
  return -1;
}

bool MatchesAt(const uint8_t* window, const uint8_t* values, const uint8_t* mask, int n) {
  if (mask[0] && window[0] != values[0]) return false;
  for (int j = 1; j < n; ++j)
    if (mask[j] && window[j] != values[j]) return false;
  return true;
}

}  // namespace

int ParseDefinition(const std::string& text, std::vector<uint8_t>& values,
                    std::vector<uint8_t>& mask) {
  values.clear();
  mask.clear();
  bool quoted = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    if (quoted) {
      values.push_back(static_cast<uint8_t>(c));
      mask.push_back(255);
      ++i;
    } else if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    } else {
      size_t end = text.find(',', i);
      if (end == std::string::npos) end = text.size();
      const std::string item = text.substr(i, end - i);
      i = end;
      if (item.size() > kMaxItem) return Refuse(62129);
      if (item[0] == '?') {
        values.push_back(0);
        mask.push_back(0);
      } else {
        const int32_t value = ParseNumber(item);
        const int bytes = value > 0xFFFFFF ? 4 : value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
        for (int b = bytes - 1; b >= 0; --b) {
          values.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b)));
          mask.push_back(255);
        }
      }
    }
    if (values.size() > kMaxDefinitionBytes) return Refuse(62149);
  }
  if (quoted) return Refuse(62134);
  if (std::find(mask.begin(), mask.end(), 255) == mask.end()) return Refuse(62135);
  return static_cast<int>(values.size());
}

std::string FormatDefinition(CDraventDoc& doc, int offset, int count) {
  std::string text;
  if (offset < 0 || offset >= doc.GetSize() || count <= 0) return text;
  count = std::min({count, doc.GetSize() - offset, kMaxDefinitionBytes});
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  int got = 0;
  if (doc.ReadBytes(offset, bytes.data(), count, got) != 0) return text;
  const bool decimal = AppState().settings.cursorPosIndicator == 2;
  bool run = false;
  for (int i = 0; i < got; ++i) {
    const uint8_t b = bytes[static_cast<size_t>(i)];
    if (b >= 0x20 && b <= 0x7A && b != '"') {
      if (!run) text += '"';
      run = true;
      text += static_cast<char>(b);
      if (text.size() > 122) break;
    } else {
      char number[16];
      std::snprintf(number, sizeof number, decimal ? "%i," : "0x%02X,", b);
      const std::string closing = run ? "\"," : "";
      // Stop before a number that would not fit the 127 characters.
      if (text.size() + closing.size() + std::string(number).size() - 1 > kMaxDefinitionBytes)
        break;
      text += closing;
      run = false;
      text += number;
      if (text.size() > 120) {
        text.pop_back();
        break;
      }
    }
  }
  if (run) text += '"';
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

int SearchPattern(CDraventDoc& doc, int start, const uint8_t* values, const uint8_t* mask, int n,
                  int direction) {
  const int size = doc.GetSize();
  if (n <= 0) return -1;
  if (start >= size) {
    if (direction > 0) return -1;
    start = size;
  }
  if (start < 0) {
    if (direction < 0) return -1;
    start = 0;
  }
  std::vector<uint8_t> window(kIoChunk);
  if (direction > 0) {
    for (int base = start; size - base > 0; base += kWindowStep) {
      const int length = std::min(kIoChunk, size - base);
      int got = 0;
      if (doc.ReadBytes(base, window.data(), length, got) != 0 || got != length) return -2;
      for (int p = 0; p + n <= length; ++p)
        if (MatchesAt(window.data() + p, values, mask, n)) return base + p;
      if (size - base <= kIoChunk) break;
    }
    return -1;
  }
  if (n > size) return -1;
  int upper = std::max(0, std::min(start, size - n));
  for (;;) {
    const int base = std::max(0, upper - kWindowStep);
    const int length = std::min(kIoChunk, size - base);
    int got = 0;
    if (doc.ReadBytes(base, window.data(), length, got) != 0 || got != length) return -2;
    for (int p = upper; p >= base; --p)
      if (p - base + n <= length && MatchesAt(window.data() + (p - base), values, mask, n)) return p;
    if (base == 0) return -1;
    upper = base;
  }
}

void PatternSearch::Begin(int caretOffset) {
  DraventState& app = AppState();
  m_searchPosition = std::max(caretOffset, 0);
  m_optimize = app.findOptimize != 0;
  m_up = app.findDirection < 0;
  m_startFromTop = false;
  if (m_doc.HasSelection()) {
    m_findText = FormatDefinition(m_doc, m_doc.SelectionStart(),
                                  std::min(m_doc.SelectionLength(), kMaxDefinitionBytes));
    m_findEdited = true;
  } else {
    m_findText = app.findHistory.Newest();
  }
  m_doc.ClearSelection();
}

void PatternSearch::End() {
  AppState().findOptimize = m_optimize ? 1 : 0;
  AppState().findDirection = m_up ? -1 : 1;
}

void PatternSearch::AddFindHistory(const std::string& text) {
  if (!m_findEdited) return;
  m_findEdited = false;
  AppState().findHistory.Add(text);
}

void PatternSearch::AddReplaceHistory(const std::string& text) {
  if (!m_replaceEdited) return;
  m_replaceEdited = false;
  AppState().replaceHistory.Add(text);
}

int PatternSearch::FindNext() {
  const std::string text = m_findText.substr(0, kMaxFieldText);
  if (text.empty()) return kNotFound;
  std::vector<uint8_t> values, mask;
  int n = ParseDefinition(text, values, mask);
  if (n < 0) return kDefinitionRefused;
  int first = 0;
  if (m_optimize) {
    while (mask[static_cast<size_t>(first)] == 0) ++first;
    while (mask[static_cast<size_t>(n - 1)] == 0) --n;
    n -= first;
  }
  const int direction = m_up ? -1 : 1;
  if (m_startFromTop) {
    m_searchPosition = direction > 0 ? 0 : m_doc.GetSize();
    m_doc.ClearSelection();
    m_caretOffset = m_searchPosition;
    m_startFromTop = false;
  }
  int start;
  if (m_doc.HasSelection()) start = m_doc.SelectionStart() + direction;
  else start = direction > 0 ? m_searchPosition : m_searchPosition - 1;
  m_searchPosition = start;
  if (start < 0) return kNotFound;
  AddFindHistory(text);
  const int match = SearchPattern(m_doc, start, values.data() + first, mask.data() + first, n,
                                  direction);
  if (match < 0) return match;
  m_caretOffset = match;
  m_doc.m_selAnchor = match;
  m_doc.m_selEnd = std::min(match + n, m_doc.GetSize());
  return kFound;
}

int PatternSearch::ReplaceCurrent(int& replacements) {
  const int direction = m_up ? -1 : 1;
  if (m_doc.HasSelection()) {
    const std::string text = m_replaceText.substr(0, kMaxFieldText);
    std::vector<uint8_t> values, mask;
    if (!text.empty()) {
      if (ParseDefinition(text, values, mask) < 0) return kDefinitionRefused;
      if (std::find(mask.begin(), mask.end(), 0) != mask.end()) return kUndefinedReplacement;
    }
    AddReplaceHistory(text);
    const int lower = m_doc.SelectionStart();
    const int length = m_doc.SelectionLength();
    if (m_doc.DeleteBytes(lower, length, 1) != 0) return kReadError;
    m_doc.ClearSelection();
    int count = static_cast<int>(values.size());
    if (count > 0 && m_doc.WriteBytes(lower, values.data(), count, 1, 1, kOpCopy) != 0)
      return kReadError;
    ++replacements;
    m_caretOffset = direction > 0 ? lower + count : lower;
    m_searchPosition = m_caretOffset;
  }
  return FindNext();
}

int PatternSearch::ReplaceAll(int* replacementsOut) {
  m_doc.ClearSelection();
  const bool fromTop = m_startFromTop;
  int replacements = 0;
  int result;
  do {
    result = ReplaceCurrent(replacements);
  } while (result == kFound);
  if (replacementsOut) *replacementsOut = replacements;
  if (result == kNotFound) {
    const int textId = replacements == 0 ? 62141 : replacements == 1 ? 62142 : 62140;
    std::string text =
        FormatMessageText(LoadDraventString(textId), std::to_string(replacements)) +
        LoadDraventString(fromTop ? 62146 : 62147);
    ShowMessageText(textId, text, 62143, kMbIconInformation);
  } else if (result == kReadError) {
    ShowMessage(61450, 62067, kMbIconStop);
  } else if (result == kUndefinedReplacement) {
    ShowMessage(62139, 62065, kMbIconExclamation);
  }
  return result;
}

}  // namespace dravent
