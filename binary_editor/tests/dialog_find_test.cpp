/*
 * Checks the find dialog's logic without a window: its labels, the message shown for a search
 * result, and one whole session with PatternSearch. In the session Begin takes the search text
 * from the selection, the searches move the document's selection, and End stores the direction and
 * both texts in the application state.
 */
#include "binary_editor/pattern_search.h"
#include "binary_editor/tests/doc_fixture.h"
#include "binary_editor/ui/dialogs/logic/find_logic.h"

namespace dravent::dialogs {
namespace {

using DialogFind = DocFixture;

TEST_F(DialogFind, LabelsFollowTheDirection) {
  EXPECT_EQ(StartBoxLabel(false), "&Start from top");
  EXPECT_EQ(FindButtonLabel(false), "&Find Next");
  EXPECT_EQ(StartBoxLabel(true), "&Start from bottom");
  EXPECT_EQ(FindButtonLabel(true), "&Find Prev");
}

TEST_F(DialogFind, ButtonReports) {
  struct Case {
    int result;
    bool replace;
    std::vector<int> messages;
  } cases[] = {
      {kFound, false, {}},          {kNotFound, false, {62130}},
      {kReadError, true, {61450}},  {kUndefinedReplacement, true, {62139}},
      {kDefinitionRefused, true, {}},
  };
  // The log is shared by the whole test, so it is emptied before a case; otherwise earlier ids
  // would fail the exact comparison.
  for (const Case& c : cases) {
    messages_.clear();
    ReportSearchResult(c.result, c.replace);
    EXPECT_EQ(messages_, c.messages) << c.result;
  }
}

// The dialog's road: open over a selection, find on, replace all, close.
TEST_F(DialogFind, OpenFindReplaceClose) {
  CDraventDoc doc;
  OpenWith(doc, {'a', 'b', 0, 'a', 'b', 'a', 'b'});
  doc.m_selAnchor = 0, doc.m_selEnd = 2;
  PatternSearch search(doc);
  search.Begin(0);
  EXPECT_EQ(search.m_findText, "\"ab\"");
  EXPECT_FALSE(doc.HasSelection());
  EXPECT_EQ(search.FindNext(), kFound);
  EXPECT_EQ(doc.m_selAnchor, 0);
  EXPECT_EQ(search.FindNext(), kFound);
  EXPECT_EQ(doc.m_selAnchor, 3);
  search.m_replaceText = "0x41";
  search.m_replaceEdited = true;
  int count = 0;
  // Replacing starts at the match selected at 3, so "ab" at 3 and 5 become one 'A' each and the
  // pair at 0 stays. The run ends in kNotFound even though two were replaced.
  EXPECT_EQ(search.ReplaceAll(&count), kNotFound);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Contents(doc), (std::vector<uint8_t>{'a', 'b', 0, 'A', 'A'}));
  EXPECT_EQ(messages_, std::vector<int>{62140});
  search.m_up = true;
  search.End();
  EXPECT_EQ(AppState().findDirection, -1);
  EXPECT_EQ(AppState().findHistory.Newest(), "\"ab\"");
  EXPECT_EQ(AppState().replaceHistory.Newest(), "0x41");
}

}  // namespace
}  // namespace dravent::dialogs
