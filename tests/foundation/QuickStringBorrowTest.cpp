// QuickStringBorrowTest.cpp - a string over a buffer it does not own.
//
// The buffers here are on the stack: a string that freed one would abort.
#include "foundation/QuickString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

TEST(QuickStringBorrow, ReadsTheBufferAndNeverFreesIt) {
  char szBuffer[] = "borrowed";
  {
    CQuickString s;
    s.Borrow(szBuffer, 8);
    EXPECT_EQ(szBuffer, s.GetText());
    EXPECT_EQ(8u, s.GetLength());
    EXPECT_EQ(9u, s.GetAlloc());
    EXPECT_TRUE(s.IsBorrowed());
    // Nothing to trim: the buffer is still the one borrowed.
    ASSERT_EQ(1, s.TrimRight());
    EXPECT_EQ(szBuffer, s.GetText());
  }
  EXPECT_STREQ("borrowed", szBuffer);
}

// Many strings may borrow one buffer (the parser's shared names): a change
// in place first takes an owned copy of the same size, as an owned string
// keeps its buffer, and the others still read the buffer unchanged.
TEST(QuickStringBorrow, ChangesInPlaceTakeAnOwnedCopy) {
  char szBuffer[] = "shared \t ";
  CQuickString trimmed;
  CQuickString other;
  trimmed.Borrow(szBuffer, 9);
  other.Borrow(szBuffer, 9);
  ASSERT_EQ(1, trimmed.TrimRight());
  EXPECT_STREQ("shared", trimmed.GetText());
  EXPECT_EQ(6u, trimmed.GetLength());
  EXPECT_EQ(10u, trimmed.GetAlloc());
  EXPECT_FALSE(trimmed.IsBorrowed());
  EXPECT_STREQ("shared \t ", szBuffer);
  EXPECT_EQ(szBuffer, other.GetText());
  EXPECT_EQ(9u, other.GetLength());
  // An owned copy then grows in place as any owned string does.
  ASSERT_EQ(1, trimmed.AppendChar('!'));
  EXPECT_STREQ("shared!", trimmed.GetText());
  EXPECT_EQ(10u, trimmed.GetAlloc());
}

// A borrowed buffer never grows in place, even when it could hold more: the
// growth takes an owned buffer of the size an owned string of that
// allocation would take (AppendChar: 10 beyond need).
TEST(QuickStringBorrow, GrowthMatchesAnOwnedString) {
  char szBuffer[] = "abc";
  CQuickString borrowed;
  borrowed.Borrow(szBuffer, 3);
  CQuickString owned("abc");
  ASSERT_EQ(owned.GetAlloc(), borrowed.GetAlloc());
  ASSERT_EQ(1, borrowed.AppendChar('d'));
  ASSERT_EQ(1, owned.AppendChar('d'));
  EXPECT_EQ(owned.GetAlloc(), borrowed.GetAlloc());
  EXPECT_EQ(14u, borrowed.GetAlloc());
  EXPECT_STREQ("abcd", borrowed.GetText());
  EXPECT_STREQ("abc", szBuffer);

  CQuickString appended;
  appended.Borrow(szBuffer, 3);
  CQuickString ownedAppended("abc");
  ASSERT_EQ(1, appended.Append("de"));
  ASSERT_EQ(1, ownedAppended.Append("de"));
  EXPECT_EQ(ownedAppended.GetAlloc(), appended.GetAlloc());
  EXPECT_STREQ("abcde", appended.GetText());
  EXPECT_STREQ("abc", szBuffer);
}

// No virtual destructor, no per-string growth step, the borrowed mark in a
// spare bit: the tree holds strings by the million.
static_assert(sizeof(CQuickString) == sizeof(char *) + 8, "a string is its three fields");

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
