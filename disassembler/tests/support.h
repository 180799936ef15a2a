// Test helpers for pelto: temporary folders, whole-file reads and writes, and
// runs of pelto in-process (RunPelto) or as the built program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Runs the built pelto program in `folder` and collects its streams;
// `whileRunning`, when given, is called with the process id before the wait.
template <typename WhileRunning>
RunResult RunProgram(const std::vector<std::string>& args, const std::string& folder,
                     WhileRunning whileRunning) {
  std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string script = "cd \"$0\" && exec \"$@\"";
  std::vector<std::string> all = {"/bin/sh", "-c", script, folder, PELTO_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  RunResult result;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ) == 0) {
    whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

inline RunResult RunProgram(const std::vector<std::string>& args, const std::string& folder) {
  return RunProgram(args, folder, [](pid_t) {});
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

}  // namespace pelto_test
