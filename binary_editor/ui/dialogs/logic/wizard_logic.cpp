// Source Text and Clipboard wizards.
#include "binary_editor/ui/dialogs/logic/wizard_logic.h"

#include <algorithm>
#include <cstdlib>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

// Supports two wizards. For source text, SourceTextCanOpen checks the selection, ReadSelection
// copies its bytes and GenerateSourceText formats them by the settings held here, which callers
// change through the reference. The clipboard functions build texts from format numbers and sizes,
// and ask the closing questions.
SourceTextSettings& SourceTextMemory() {
  static SourceTextSettings settings;
  return settings;
}

bool SourceTextCanOpen(const CDraventDoc& doc) {
  if (!doc.HasSelection()) {
    MessageBeep();
    return false;
  }
  if (doc.SelectionLength() > kSourceTextMaxBytes) {
    ShowDialogMessage(62170, 0, kMbIconExclamation);
    return false;
  }
  return true;
}

bool ReadSelection(CDraventDoc& doc, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!doc.HasSelection()) return false;
  bytes.resize(static_cast<size_t>(doc.SelectionLength()));
  int got = 0;
  // A short read also counts as failure; bytes keeps its full length then, so use it only after
  // true.
  if (doc.ReadBytes(doc.SelectionStart(), bytes.data(), static_cast<int>(bytes.size()), got) != 0 ||
      got != static_cast<int>(bytes.size()))
    return false;
  return true;
}

std::string GenerateSourceText(const std::vector<uint8_t>& bytes, bool hex,
                               const SourceTextSettings& s) {
  const std::string prefix = s.prefix.substr(0, 29), postfix = s.postfix.substr(0, 29);
  const std::string separator = s.separator.substr(0, 29);
  // Text without a number gives 1 per row, and "500" gives 128.
  const int perRow = std::clamp<long>(std::strtol(s.bytesPerRow.substr(0, 29).c_str(), nullptr, 10), 1, 128);
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Tested before each byte, so the text can pass the limit by one item and its row break.
    if (text.size() > kSourceTextLimit) break;
    const unsigned b = bytes[i];
    // With the default settings byte 10 becomes "0x0a,", or "0xa," without align. The decimal form
    // leaves out prefix and postfix and pads to three places: " 10,".
    if (hex) text += Format(s.align ? "%s%02x%s%s" : "%s%x%s%s", prefix.c_str(), b, postfix.c_str(), separator.c_str());
    else text += Format(s.align ? "%3u%s" : "%u%s", b, separator.c_str());
    // No break follows the last byte: 16 bytes at 16 per row have none, 17 have one. The separator
    // does follow it.
    if ((i + 1) % static_cast<size_t>(perRow) == 0 && i + 1 < bytes.size()) text += "\r\n";
  }
  return text;
}

std::string ClipboardFormatName(int format) {
  // The string ids run parallel to the format numbers: 1 to 17 map to 62010 to 62026, and 128 to
  // 131 map to 62027 to 62030.
  if (format >= 1 && format <= 17) return DialogString(62009 + format);
  if (format >= 128 && format <= 131) return DialogString(62027 + format - 128);
  if (format == 142) return DialogString(62031);
  return DialogString(62032);
}

std::string ClipboardLengthText(long long size) {
  // Sizes 0 and 1 get a blank in place of the "s", as in "0x1  (1 byte )".
  return Format("0x%llX  (%lli byte%c)", static_cast<unsigned long long>(size), size, size < 2 ? ' ' : 's');
}

std::string ClipboardFormatInfo(const std::string& name, const std::string& length,
                                const std::string& owner) {
  return FormatMessageText(DialogString(62033), name, length) +
         FormatMessageText(DialogString(62034), owner);
}

std::string ClipboardListEntry(int format) {
  return ClipboardFormatName(format).substr(0, 49) + Format("  [0x%04X]", static_cast<unsigned>(format));
}

bool ClipboardWizardConfirm(bool doNotShowAgain, bool entireDocument) {
  constexpr unsigned kMbIconQuestion = 0x20;
  // The first answer takes effect at once, even when the second question is then refused and the
  // dialog stays open.
  if (doNotShowAgain && ShowDialogMessage(62035, 62064, kMbYesNo | kMbIconQuestion) == kIdYes)
    AppState().settings.showClipboardWizard = 0;
  if (entireDocument && ShowDialogMessage(62075, 62063, kMbYesNo | kMbIconExclamation) != kIdYes)
    return false;
  return true;
}

}  // namespace dravent::dialogs
