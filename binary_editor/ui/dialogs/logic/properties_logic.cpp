// Document Properties and Select folder.
#include "binary_editor/ui/dialogs/logic/properties_logic.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

namespace dravent::dialogs {

namespace {

// Makes the display texts for a document's properties and does the folder walk behind Select
// folder. DocumentProperties gathers its texts from the document in one pass. For the walk,
// FolderDrives gives the starting points, FolderEntries lists a folder, EnterFolder moves to
// another and ChosenPath forms the result; the current folder is passed in each time, so no state
// is kept here. FitPath shortens paths for display, also for ShortenPath. In this helper a count
// of 0 or 1 takes text 62088.
std::string Bytes(int count, const char* hexFormat) {
  return FormatMessageText(DialogString(count >= 2 ? 62084 : 62088),
                           FormatByIndicator(count, hexFormat));
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string ShortenPath(const std::string& path, size_t limit, size_t tail) {
  // The test accepts every width, so only the character counts matter.
  return FitPath(path, limit, tail, [](const std::string&) { return true; });
}

std::string LastModifiedText(time_t when) {
  struct tm t {};
  // localtime_r returns null when the time cannot be expressed as a calendar date.
  if (!localtime_r(&when, &t)) return DialogString(62090);
  return Format("%02i:%02i:%02i   (%i %s, %04i)", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                kMonths[std::clamp(t.tm_mon, 0, 11)], t.tm_year + 1900);
}

PropertiesTexts DocumentProperties(CDraventDoc& doc) {
  PropertiesTexts p;
  const std::string& path = doc.GetPathName();
  const struct stat& info = doc.GetFileInformation();
  // A time of 0 alone still counts as a date; only together with inode 0 is it taken as no
  // information.
  if (path.empty()) p.modified = DialogString(62089);
  else if (info.st_mtime == 0 && info.st_ino == 0) p.modified = DialogString(62090);
  else p.modified = LastModifiedText(info.st_mtime);
  if (doc.HasSelection()) {
    p.hasSelection = true;
    const int lower = doc.SelectionStart(), length = doc.SelectionLength();
    p.selectionBegin = FormatByIndicator(lower, "0x%08X");
    // The end shown is the offset after the last selected byte: start 16 and length 4 give 20.
    p.selectionEnd = FormatByIndicator(lower + length, "0x%08X");
    p.selectionLength = Bytes(length, "0x%04X");
  }
  p.file = path.empty() ? DialogString(62089) : ShortenPath(path, 30, 24);
  p.size = Bytes(doc.GetSize(), "0x%02X");
  int used = 0;
  for (const auto& entry : doc.m_bookmarks) used += entry.Used() ? 1 : 0;
  p.bookmarks = Format("%i", used);
  const int undo = doc.GetUndoCount();
  p.undo = undo == 0 ? DialogString(62086)
                     : FormatMessageText(DialogString(undo == 1 ? 62087 : 62085), Format("%i", undo));
  p.readOnly = doc.IsReadOnly() != 0;
  return p;
}

std::vector<FolderDrive> FolderDrives(const std::string& mountsTable) {
  auto label = [](int id, const std::string& root) {
    std::string text = DialogString(id);  // "Local  [c:]": the c: names the drive
    // The first 8 characters reach through the bracket, as in "Local  [", so both label texts must
    // keep it at that position.
    return text.substr(0, 8) + root + "]";
  };
  std::vector<FolderDrive> drives{{label(62168, "/"), "/"}};
  std::istringstream lines(mountsTable);
  std::string device, point, type;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    // A line such as "srv:/a /mnt/a nfs rw 0 0" gives the root "/mnt/a"; lines with fewer than
    // three fields are skipped.
    if (!(fields >> device >> point >> type)) continue;
    if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs" ||
        type == "fuse.sshfs" || type == "9p")
      drives.push_back({label(62169, point), point});
  }
  return drives;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      // stat follows symbolic links, so a link to a folder is listed too; entries it fails on are
      // left out.
      if (stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  // Inserted after sorting, since names like "!a" would sort before it. A folder that cannot be
  // opened still offers the way up, and the limit of 255 includes this entry.
  if (folder != "/") names.insert(names.begin(), "..");
  if (names.size() > 255) names.resize(255);
  return names;
}

std::string EnterFolder(const std::string& folder, const std::string& entry) {
  if (entry.empty() || entry == ".") return folder;
  if (entry == "..") {
    const size_t slash = folder.find_last_of('/');
    // "/mnt/x" gives "/mnt"; "/mnt" and "/" both give "/".
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
  }
  return folder == "/" ? "/" + entry : folder + "/" + entry;
}

std::string ChosenPath(const std::string& folder, const std::string& entry) {
  // Here ".." means the folder itself, whereas EnterFolder would go up.
  std::string path = entry.empty() || entry == ".." ? folder : EnterFolder(folder, entry);
  return path.substr(0, kMaxChosenPath);
}

std::string FitPath(const std::string& path, size_t limit, size_t tail,
                    const std::function<bool(const std::string&)>& fits) {
  std::vector<size_t> starts;  // where each character begins
  // Bytes of the form 10xxxxxx continue a character. The first byte is counted whatever it is, so
  // a non-empty path has starts[0] = 0.
  for (size_t i = 0; i < path.size(); ++i)
    if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80 || starts.empty()) starts.push_back(i);
  const size_t n = starts.size();
  if (n <= limit && fits(path)) return path;
  // Three characters, the dots and one more make 7, so shorter paths gain nothing, and n - 7 below
  // is at least 1.
  if (n < 8) return path;  // nothing to gain
  // Over the limit the usual form first; within it, one shorter than the path.
  const std::string head = path.substr(0, starts[3]) + "...";
  // 40 characters with limit 30 and tail 24 give 3 + 3 + 24 = 30. A path of 20 that is too wide
  // starts at t = 13, which makes 19. The n - 4 bound drops at least one character. tail must be
  // at least 1, as starts has no entry n.
  for (size_t t = n > limit ? std::min(tail, n - 4) : n - 7;; --t) {
    std::string text = head + path.substr(starts[n - t]);
    if (t <= 1 || fits(text)) return text;
  }
}

}  // namespace dravent::dialogs
