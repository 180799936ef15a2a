// Filters, fakes, the backend switch, embedded files, clock and AppDir.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "embed/platform_test_files.h"
#include "platform/appdir.h"
#include "platform/embed.h"
#include "platform/fake/backends.h"

namespace {

using platform::FileFilter;

// Checks the parts around the real backends, none of which needs a window or a sound device. The
// fakes record what they are asked and give prepared answers; once installed, they are reached
// through the same global functions as any other backend, so a test acts through those and looks
// at the result in the fake. Tests that replace the backends or change environment variables put
// them back at the end, since both are shared by the whole process.
TEST(PlatformFilters, ParsesGroupsAndMatchesInAnyCase) {
  auto f = platform::ParseFilters(
      "(*.BIN)(*.SNA):bin,sna;(*.BIN) ROM Image Files:bin;(*.*) All files:*.*;"
      "no colon here;Empty:;Text files:txt;All files:*");
  // Seven entries go in and five come out: the one without a colon and the one without extensions
  // are dropped, so "Text files" becomes f[3].
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].description, "(*.BIN)(*.SNA)");
  EXPECT_EQ(f[0].extensions, (std::vector<std::string>{"bin", "sna"}));
  // "*.*" is reduced to "*", which also matches names without a dot, such as README below.
  EXPECT_EQ(f[2].extensions, (std::vector<std::string>{"*"}));
  EXPECT_EQ(f[4].extensions, (std::vector<std::string>{"*"}));

  EXPECT_TRUE(platform::FilterMatches(f[0], "/home/u/GAME.BIN"));
  EXPECT_TRUE(platform::FilterMatches(f[0], "x.Sna"));
  // Only the last extension counts. A bare "bin" has none, and a dot in a folder's name is not one
  // either.
  EXPECT_FALSE(platform::FilterMatches(f[0], "x.sna.txt"));
  EXPECT_FALSE(platform::FilterMatches(f[0], "bin"));
  EXPECT_FALSE(platform::FilterMatches(f[0], "dir.bin/file"));
  EXPECT_TRUE(platform::FilterMatches(f[2], "README"));
  EXPECT_TRUE(platform::ParseFilters("").empty());
}

TEST(PlatformFakes, InstallAndFallBack) {
  platform::fake::FakeBackends fakes;
  fakes.Install();
  EXPECT_EQ(&platform::display(), &fakes.display);
  EXPECT_EQ(&platform::audio(), &fakes.audio);
  EXPECT_EQ(&platform::timing(), &fakes.clock);

  // Opened through the global function and checked on the fake, which shows that calls really
  // arrive there.
  ASSERT_TRUE(platform::display().Open({16, 8, false, 60, platform::Driver::Direct3D}));
  platform::display().SetColour(1, 2, 3);
  platform::display().FillRect(0, 0, 2, 2);
  platform::display().Flip();
  platform::display().Flip();
  EXPECT_EQ(fakes.display.flips, 2);
  EXPECT_EQ(fakes.display.CanvasPixel(1, 1), 0x010203u);
  // Reopening at the same size keeps the canvas; another size starts black.
  platform::display().Open({16, 8, true, 60, platform::Driver::OpenGL});
  EXPECT_EQ(fakes.display.CanvasPixel(1, 1), 0x010203u);
  platform::display().Open({20, 8, false, 60, platform::Driver::OpenGL});
  EXPECT_EQ(fakes.display.CanvasPixel(1, 1), 0u);
  // Makes the next Open fail on request, so that the error path can be tried.
  fakes.display.fail_open = true;
  EXPECT_FALSE(platform::display().Open({20, 8}));
  EXPECT_FALSE(platform::display().LastError().empty());

  // Has to come before the end of the test: fakes is a local object, and the global functions
  // would otherwise go on referring to it after its destruction.
  platform::Use({});  // back to the built-in fakes
  EXPECT_NE(&platform::display(), &fakes.display);
}

TEST(PlatformFakes, AudioRecordsEveryCall) {
  platform::fake::FakeAudio a;
  EXPECT_TRUE(a.Open());
  a.PlayLooping(1, platform::MakeSample(32, 12000), 0.0f);
  a.SetRate(1, 1.41f);
  a.SetVolume(1, 1.5f);
  // Play, rate and volume make three; Open is not among the recorded calls.
  ASSERT_EQ(a.calls.size(), 3u);
  EXPECT_EQ(a.calls[1].op, platform::fake::FakeAudio::Op::Rate);
  EXPECT_FLOAT_EQ(a.calls[1].value, 1.41f);
  EXPECT_FLOAT_EQ(a.calls[2].value, 1.5f) << "the call is recorded as made";
  EXPECT_FLOAT_EQ(a.Volume(1), 1.0f) << "the channel clamps";
  EXPECT_EQ(a.samples[1].data.size(), 32u);
  // A new sample is filled with 128, the middle of the byte range and so silence.
  EXPECT_EQ(a.samples[1].data[0], 128);
  a.SetVolume(7, 0.5f);  // no such channel: recorded, ignored
  EXPECT_FLOAT_EQ(a.Volume(7), 0.0f);
}

