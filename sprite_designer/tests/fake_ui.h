// Scripted dialogs and message boxes for the design model, and helpers for
// files in a per-test scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sprite_designer/pixaloon.h"

struct FakeUi : PixaloonUi {
  std::deque<std::string> dialogAnswers;  // "" = cancelled
  std::deque<bool> boxAnswers;            // answers to OK/Cancel boxes (OK when empty)
  std::vector<std::string> boxes;         // "title: text" of every box shown
  std::vector<std::string> dialogs;       // "save" / "open" with the filter

  std::string Next(const std::string& kind, const std::string& filter) {
    dialogs.push_back(kind + " " + filter);
    if (dialogAnswers.empty()) return "";
    std::string answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  }
  std::string ShowSaveDialog(const std::string& filter) override { return Next("save", filter); }
  std::string ShowOpenDialog(const std::string& filter) override { return Next("open", filter); }
  bool MsgBox(const std::string& text, const std::string& title, bool okCancel) override {
    boxes.push_back(title + ": " + text);
    if (!okCancel || boxAnswers.empty()) return true;
    bool answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
};

inline const std::string kFileErrorBox = "File Error: File error";

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Removes the folders that ScratchDir made once their test has ended.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
 public:
  static ScratchCleaner& Get() {
    static ScratchCleaner* cleaner = [] {
      auto* c = new ScratchCleaner;
      ::testing::UnitTest::GetInstance()->listeners().Append(c);  // gtest owns it
      return c;
    }();
    return *cleaner;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ec;
    for (const auto& dir : dirs) std::filesystem::remove_all(dir, ec);
    dirs.clear();
  }
  std::vector<std::filesystem::path> dirs;
};

// A fresh folder for one test, removed when the test ends.
inline std::filesystem::path ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("pixaloon_tests_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ScratchCleaner::Get().dirs.push_back(dir);
  return dir;
}

// A designer started as the program starts it.
struct Designer {
  FakeUi ui;
  Pixaloon p{ui};
  Designer() {
    p.FormLoad();
    ui.boxes.clear();
  }
};
