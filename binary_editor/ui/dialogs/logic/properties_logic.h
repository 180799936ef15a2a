// Document Properties and Select folder: the texts the dialogs show for a
// document, and the folder walk (listing, chosen path, its display).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace dravent {
class CDraventDoc;
}

namespace dravent::dialogs {

struct PropertiesTexts {
  std::string file, modified, size, undo, bookmarks;
  bool hasSelection = false;
  std::string selectionBegin, selectionEnd, selectionLength;
  bool readOnly = false;
};
PropertiesTexts DocumentProperties(CDraventDoc& doc);
// "%02i:%02i:%02i   (%i %s, %04i)" of a time in local time.
std::string LastModifiedText(time_t when);
// A text longer than limit characters as its first three, "..." and its last
// tail ones; UTF-8 sequences are never split.
std::string ShortenPath(const std::string& path, size_t limit, size_t tail);

// Select folder.
constexpr size_t kMaxChosenPath = 290;
struct FolderDrive {
  std::string label;  // "Local  [/]" or "Remote [/mnt/x]"
  std::string root;
};
// The root file system and the network mounts listed in a mounts table.
std::vector<FolderDrive> FolderDrives(const std::string& mountsTable);
// Sub-folders of a folder, sorted, ".." first below the root; at most 255.
std::vector<std::string> FolderEntries(const std::string& folder);
// The folder reached by a double click on an entry.
std::string EnterFolder(const std::string& folder, const std::string& entry);
// The chosen path: the folder and the selected entry (none or ".." adds nothing).
std::string ChosenPath(const std::string& folder, const std::string& entry);
// The path display: the path unchanged up to limit characters, else its
// first three, "..." and its last tail ones; while that is wider than the
// display (fits says no), fewer of the last ones, down to one. Characters
// are UTF-8 sequences and are never split.
std::string FitPath(const std::string& path, size_t limit, size_t tail,
                    const std::function<bool(const std::string&)>& fits);

}  // namespace dravent::dialogs
