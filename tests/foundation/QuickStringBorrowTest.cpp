// QuickStringBorrowTest.cpp - a string over a buffer it does not own.
//
// The buffers here are on the stack: a string that freed one would abort.
#include "foundation/QuickString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

TEST(QuickStringBorrow, ReadsTheBufferAndNeverFreesIt) {
  char szBuffer[] = "borrowed  ";
  {
    CQuickString s;
    s.Borrow(szBuffer, 10);
    EXPECT_EQ(szBuffer, s.GetText());
    EXPECT_EQ(10u, s.GetLength());
    EXPECT_EQ(11u, s.GetAlloc());
    // Changes in place write into the buffer.
    ASSERT_EQ(1, s.TrimRight());
    EXPECT_EQ(8u, s.GetLength());
  }
  EXPECT_STREQ("borrowed", szBuffer);
}

TEST(QuickStringBorrow, ChangesThatGrowTakeAnOwnedBuffer) {
  char szBuffer[] = "text";
  struct Case {
    const char *pszName;
    void (*change)(CQuickString &);
    const char *pszExpected;
  };
  const Case cases[] = {
      {"Append", [](CQuickString &s) { s.Append("s"); }, "texts"},
      {"AppendChar", [](CQuickString &s) { s.AppendChar('!'); }, "text!"},
      {"Assign", [](CQuickString &s) { s.Assign("other"); }, "other"},
      {"SetCapacity", [](CQuickString &s) { s.SetCapacity(64); }, "text"},
      {"Empty", [](CQuickString &s) { s.Empty(); }, ""},
      {"Borrow again", [](CQuickString &s) { s.Borrow(nullptr, 0); }, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszName);
    CQuickString s;
    s.Borrow(szBuffer, 4);
    c.change(s);
    EXPECT_STREQ(c.pszExpected, s.GetText());
    EXPECT_STREQ("text", szBuffer);
    if (*c.pszExpected) {
      EXPECT_NE(szBuffer, s.GetText());
    }
  }
}

TEST(QuickStringBorrow, MovesPassTheBufferOnUnowned) {
  char szBuffer[] = "moved";
  CQuickString source;
  source.Borrow(szBuffer, 5);
  CQuickString moved(std::move(source));
  EXPECT_EQ(szBuffer, moved.GetText());
  CQuickString assigned("owned");
  assigned = std::move(moved);
  EXPECT_EQ(szBuffer, assigned.GetText());
  // A copy owns its text.
  CQuickString copy(assigned);
  EXPECT_NE(szBuffer, copy.GetText());
  EXPECT_STREQ("moved", copy.GetText());
}

} // namespace
