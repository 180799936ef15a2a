/*
 * Registers the editor and its document type with the desktop for the current user. DesktopPlaces
 * finds the folders and the program's path; RegisterDocumentType takes these, looks for another
 * type that claims *.bin, writes a desktop entry and a MIME package, and calls the given refresh
 * when the type database needs it. Both files carry a mark, and a file without it is left alone.
 * Errors and notes gather in the result, which RegistrationReport turns into text for the user.
 */
#include "binary_editor/ui/registration.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/atomic_file.h"

extern char** environ;

namespace dravent::ui {

namespace {

// Marks the files dravent writes, so that it never rewrites one it did not make.
constexpr char kDesktopMark[] = "X-Dravent-Registration=true";
// Put looks for this exact text in the file on disk. If it is changed, packages written with the
// old text count as foreign and are no longer updated.
constexpr char kPackageMark[] = "<!-- Written by Dravent at every start. -->";
constexpr size_t kMaxRead = 16u << 20;  // the largest database file read

// An unset variable and an empty one look the same to the callers.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Reads a whole file of at most kMaxRead bytes; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got > 0) out.append(buffer, got);
    // Checked after each block is added, so out can pass the limit by up to one buffer before the
    // read is given up. On failure it may hold part of the file, and callers must go by the return
    // value.
    if (out.size() > kMaxRead) {
      ok = false;
      break;
    }
    // A short block means either the end of the file or an error, and ferror tells them apart. A
    // folder opened by mistake ends here as a failure.
    if (got < sizeof buffer) {
      ok = std::ferror(file) == 0;
      break;
    }
  }
  std::fclose(file);
  return ok;
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters stay as they
// are.
std::string Lower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// The type other than ours that a MIME database folder gives *.bin ("" none):
// its globs2 ("weight:type:pattern[:flags]") and the older globs ("type:pattern").
std::string GlobHolderIn(const std::string& mimeFolder) {
  std::string text;
  // The older file is searched too when globs2 can be read but names no holder.
  for (const bool weighted : {true, false}) {
    if (!ReadFile(mimeFolder + (weighted ? "/globs2" : "/globs"), text)) continue;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line.empty() || line[0] == '#') continue;
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      size_t typeStart = 0;
      // The weighted form has the weight before the first colon. In
      // "50:application/octet-stream:*.bin:cs" the type starts at 3 and ends at the colon at 27;
      // the rest splits into the pattern "*.bin" and the flags "cs".
      if (weighted) {
        typeStart = colon + 1;
        colon = line.find(':', typeStart);
        if (colon == std::string::npos) continue;
      }
      const std::string type = line.substr(typeStart, colon - typeStart);
      std::string pattern = line.substr(colon + 1), flags;
      if (weighted && pattern.find(':') != std::string::npos) {
        flags = pattern.substr(pattern.find(':') + 1);
        pattern.erase(pattern.find(':'));
      }
      // Patterns match in any case unless marked case-sensitive ("cs").
      const bool caseSensitive = (',' + flags + ',').find(",cs,") != std::string::npos;
      // "*.BIN" counts as a claim without the flag but not with "cs"; "*.bin" counts either way.
      const bool holds = pattern == "*.bin" || (!caseSensitive && Lower(pattern) == "*.bin");
      // Our own type is passed over, or the glob registered at an earlier start would look like
      // another program's claim.
      if (holds && type != kDocumentType && !type.empty()) return type;
    }
  }
  return "";
}

// Takes each character's length from its lead byte, then wants every following byte to have the
// form 10xxxxxx. A lead byte of 0xE2, for example, needs two more. A stray continuation byte gets
// length 0 and fails, as does a sequence cut off by the end of the text.
bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The program as one argument of a desktop entry's Exec key: quoted, with
// the quoting's escapes, then the key's own ("\\" and "%%").
std::string ExecArgument(const std::string& program) {
  // The two passes cannot be swapped: the second must double the backslashes that the first adds.
  // A path /opt/a$b becomes "/opt/a\$b" with its quotes, and then "/opt/a\\$b" in the file.
  std::string quoted = "\"";
  for (const char ch : program) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  quoted += '"';
  std::string out;
  for (const char ch : quoted) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '%': out += "%%"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += ch; break;
    }
  }
  return out;
}

