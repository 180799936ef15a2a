#include "binary_editor/ui/clipboard_formats.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace dravent::ui {

namespace {

struct Candidate {
  int number;
  const char* target;
  bool text;
};

// The toolkit cannot list what the clipboard holds, so a fixed list is
// asked, each under the number of the format it stands for, others from
// 0xC000 on, as custom formats are numbered. Text forms first, UTF-8 before
// STRING: an owner gives STRING only in Latin-1 and spells other characters
// out as escapes.
constexpr Candidate kCandidates[] = {
    {13, "UTF8_STRING", true},
    {0xC004, "text/plain;charset=utf-8", true},
    {1, "STRING", true},
    {8, "image/bmp", false},
    {6, "image/tiff", false},
    {12, "audio/x-wav", false},
    {15, "text/uri-list", false},
    {0xC000, "text/html", false},
    {0xC001, "image/png", false},
    {0xC002, "image/jpeg", false},
    {0xC003, "application/octet-stream", false},
};

constexpr size_t kMaxBlocks = 32;

// One format's bytes; the clipboard must be open.
bool ReadOpen(const char* target, std::vector<uint8_t>& bytes) {
  const wxDataFormat format(target);
  if (!wxTheClipboard->IsSupported(format)) return false;
  wxCustomDataObject data(format);
  if (!wxTheClipboard->GetData(data)) return false;
  // The object owns its copy of the bytes; they are copied out while it lives.
  const auto* p = static_cast<const uint8_t*>(data.GetData());
  const size_t size = data.GetSize();
  if (p == nullptr && size > 0) return false;
  bytes.assign(p, p + size);
  return true;
}

// Reads the first candidate (text ones only when textOnly) that is offered.
bool ReadFirst(bool textOnly, std::vector<uint8_t>& bytes) {
  if (!wxTheClipboard->Open()) return false;
  bool found = false;
  for (const Candidate& c : kCandidates) {
    if (textOnly && !c.text) continue;
    if ((found = ReadOpen(c.target, bytes))) break;
  }
  wxTheClipboard->Close();
  return found;
}

}  // namespace

bool ReadClipboardBlocks(std::vector<ClipboardBlock>& blocks) {
  blocks.clear();
  if (!wxTheClipboard->Open()) return false;
  for (const Candidate& c : kCandidates) {
    if (blocks.size() >= kMaxBlocks) break;
    ClipboardBlock block{c.number, {}};
    if (ReadOpen(c.target, block.bytes)) blocks.push_back(std::move(block));
  }
  wxTheClipboard->Close();
  return true;
}

bool ReadClipboardText(std::vector<uint8_t>& bytes) { return ReadFirst(true, bytes); }

bool ReadFirstClipboardBlock(std::vector<uint8_t>& bytes) { return ReadFirst(false, bytes); }

}  // namespace dravent::ui
