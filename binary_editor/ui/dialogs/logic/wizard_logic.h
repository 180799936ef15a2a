// Source Text Wizard: the settings it keeps for the program's run and the
// text it makes of the selected bytes. Clipboard Content Wizard: the texts
// of its format list and information panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravent {
class CDraventDoc;
}

namespace dravent::dialogs {

constexpr int kSourceTextMaxBytes = 4364;
constexpr size_t kSourceTextLimit = 65335;

struct SourceTextSettings {
  std::string prefix = "0x";
  std::string postfix;
  std::string separator = ",";
  std::string bytesPerRow = "16";  // as typed; generation limits it to 1..128
  bool align = true;
};
// Kept from one opening to the next while the program runs.
SourceTextSettings& SourceTextMemory();

// Opening: false when the wizard closes at once (no selection: a beep; too
// many bytes: message 62170).
bool SourceTextCanOpen(const CDraventDoc& doc);
// Reads the selected bytes; false on a read error.
bool ReadSelection(CDraventDoc& doc, std::vector<uint8_t>& bytes);
std::string GenerateSourceText(const std::vector<uint8_t>& bytes, bool hex,
                               const SourceTextSettings& settings);

// Clipboard Content Wizard.
std::string ClipboardFormatName(int format);        // by the system's format number
std::string ClipboardLengthText(long long size);    // "0x%X  (%i byte%c)"
std::string ClipboardFormatInfo(const std::string& name, const std::string& length,
                                const std::string& owner);
// The list entry of a format: its name (at most 49 characters) and "  [0x%04X]".
std::string ClipboardListEntry(int format);
// OK: asks about turning the wizard off (Yes stores it) and about pasting
// over the whole document; false when the dialog stays open.
bool ClipboardWizardConfirm(bool doNotShowAgain, bool entireDocument);

}  // namespace dravent::dialogs
