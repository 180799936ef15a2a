// Test helpers for pelto: temporary folders, whole-file reads and writes,
// runs of pelto in-process (RunPelto) or as the built program, runs of
// outside tools, golden files and byte comparisons.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "disassembler/driver.h"
#include "disassembler/report.h"

extern char** environ;

namespace pelto_test {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/pelto_test.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string bytes = ReadFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct RunResult {
  int status = -1;
  std::string out;   // standard output
  std::string err;   // standard error
};

// Runs pelto in this process with the given arguments (without the program name).
inline RunResult RunInProcess(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"pelto"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE* out = open_memstream(&outText, &outSize);
  FILE* err = open_memstream(&errText, &errSize);
  RunResult result;
  result.status = RunPelto(static_cast<int>(all.size()), argv.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  result.out.assign(outText, outSize);
  result.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return result;
}

// Runs `argv` through /bin/sh in `folder`: standard output goes to `outPath`,
// standard error to `errPath` (or with the output when it is empty), standard
// input is /dev/null when `noInput`. `whileRunning` is called with the process
// id before the wait. Returns the exit status (128 + signal), or -1 when the
// program could not be started.
template <typename WhileRunning>
int SpawnInFolder(const std::vector<std::string>& argv, const std::string& folder, const std::string& outPath,
                  const std::string& errPath, bool noInput, WhileRunning whileRunning) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (noInput) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errPath.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& arg : all) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  int result = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, args.data(), environ) == 0) {
    whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// Runs the built pelto program in `folder` and collects its streams;
// `whileRunning`, when given, is called with the process id before the wait.
template <typename WhileRunning>
RunResult RunProgram(const std::vector<std::string>& args, const std::string& folder,
                     WhileRunning whileRunning) {
  std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
  std::vector<std::string> argv = {PELTO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result;
  result.status = SpawnInFolder(argv, folder, outPath, errPath, false, whileRunning);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

inline RunResult RunProgram(const std::vector<std::string>& args, const std::string& folder) {
  return RunProgram(args, folder, [](pid_t) {});
}

// Full path of `tool` on PATH, or empty.
inline std::string FindTool(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs an outside program in `folder` with no input; standard output and
// error come back together in `out`.
inline RunResult RunTool(const std::vector<std::string>& argv, const std::string& folder) {
  std::string outPath = folder + "/.tool_output";
  RunResult result;
  result.status = SpawnInFolder(argv, folder, outPath, "", true, [](pid_t) {});
  result.out = ReadFile(outPath);
  std::remove(outPath.c_str());
  return result;
}

// Replaces the text after "Date:\t" up to the line end, the one line of the
// output that changes from run to run.
inline std::string MaskDate(std::string text) {
  size_t at = text.find("\tDate:\t");
  if (at == std::string::npos) return text;
  at += 7;
  size_t end = text.find('\n', at);
  text.replace(at, end == std::string::npos ? std::string::npos : end - at, "<date>");
  return text;
}

// Bytes from a hex text: pairs of hex digits, anything after ';' on a line
// ignored, and a leading "XXXX:" address column skipped.
inline std::vector<uint8_t> BytesFromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find(';'));
    size_t colon = line.find(':');
    if (colon != std::string::npos) line = line.substr(colon + 1);
    std::istringstream words(line);
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

// The first differing byte, with both sides shown, or "" when equal.
inline std::string FirstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                                   uint32_t origin) {
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    int want = i < expected.size() ? expected[i] : -1;
    int got = i < actual.size() ? actual[i] : -1;
    if (want != got) {
      char text[96];
      std::snprintf(text, sizeof text, "first difference at $%04X: expected %d, reassembled %d",
                    static_cast<unsigned>(origin + i), want, got);
      return text;
    }
  }
  return "";
}

// `text` with each match of `pattern` replaced by what `replace` gives for it.
template <typename Replace>
std::string ReplaceMatches(const std::string& text, const std::regex& pattern, Replace replace) {
  std::string result;
  size_t last = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    result += text.substr(last, it->position() - last);
    result += replace(*it);
    last = it->position() + it->length();
  }
  return result + text.substr(last);
}

// Whether UPDATE_GOLDEN=1 asks for golden files to be rewritten.
inline bool UpdatingGolden() {
  const char* value = std::getenv("UPDATE_GOLDEN");
  return value && std::string(value) == "1";
}

// Compares `actual` with the golden file at `path` (line by line with
// `byLine`, so that a failure names the row), or rewrites the file when
// UPDATE_GOLDEN=1.
inline void ExpectMatchesGolden(const std::string& path, const std::string& actual, bool byLine = false) {
  if (UpdatingGolden()) {
    WriteFile(path, actual);
    return;
  }
  ASSERT_TRUE(FileExists(path)) << path << " is missing; run with UPDATE_GOLDEN=1";
  std::string expected = ReadFile(path);
  if (!byLine) {
    EXPECT_EQ(actual, expected) << "differs from " << path;
    return;
  }
  std::istringstream want(expected), got(actual);
  std::string wantLine, gotLine;
  while (std::getline(want, wantLine)) {
    std::getline(got, gotLine);
    ASSERT_EQ(gotLine, wantLine) << "in " << path;
    gotLine.clear();
  }
  EXPECT_FALSE(std::getline(got, gotLine)) << "extra line " << gotLine << " beyond " << path;
}

}  // namespace pelto_test