// The text depends on the program path alone, so an unchanged path gives identical content and Put
// writes nothing. The %f stands outside the quoted program, where the desktop replaces it with one
// file's path.
std::string DesktopEntry(const std::string& program) {
  return std::string("[Desktop Entry]\nType=Application\nName=Dravent\nGenericName=Binary File Editor\n"
                     "Comment=Views and edits raw binary files\nExec=") +
         ExecArgument(program) + " %f\nTerminal=false\nMimeType=" + kDocumentType +
         ";\nCategories=Development;Utility;\n" + kDesktopMark + "\n";
}

// The type, with *.bin when it may take it; below the usual weight, so a type
// that claims *.bin later wins even before the next start gives it up.
std::string Package(bool withGlob) {
  // Without the glob the type is still declared, just with no file pattern. When the holder of
  // *.bin changes, this text changes with it, which is what makes Put rewrite the file.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + kPackageMark +
         "\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + kDocumentType + "\">\n"
         "    <comment>Hex Document</comment>\n" +
         (withGlob ? "    <glob pattern=\"*.bin\" weight=\"10\"/>\n" : "") +
         "  </mime-type>\n</mime-info>\n";
}

void AddError(RegistrationResult& result, const std::string& what) {
  result.ok = false;
  if (!result.error.empty()) result.error += "\n";
  result.error += what;
}

// Unlike AddError this leaves ok alone: a note tells the user something without making the
// registration a failure.
void AddNote(RegistrationResult& result, const std::string& what) {
  if (!result.note.empty()) result.note += "\n";
  result.note += what;
}

