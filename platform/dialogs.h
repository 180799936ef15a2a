// Native file dialogs and message boxes. A filter list is written as groups
// separated by ";", each a description, a colon and comma-separated
// extensions without dots: "(*.BIN) ROM Image Files:bin;(*.*) All files:*.*".
// "*" and "*.*" match every file; extensions match in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FileFilter {
  std::string description;
  std::vector<std::string> extensions;  // lower case, no dot; "*" for all files
};

// Groups without a colon or with no extension are skipped.
std::vector<FileFilter> ParseFilters(std::string_view spec);
// True when the file name's extension is one of the filter's (any case).
bool FilterMatches(const FileFilter& filter, std::string_view path);

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or "" when cancelled.
  virtual std::string OpenFile(const std::string& title, const std::string& filters,
                               const std::string& initial_path = "") = 0;
  virtual std::string SaveFile(const std::string& title, const std::string& filters,
                               const std::string& initial_path = "") = 0;
  // A message box with an OK button.
  virtual void Message(const std::string& text, const std::string& caption) = 0;
};

// The dialogs of the backends in use (see backends.h).
Dialogs& dialogs();

}  // namespace platform
