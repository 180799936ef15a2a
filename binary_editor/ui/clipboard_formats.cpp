#include "binary_editor/ui/clipboard_formats.h"

#include <algorithm>
#include <vector>

#include <gtk/gtk.h>

namespace dravent::ui {

namespace {

struct Candidate {
  int number;
  const char* target;
  bool text;
};

// A fixed list is asked, each under the number of the format it stands for,
// others from 0xC000 on, as custom formats are numbered. Text forms first,
// UTF-8 before STRING: an owner gives STRING only in Latin-1 and spells
// other characters out as escapes. Programs that offer only the older text
// targets (text/plain, TEXT, COMPOUND_TEXT) are read too.
constexpr Candidate kCandidates[] = {
    {13, "UTF8_STRING", true},
    {0xC004, "text/plain;charset=utf-8", true},
    {1, "STRING", true},
    {0xC005, "text/plain", true},
    {0xC006, "TEXT", true},
    {0xC007, "COMPOUND_TEXT", true},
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

// GTK waits for the clipboard's owner in a loop of its own, which would hand
// a key typed right after Ctrl+V to the view before the paste is done. The
// user's input that comes meanwhile is held and given back, in order, after.
class HeldInput {
 public:
  HeldInput() { gdk_event_handler_set(&Hold, this, nullptr); }
  ~HeldInput() {
    gdk_event_handler_set(&Dispatch, nullptr, nullptr);
    for (GdkEvent* event : held_) {
      gdk_event_put(event);
      gdk_event_free(event);
    }
  }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

 private:
  static void Dispatch(GdkEvent* event, gpointer) { gtk_main_do_event(event); }
  static void Hold(GdkEvent* event, gpointer self) {
    switch (event->type) {
      case GDK_KEY_PRESS: case GDK_KEY_RELEASE:
      case GDK_BUTTON_PRESS: case GDK_2BUTTON_PRESS: case GDK_3BUTTON_PRESS: case GDK_BUTTON_RELEASE:
      case GDK_SCROLL:
        static_cast<HeldInput*>(self)->held_.push_back(gdk_event_copy(event));
        return;
      default:
        Dispatch(event, nullptr);
    }
  }
  std::vector<GdkEvent*> held_;
};

// What the clipboard's owner offers. GTK asks the owner directly (no
// toolkit check that could stop the program on an odd answer).
class Offer {
 public:
  Offer() {
    clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GdkAtom* targets = nullptr;
    gint count = 0;
    if (gtk_clipboard_wait_for_targets(clipboard_, &targets, &count) && targets) {
      targets_.assign(targets, targets + count);
      g_free(targets);
    }
  }

  bool Has(const char* target) const {
    const GdkAtom atom = gdk_atom_intern(target, FALSE);
    return std::find(targets_.begin(), targets_.end(), atom) != targets_.end();
  }

  // The target's bytes; false when none came (an empty or failed transfer).
  bool Read(const char* target, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard_, gdk_atom_intern(target, FALSE));
    if (data == nullptr) return false;
    const gint length = gtk_selection_data_get_length(data);
    const guchar* p = gtk_selection_data_get_data(data);
    if (length > 0 && p != nullptr) bytes.assign(p, p + length);
    gtk_selection_data_free(data);
    return !bytes.empty();
  }

 private:
  GtkClipboard* clipboard_ = nullptr;
  std::vector<GdkAtom> targets_;
};

ClipboardRead ReadFirst(bool textOnly, std::vector<uint8_t>& bytes) {
  const HeldInput held;
  const Offer offer;
  for (const Candidate& c : kCandidates) {
    if (textOnly && !c.text) continue;
    if (!offer.Has(c.target)) continue;
    return offer.Read(c.target, bytes) ? ClipboardRead::kRead : ClipboardRead::kUnreadable;
  }
  return ClipboardRead::kNone;
}

}  // namespace

bool ReadClipboardBlocks(std::vector<ClipboardBlock>& blocks) {
  blocks.clear();
  const HeldInput held;
  const Offer offer;
  for (const Candidate& c : kCandidates) {
    if (blocks.size() >= kMaxBlocks) break;
    if (!offer.Has(c.target)) continue;
    ClipboardBlock block{c.number, {}};
    block.readable = offer.Read(c.target, block.bytes);
    blocks.push_back(std::move(block));
  }
  return true;
}

ClipboardRead ReadClipboardText(std::vector<uint8_t>& bytes) { return ReadFirst(true, bytes); }

ClipboardRead ReadFirstClipboardBlock(std::vector<uint8_t>& bytes) { return ReadFirst(false, bytes); }

}  // namespace dravent::ui