TEST(PlatformFakes, DialogsAnswerInOrderAndCaptureMessages) {
  platform::fake::FakeDialogs d;
  // Opening and saving draw on the same list in order. An empty answer stands for a cancelled
  // dialog, as does running out of answers.
  d.answers = {"/tmp/a.bin", ""};
  EXPECT_EQ(d.OpenFile("Load File: Enter file name", "x:bin"), "/tmp/a.bin");
  EXPECT_EQ(d.SaveFile("Save", "y:sna"), "");
  EXPECT_EQ(d.OpenFile("Again", "z:*"), "") << "no answer left: cancelled";
  // The request that found no answer left is recorded too.
  ASSERT_EQ(d.requests.size(), 3u);
  EXPECT_TRUE(d.requests[1].save);
  EXPECT_EQ(d.requests[0].title, "Load File: Enter file name");
  d.Message("Cannot Assemble file!", "Error");
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0].caption, "Error");
}

TEST(PlatformEmbedded, FilesAreFoundByName) {
  // Registering a second time must do no harm: the file is still found, with its content
  // unchanged.
  SuiteEmbedRegister_platform_test_files();  // also registered at start-up
  auto bytes = platform::FindEmbedded("hello.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello embedded\n");
  EXPECT_TRUE(platform::HasEmbedded("hello.txt"));
  // Names are matched by exact case, unlike the extensions in the filters.
  EXPECT_TRUE(platform::FindEmbedded("HELLO.TXT").empty());
  EXPECT_TRUE(platform::FindEmbedded("missing.png").empty());
}

TEST(PlatformClock, RandomStaysInRangeAndAscTimeIsFixedWidth) {
  bool seen_lo = false, seen_hi = false;
  // With 256 equally likely values, the chance of 5000 draws missing a given end is about 3 in a
  // billion, so the check for both ends does not fail by bad luck.
  for (int i = 0; i < 5000; ++i) {
    int r = platform::Random(0, 255);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 255);
    seen_lo |= r == 0, seen_hi |= r == 255;
  }
  EXPECT_TRUE(seen_lo && seen_hi);
  EXPECT_EQ(platform::Random(5, 5), 5);
  // With the bounds the wrong way round, the first one is returned.
  EXPECT_EQ(platform::Random(9, 3), 9);
  EXPECT_EQ(platform::AscTime({1993, 6, 30, 21, 49, 8, 3}), "Wed Jun 30 21:49:08 1993");
  // A one-digit day is padded with a space but the time with zeros, which keeps the length at 24.
  // Weekdays count from Sunday as 0, so 5 is Friday.
  EXPECT_EQ(platform::AscTime({2024, 1, 5, 7, 0, 9, 5}), "Fri Jan  5 07:00:09 2024");
  // A month or weekday out of range must still give the full width, not read outside the name
  // tables.
  EXPECT_EQ(platform::AscTime({2024, 99, 5, 7, 0, 9, -3}).size(), 24u);

  platform::fake::FakeClock fc;
  // The fake clock moves its own time on by the delay.
  fc.Delay(40);
  EXPECT_EQ(fc.Milliseconds(), 40u);
}

TEST(PlatformAppDir, IsTheFolderOfThisProgram) {
  std::string dir = platform::AppDir();
  ASSERT_FALSE(dir.empty());
  // Without a slash at the end, callers can add "/name" themselves.
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "platform_tests"));
}

// $XDG_STATE_HOME when it is absolute, else ~/.local/state.
TEST(PlatformAppDir, UserStateFolder) {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // Copied at once, because the setenv calls below may invalidate the pointers. The pointers then
  // only tell whether each variable was set.
  const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
  ::setenv("HOME", "/home/u/", 1);
  // Covers a slash at the end, none, an empty value and a relative path. The last two fall back to
  // HOME, whose own closing slash must not be doubled.
  const struct {
    const char* xdg;
    const char* folder;
  } cases[] = {{"/x/state/", "/x/state/morva"}, {"/x", "/x/morva"}, {"", "/home/u/.local/state/morva"},
               {"rel/state", "/home/u/.local/state/morva"}};
  for (const auto& c : cases) {
    ::setenv("XDG_STATE_HOME", c.xdg, 1);
    EXPECT_EQ(platform::UserStateDir("morva"), c.folder) << c.xdg;
  }
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(platform::UserStateDir("varnoss"), "/home/u/.local/state/varnoss");
  if (xdg) ::setenv("XDG_STATE_HOME", saved_xdg.c_str(), 1);
  if (home) ::setenv("HOME", saved_home.c_str(), 1);
  else ::unsetenv("HOME");

  const std::string dir = platform::AppDir();
  EXPECT_TRUE(platform::FolderWritable(dir));
  // The path exists but is no folder, so existing alone is not enough.
  EXPECT_FALSE(platform::FolderWritable(dir + "/platform_tests"));   // a file
  EXPECT_FALSE(platform::FolderWritable(dir + "/no such folder"));
  EXPECT_FALSE(platform::FolderWritable(""));
}

}  // namespace
