// Application-wide state of dravent that the document code reads: the
// settings, the Read-only choice of the last open dialog, the Find/Replace
// memory, and the one message routine. Everything sits in one DraventState
// instance so a test can reset it in one call. The front end installs the
// message and beep handlers; without them messages go to stderr.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace dravent {

class CDraventDoc;

// Message-box flags, the values the platform's message boxes use.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbYesNoCancel = 0x03;
constexpr unsigned kMbYesNo = 0x04;
constexpr unsigned kMbIconStop = 0x10;
constexpr unsigned kMbIconExclamation = 0x30;
constexpr unsigned kMbIconInformation = 0x40;
constexpr unsigned kMbDefButton3 = 0x200;  // the third button (Cancel) is the default
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Undo capacity limits of the "UndoBufferSize" setting.
constexpr int kUndoBufferMin = 1024;
constexpr int kUndoBufferMax = 0xFFFFF;

// Size of the chunks every copy, move and search window goes through.
constexpr int kIoChunk = 0xFFFF;

struct DraventSettings {
  int undoBufferSize = 4096;         // "UndoBufferSize"
  int undoNotification = 0;          // "UndoNotification"
  int cursorPosIndicator = 0;        // "CursorPosIndicator": 0 line/col, 1 hex, 2 decimal
  int bookmarkFile = 0;              // "BookmarkFile"
  std::string bookmarkFolder = "./"; // "BookmarkFilePlacement", always ends in '/'
  std::string temporaryFolder = "./";// folder of the working files, always ends in '/'
  int mruLen = 4;                    // "MRULen"
  int toolbars = 12;                 // "Toolbars": 1 View, 2 Tools, 4 General, 8 status bar
  int defaultMode = 0x80080;         // "DefaultMode": view mode word of new views
  int enablePasteText = 0;           // "EnablePasteText"
  int dataTip = 74;                  // "DataTip": DataTip field bits
  int showClipboardWizard = 1;       // "ShowClipboardWizard"
};

// One message as shown: ids, flags and the finished texts.
struct DraventMessage {
  int textId = 0;
  int captionId = 0;  // 0: the application title
  unsigned flags = 0;
  std::string text;
  std::string caption;
};

using MessageHandler = std::function<int(const DraventMessage&)>;
using BeepHandler = std::function<void()>;

// Find/Replace history: 64 texts of at most 127 characters, filled from the
// first slot; the newest is the last filled one.
class SearchHistory {
 public:
  static constexpr int kSlots = 64;
  static constexpr size_t kMaxText = 127;
  void Add(const std::string& text);
  const std::string& Newest() const;
  const std::array<std::string, kSlots>& Slots() const { return slots_; }
  int Count() const;

 private:
  std::array<std::string, kSlots> slots_;
};

struct DraventState {
  DraventSettings settings;
  int readOnlyChoice = 0;  // Read-only box of the last open dialog
  int insertMode = 1;      // 1 insert, 0 overwrite; one flag for all views
  SearchHistory findHistory;
  SearchHistory replaceHistory;
  int findOptimize = 0;    // remembered Optimize box
  int findDirection = 1;   // 1 down, -1 up
  MessageHandler messageHandler;
  BeepHandler beepHandler;
};

DraventState& AppState();
void ResetAppState();

// Every document that exists registers itself, so that opening a file that
// is already open finds its document.
void RegisterDocument(CDraventDoc* doc);
void UnregisterDocument(CDraventDoc* doc);
// The open document of the file at path (by its name, or as the same file
// under another name: a link, a hard link, another spelling); null if none.
CDraventDoc* FindOpenDocument(const std::string& path);
// Whether two paths lead to one file: the same device and inode, or, where
// no file is there, the same name in the same folder. Never by their text.
bool SameFile(const std::string& a, const std::string& b);

// Clamp a stored "UndoBufferSize" to 1024..0xFFFFF.
int ClampUndoBufferSize(int value);
// Append '/' to a folder text that lacks one ("" becomes "./").
std::string WithTrailingSlash(const std::string& folder);
// "TEMP", else "TMPDIR", else the current folder.
std::string DefaultTemporaryFolder();

// String-table text of an id ("" for an unknown id).
const char* LoadDraventString(int id);
// Replace %1, %2 ... in a text by the arguments.
std::string FormatMessageText(const std::string& text, const std::string& arg1 = {},
                              const std::string& arg2 = {});

// The text with every byte that is not part of valid UTF-8 (a file name in
// another encoding) shown as U+FFFD, so that a window can show the rest.
std::string DisplayText(const std::string& bytes);

// Show string textId with caption captionId (0 = application title); "%1" and
// "%2" in the text take the arguments. Returns the box's answer.
int ShowMessage(int textId, int captionId, unsigned flags, const std::string& arg1 = {},
                const std::string& arg2 = {});
// Show an already built text.
int ShowMessageText(int textId, const std::string& text, int captionId, unsigned flags);
void MessageBeep();

}  // namespace dravent