// Puts `content` at `path` unless it is there already; true when written.
bool Put(const std::string& path, const std::string& content, const char* mark, RegistrationResult& result) {
  // False covers three cases: the content is already there, the file is foreign, or something
  // failed; only the last clears ok. lstat sees a symbolic link itself, so a dangling link counts
  // as present and ends as a read error instead of being replaced.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    std::string old;
    if (!ReadFile(path, old)) {
      AddError(result, "Cannot read " + path + ".");
      return false;
    }
    // Equal content is left untouched, so a start with nothing new writes no file.
    if (old == content) return false;
    if (old.find(mark) == std::string::npos) {
      AddNote(result, path + " was not written by Dravent and is left as it is.");
      return false;
    }
  } else if (errno != ENOENT) {
    AddError(result, "Cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
  std::string error;
  // A folder that could not be made is tested first, so no write is tried in it, and the message
  // then comes from the folder's error.
  if (made || !suite::WriteFileAtomically(path, content, &error)) {
    AddError(result, "Cannot write " + path + ": " + (made ? made.message() : error));
    return false;
  }
  // Shared by both files: it is set once either of them has been written.
  result.wrote = true;
  return true;
}

// Compares whole lines, so a longer type name that begins with ours does not match. An unreadable
// list counts as unknown, which leads the caller to refresh.
bool TypeKnown(const std::string& mimeFolder) {
  std::string types;
  if (!ReadFile(mimeFolder + "/types", types)) return false;
  size_t start = 0;
  while (start < types.size()) {
    size_t end = types.find('\n', start);
    if (end == std::string::npos) end = types.size();
    if (types.compare(start, end - start, kDocumentType) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

RegistrationPlaces DesktopPlaces() {
  RegistrationPlaces places;
  // Relative folders in these variables are to be ignored.
  places.dataHome = Getenv("XDG_DATA_HOME");
  if (places.dataHome.empty() || places.dataHome[0] != '/') {
    // The account's home folder from the user database stands in when HOME is unset or empty.
    std::string home = Getenv("HOME");
    if (home.empty())
      if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) home = user->pw_dir;
    places.dataHome = home + "/.local/share";
  }
  const std::string dirs = Getenv("XDG_DATA_DIRS");
  size_t start = 0;
  // Empty and relative entries are dropped: "/a::b:/c" gives /a and /c. If nothing is left, the
  // standard pair below is used.
  while (start <= dirs.size() && !dirs.empty()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') places.dataDirs.push_back(dir);
    start = end + 1;
  }
  if (places.dataDirs.empty()) places.dataDirs = {"/usr/local/share", "/usr/share"};
  char program[4096];
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // the path stays empty, and RegisterDocumentType reports that.
  const ssize_t got = readlink("/proc/self/exe", program, sizeof program - 1);
  if (got > 0) places.program.assign(program, static_cast<size_t>(got));
  return places;
}

bool RunUpdateMimeDatabase(const std::string& mimeFolder, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool reads nothing from and prints nothing to the program's own terminal; only its exit
  // status is used.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // argv needs writable character arrays, so the name and folder are copied into local strings
  // that outlive the spawn call.
  std::string tool = "update-mime-database", folder = mimeFolder;
  char* argv[] = {tool.data(), folder.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value here; errno is not what to look at.
  const int failed = posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    error = failed == ENOENT ? "update-mime-database is not installed" : std::string("update-mime-database: ") + std::strerror(failed);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait, which is then simply repeated. Waiting also clears the ended
  // child from the process table.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("update-mime-database: ") + std::strerror(errno);
      return false;
    }
  }
  // A tool ended by a signal has no exit status and counts as failed.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "update-mime-database failed";
  return false;
}

RegistrationResult RegisterDocumentType(const RegistrationPlaces& places, const MimeRefresh& refresh) {
  RegistrationResult result;
  if (places.dataHome.empty()) {
    AddError(result, "No data folder to register the document type in.");
    return result;
  }
  const std::string mime = places.dataHome + "/mime";
  result.desktopEntry = places.dataHome + "/applications/dravent.desktop";
  result.package = mime + "/packages/dravent-document.xml";

  // Who holds *.bin: the user's database first, then the shared ones.
  result.holder = GlobHolderIn(mime);
  // Stops at the first folder that names a holder, so earlier folders in the list take precedence.
  for (size_t i = 0; i < places.dataDirs.size() && result.holder.empty(); ++i)
    result.holder = GlobHolderIn(places.dataDirs[i] + "/mime");
  result.holdsGlob = result.holder.empty();

  // A desktop entry has to be UTF-8 text. A path that does not fit costs only the entry; the type
  // package is still written below.
  if (places.program.empty() || !ValidUtf8(places.program))
    AddError(result, "The program's own path cannot go into a desktop entry.");
  else
    Put(result.desktopEntry, DesktopEntry(places.program), kDesktopMark, result);

  // Needs holdsGlob settled above, since that decides whether the package claims *.bin.
  const bool packaged = Put(result.package, Package(result.holdsGlob), kPackageMark, result);
  std::string current;
  // Put's false does not say why nothing was written, so the file is read back: the refresh goes
  // ahead only if a package with our mark is really there.
  const bool ours = ReadFile(result.package, current) && current.find(kPackageMark) != std::string::npos;
  // An unchanged package is refreshed too while the database does not list the type, for instance
  // after an earlier refresh failed. The last test allows a caller to pass no refresh at all.
  if (ours && (packaged || !TypeKnown(mime)) && refresh) {
    std::string error;
    if (!refresh(mime, error)) AddNote(result, "The desktop's list of types is not refreshed: " + error + ".");
  }
  return result;
}

std::string RegistrationReport(const RegistrationResult& result) {
  std::string text;
  // Errors come first: after one, the text does not say who holds .bin files, though the paths and
  // notes still follow.
  if (!result.ok) {
    text = "The document type could not be registered:\n" + result.error;
  } else if (result.holdsGlob) {
    text = "Dravent opens .bin files: no other program's type claims them.";
  } else {
    text = "The type " + result.holder + " holds .bin files already, so Dravent leaves them to it "
           "and registers only its own document type.";
  }
  text += "\n\nDesktop entry: " + result.desktopEntry + "\nDocument type: " + kDocumentType +
          " (Hex Document)\nType file: " + result.package;
  if (!result.note.empty()) text += "\n\n" + result.note;
  return text;
}

}  // namespace dravent::ui
