// Save Project and Create Binary against every place where a write fails: the
// "File error" box, and the old file whole.
#include "common/testing/writer_faults.h"
#include "sprite_designer/tests/fake_ui.h"

namespace {

using suite::testing::FaultyFolder;
using suite::testing::WriteFault;

class PixaloonWriteFault : public ::testing::TestWithParam<WriteFault> {};

// Each writer gets its own folder holding a 500-byte old file under the name it will write, so one
// result cannot hide the other.
TEST_P(PixaloonWriteFault, TheFileErrorBoxAndTheOldFileStays) {
  struct Writer {
    const char* what;
    std::string target;
    void (*run)(Designer&, const FaultyFolder&);
  } const writers[] = {
      {"project", "demo.eap",
       [](Designer& d, const FaultyFolder& folder) {
         d.ui.dialogAnswers = {folder / "demo.eap"};
         d.p.FileSaveProject();
       }},
      {"test ROM", "demo.bin",
       [](Designer& d, const FaultyFolder& folder) {
         // The path is set directly, because saving a project first would meet the same fault.
         d.p.ProjectPath = folder / "demo.eap";
         d.p.FileCreateBinary();
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    FaultyFolder folder(GetParam(), {{w.target, std::string(500, 'o')}});
    // The skip leaves the whole test, so the remaining writers are not tried for this fault.
    if (!folder.ok()) GTEST_SKIP() << suite::testing::FaultName(GetParam()) << " cannot be made here";
    Designer d;
    d.p.SetSpriteName(0, "Ship");
    w.run(d, folder);
    EXPECT_EQ(d.ui.boxes, std::vector<std::string>{kFileErrorBox});
    EXPECT_EQ(folder.Changes(), "");
  }
}

// Makes one test per fault in kWriteFaults, with FaultId supplying the name's suffix; GoogleTest
// needs these unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, PixaloonWriteFault, ::testing::ValuesIn(suite::testing::kWriteFaults),
                         [](const auto& info) { return suite::testing::FaultId(info.param); });

}  // namespace
