// Test fixture: a fresh application state, a private temporary folder for
// working files and documents, and a log of the messages and beeps shown.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"

namespace dravent {

// Google Test builds a new object for each test, so the log and the beep count start empty and
// answer_ is kIdOk again. Tests that need Yes or No set it before the call that asks.
class DocFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char pattern[] = "/tmp/dravent_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The slash at the end lets Path and the tests join names by simple addition.
    dir_ = std::string(pattern) + "/";
    AppState().settings.temporaryFolder = dir_;
    AppState().settings.bookmarkFolder = dir_;
    // Logs the id and answers at once, so code that asks a question never waits for a user. Both
    // handlers capture this and may be called just while the fixture lives.
    AppState().messageHandler = [this](const DraventMessage& m) {
      messages_.push_back(m.textId);
      return answer_;
    };
    AppState().beepHandler = [this] { ++beeps_; };
  }
  void TearDown() override {
    ResetAppState();
    // With an error code remove_all does not throw for a file it cannot remove, so the cleanup
    // cannot fail a test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + name; }

  void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Replaces an existing file. The stream closes on return, so the bytes are there for whoever
    // opens the file next.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<uint8_t> Contents(CDraventDoc& doc) {
    std::vector<uint8_t> bytes(static_cast<size_t>(doc.GetSize()));
    int got = 0;
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_EQ(doc.ReadBytes(0, bytes.data(), doc.GetSize(), got), 0);
    EXPECT_EQ(got, doc.GetSize());
    return bytes;
  }
  // Opens a document holding the given bytes.
  void OpenWith(CDraventDoc& doc, const std::vector<uint8_t>& bytes,
                const std::string& name = "doc.bin") {
    WriteFile(Path(name), bytes);
    // A failure here ends this helper alone; the calling test goes on.
    ASSERT_TRUE(doc.OnOpenDocument(Path(name)));
  }
  // Hidden files count too, so a forgotten working file is noticed.
  int FilesInFolder() const {
    int count = 0;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++count;
      closedir(d);
    }
    return count;
  }
  static void SetBookmark(CDraventDoc& doc, int slot, const char* name, int offset, int moveable) {
    BookmarkEntry& e = doc.m_bookmarks[slot];
    // Clears what the slot held before; the name is then cut to fit its field.
    e = BookmarkEntry{};
    snprintf(e.name, sizeof e.name, "%s", name);
    e.offset = offset;
    e.moveable = moveable;
  }

  std::string dir_;
  std::vector<int> messages_;
  int beeps_ = 0;
  int answer_ = kIdOk;
};

}  // namespace dravent
