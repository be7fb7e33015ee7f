// QuickStringTest.cpp - the owned 8-bit string.
#include "foundation/QuickString.h"

#include "tests/foundation/FakeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

// Checks the owned 8-bit string through its public calls, looking at the text, the stored length
// and the allocation size together, since a fault can show in one and not in the others. The
// allocation counts the terminator, so "hello" has length 5 and allocation 6, and calls that
// succeed return 1. Many cases reuse one string, so each step also starts from what the previous
// one left behind. The last test puts a fake machine in place to read the debug line that the
// string's own length check prints.
TEST(QuickString, EmptyStringsReadAsSharedEmptyText) {
  CQuickString fresh;
  CQuickString emptied("abc");
  emptied.Empty();
  CQuickString assignedEmpty("");
  CQuickString assignedNull("x");
  assignedNull = static_cast<const char *>(nullptr);

  for (const CQuickString *p : {&fresh, &emptied, &assignedEmpty, &assignedNull}) {
    ASSERT_NE(p->GetText(), nullptr);
    EXPECT_STREQ(p->GetText(), "");
    EXPECT_EQ(p->IsEmpty(), 1);
    EXPECT_EQ(p->GetLength(), 0u);
  }
  // One shared text for all of them, though only one has a buffer.
  EXPECT_EQ(fresh.GetText(), assignedEmpty.GetText());
  EXPECT_EQ(fresh.GetAlloc(), 0u);
  EXPECT_EQ(emptied.GetAlloc(), 0u);
  // The constructor given "" allocates one byte for the terminator, while a fresh or emptied
  // string has no buffer. GetText() still returns the same shared text for both, so a caller must
  // not use the pointer to tell the two apart.
  EXPECT_EQ(assignedEmpty.GetAlloc(), 1u);
}

TEST(QuickString, AssignCopiesIntoExactBuffer) {
  CQuickString s;
  EXPECT_EQ(s.Assign("hello"), 1);
  EXPECT_STREQ(s.GetText(), "hello");
  EXPECT_EQ(s.GetLength(), 5u);
  EXPECT_EQ(s.GetAlloc(), 6u);

  struct Case {
    const char *pszText;
    int nCount;
    const char *pszExpected;
  } cases[] = {
      {"abcdef", 3, "abc"}, {"ab", 3, "ab"},  {"abc", 0, ""},
      {"abc", -4, ""},      {nullptr, 5, ""}, {"abc", 3, "abc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nCount);
    EXPECT_EQ(s.Assign(c.pszText, c.nCount), 1);
    EXPECT_STREQ(s.GetText(), c.pszExpected);
    EXPECT_EQ(s.GetLength(), std::strlen(c.pszExpected));
    // The same string runs through all cases, so the buffer must shrink as well as grow: "hello"
    // leaves 6 bytes, "abc" then takes exactly 4 and "ab" exactly 3. An empty result drops the
    // buffer, hence 0 and not 1.
    EXPECT_EQ(s.GetAlloc(), c.pszExpected[0] ? std::strlen(c.pszExpected) + 1 : 0u);
  }
}

TEST(QuickString, AssignFromOwnText) {
  CQuickString s("one\\two");
  // The source points into the buffer being replaced: offset 4 skips "one\" and leaves "two". The
  // new text has to be copied before the old buffer is released, or the copy would read freed
  // memory.
  EXPECT_EQ(s.Assign(s.GetText() + 4), 1);
  EXPECT_STREQ(s.GetText(), "two");
  s = s;
  EXPECT_STREQ(s.GetText(), "two");
}

TEST(QuickString, CopyAndMove) {
  CQuickString a("text");
  CQuickString b(a);
  EXPECT_STREQ(b.GetText(), "text");
  // Each copy has its own buffer. With a shared one, both destructors would free the same block.
  EXPECT_NE(a.GetText(), b.GetText());

  CQuickString c(std::move(a));
  EXPECT_STREQ(c.GetText(), "text");
  // The move has to clear the source's length and allocation as well as its text, since later
  // calls on the source rely on all three agreeing.
  EXPECT_EQ(a.IsEmpty(), 1);
  EXPECT_EQ(a.GetAlloc(), 0u);
  EXPECT_EQ(a.GetLength(), 0u);

  CQuickString d("old");
  d = std::move(c);
  EXPECT_STREQ(d.GetText(), "text");
  EXPECT_EQ(c.IsEmpty(), 1);
  // A moved-from string is a usable empty string.
  EXPECT_EQ(c.AppendChar('z'), 1);
  EXPECT_STREQ(c.GetText(), "z");

  CQuickString e;
  e = b;
  EXPECT_STREQ(e.GetText(), "text");
}

TEST(QuickString, AppendForms) {
  CQuickString s;
  EXPECT_EQ(s.Append("ab"), 1);
  // Append() to an empty string takes just what is needed, two characters and the terminator.
  // AppendChar() instead leaves spare room.
  EXPECT_EQ(s.GetAlloc(), 3u);
  EXPECT_EQ(s.Append("cdef", 2), 1);
  EXPECT_EQ(s.Append("gh", 3), 1); // shorter than the count: all of it
  EXPECT_EQ(s.Append("zz", 0), 1);
  EXPECT_STREQ(s.GetText(), "abcdgh");
  EXPECT_EQ(s.GetLength(), 6u);

  // Unlike Assign(), which takes null as empty text and returns 1, Append() refuses null with 0
  // and leaves the string as it was.
  EXPECT_EQ(s.Append(nullptr), 0);
  EXPECT_EQ(s.Append(nullptr, 3), 0);
  EXPECT_STREQ(s.GetText(), "abcdgh");

  s += "i";
  CQuickString tail("jk");
  s += tail;
  EXPECT_STREQ(s.GetText(), "abcdghijk");
  // Source and target are one string here. The source text must stay readable while the buffer
  // grows, and its length must be taken before the append changes it: 9 + 9 gives 18.
  s += s;
  EXPECT_STREQ(s.GetText(), "abcdghijkabcdghijk");
  EXPECT_EQ(s.GetLength(), 18u);
  EXPECT_LT(s.GetLength(), s.GetAlloc());
}

TEST(QuickString, AppendCharAfterSetCapacity) {
  CQuickString s;
  EXPECT_EQ(s.SetCapacity(100), 1);
  EXPECT_EQ(s.GetAlloc(), 100u);
  EXPECT_STREQ(s.GetText(), "");
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    // The characters run from '!' (33) to 'z' (122), so no zero byte ends the text early. With 100
    // bytes reserved, 99 characters fit beside the terminator and the 100th forces a growth in
    // mid-run.
    char ch = static_cast<char>('!' + i % 90);
    ASSERT_EQ(s.AppendChar(ch), 1);
    expected += ch;
  }
  EXPECT_EQ(s.GetLength(), 150u);
  EXPECT_EQ(std::string(s.GetText()), expected);
}

TEST(QuickString, AppendCharGrowsGeometrically) {
  CQuickString s;
  int nGrowths = 0;
  uint32_t nAlloc = s.GetAlloc();
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(s.AppendChar('x'), 1);
    // A changed allocation size is how a reallocation is noticed. Growing by a fixed 10 bytes
    // would need about 10000 of them for this loop.
    if (s.GetAlloc() != nAlloc) {
      ++nGrowths;
      nAlloc = s.GetAlloc();
    }
    ASSERT_LT(s.GetLength(), s.GetAlloc());
  }
  EXPECT_EQ(s.GetLength(), 100000u);
  // Doubling: a few dozen reallocations at most, not one per growth step.
  EXPECT_LE(nGrowths, 40);
  // The first growth still leaves room for the following bytes.
  CQuickString t;
  t.AppendChar('a');
  // The size is the old length 0, plus the new character, plus 10 spare bytes. Length 3 would give
  // 14 in the same way.
  EXPECT_EQ(t.GetAlloc(), 11u);
}

TEST(QuickString, SetCapacityRules) {
  CQuickString s("abc");
  EXPECT_EQ(s.SetCapacity(4), 1); // equal: nothing
  EXPECT_EQ(s.GetAlloc(), 4u);
  EXPECT_EQ(s.SetCapacity(50), 1);
  EXPECT_EQ(s.GetAlloc(), 50u);
  EXPECT_STREQ(s.GetText(), "abc");
  EXPECT_EQ(s.SetCapacity(10), 1); // smaller: kept as it is
  EXPECT_EQ(s.GetAlloc(), 50u);
  EXPECT_STREQ(s.GetText(), "abc");
  // Zero is the exception to the rule that a smaller capacity is ignored: it releases the buffer
  // and the text with it.
  EXPECT_EQ(s.SetCapacity(0), 1);
  EXPECT_EQ(s.GetAlloc(), 0u);
  EXPECT_EQ(s.IsEmpty(), 1);
}

TEST(QuickString, IsEqual) {
  CQuickString empty;
  // An empty string equals nothing, not even "", whichever comparison is asked for. Callers that
  // want to test for emptiness need IsEmpty().
  EXPECT_EQ(empty.IsEqual("", 1), 0);
  EXPECT_EQ(empty.IsEqual("", 0), 0);
  CQuickString s("abc");
  // The second argument selects case-sensitive comparison when it is 1. Both modes compare whole
  // texts, so a prefix such as "ab" fails.
  EXPECT_EQ(s.IsEqual("ABC", 0), 1);
  EXPECT_EQ(s.IsEqual("ABC", 1), 0);
  EXPECT_EQ(s.IsEqual("abc", 1), 1);
  EXPECT_EQ(s.IsEqual("abcd", 0), 0);
  EXPECT_EQ(s.IsEqual("ab", 0), 0);
  EXPECT_EQ(s.IsEqual(nullptr, 0), 0);
}

TEST(QuickString, CompareNoCaseFoldsAsciiLettersOnly) {
  EXPECT_EQ(QuickCompareNoCase("Software\\Microsoft", "SOFTWARE\\microsoft"), 0);
  EXPECT_LT(QuickCompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(QuickCompareNoCase("abcd", "ABC"), 0);
  // Letters beyond ASCII are not folded, and high bytes sort above ASCII.
  EXPECT_NE(QuickCompareNoCase("\xC4", "\xE4"), 0);
  // Bytes compare as unsigned: 0x80 is 128 and sorts above 'z' at 122. As a signed char it would
  // be -128 and sort below.
  EXPECT_GT(QuickCompareNoCase("\x80", "z"), 0);
  // '[' lies between 'Z' and 'a': folding must not make it equal to a letter.
  EXPECT_NE(QuickCompareNoCase("[", "{"), 0);
  EXPECT_LT(QuickCompareNoCase("_", "a"), 0);
  // This fixes the direction of folding. '_' is 95 and 'A' is 65, so '_' can sort first only if
  // 'A' is folded to 'a' (97). Folding to upper case would turn the order round.
  EXPECT_LT(QuickCompareNoCase("_", "A"), 0);
  EXPECT_EQ(QuickCompareNoCase(nullptr, ""), 0);
}

TEST(QuickString, Trim) {
  struct Case {
    const char *pszIn;
    const char *pszOut;
  } cases[] = {
      {"  \tabc\n", "abc"},     {"   ", ""},        {"abc", "abc"},
      {"\r\v\fx y\x0B", "x y"}, {"\xA0x", "\xA0x"}, {"x\xA0", "x\xA0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszIn);
    CQuickString s(c.pszIn);
    // Blanks inside the text stay, and so does byte 0xA0, which some locales count as a space.
    EXPECT_EQ(s.Trim(), 1);
    EXPECT_STREQ(s.GetText(), c.pszOut);
    EXPECT_EQ(s.GetLength(), std::strlen(c.pszOut));
  }
  CQuickString empty;
  EXPECT_EQ(empty.Trim(), 1);
  EXPECT_EQ(empty.GetAlloc(), 0u);
}

TEST(QuickString, TrimRightKeepsBufferTrimLeftMakesExactOne) {
  CQuickString s("ab  ");
  EXPECT_EQ(s.TrimRight(), 1);
  EXPECT_STREQ(s.GetText(), "ab");
  // TrimRight() cuts in place, so the 5 bytes taken for "ab  " remain. The same holds when nothing
  // is left: the three blanks below keep their 4 bytes at length 0.
  EXPECT_EQ(s.GetAlloc(), 5u);

  CQuickString blanks("   ");
  EXPECT_EQ(blanks.TrimRight(), 1);
  EXPECT_EQ(blanks.GetLength(), 0u);
  EXPECT_EQ(blanks.GetAlloc(), 4u);
  EXPECT_EQ(blanks.IsEmpty(), 1);

  CQuickString left("  abc");
  EXPECT_EQ(left.TrimLeft(), 1);
  EXPECT_STREQ(left.GetText(), "abc");
  EXPECT_EQ(left.GetAlloc(), 4u);

  CQuickString high("\xA0 abc");
  EXPECT_EQ(high.TrimLeft(), 1);
  EXPECT_STREQ(high.GetText(), "\xA0 abc");
  EXPECT_EQ(high.GetAlloc(), 6u);
}

TEST(QuickString, CountFields) {
  struct Case {
    const char *pszText;
    int nCount;
  } cases[] = {
      {"one\\two\\three", 3}, {"one", 1}, {"", 0}, {"one\\", 2}, {"\\", 2}, {"a\\\\b", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszText);
    // The count is the number of separators plus one, so "a\\b" with two separators has three
    // fields, the middle one empty. Empty text is the exception and has none.
    EXPECT_EQ(CQuickString(c.pszText).CountFields('\\'), c.nCount);
  }
}

TEST(QuickString, GetField) {
  struct Case {
    const char *pszText;
    int nIndex;
    const char *pszField;
  } cases[] = {
      {"one\\two\\three", 0, "one"},
      {"one\\two\\three", 1, "two"},
      {"one\\two\\three", 2, "three"},
      {"one\\two\\three", 3, ""},
      {"one\\two\\three", -1, ""},
      {"one\\", 0, "one"},
      {"one\\", 1, ""},
      {"one\\\\two", 1, ""},
      {"one\\\\two", 2, "two"},
      {"one\\\\two", 5, ""},
      {"\\lead", 0, ""},
      {"\\lead", 1, "lead"},
      {"", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pszText) + " #" + std::to_string(c.nIndex));
    CQuickString text(c.pszText);
    // An index out of range, negative ones included, gives the same empty string as an empty
    // field. CountFields() is needed to tell them apart.
    CQuickString field = text.GetField(c.nIndex, '\\');
    EXPECT_STREQ(field.GetText(), c.pszField);
    EXPECT_EQ(field.GetLength(), std::strlen(c.pszField));
  }
}

TEST(QuickString, FieldsAgreeWithCount) {
  CQuickString text("a\\\\b\\c\\");
  int nCount = text.CountFields('\\');
  // Four separators make five fields: "a", "", "b", "c" and "". Joining them with the separator
  // has to restore the text, which shows that the two calls split it alike.
  ASSERT_EQ(nCount, 5);
  std::string joined;
  for (int i = 0; i < nCount; ++i) {
    if (i)
      joined += '\\';
    joined += text.GetField(i, '\\').GetText();
  }
  EXPECT_EQ(joined, text.GetText());
}

TEST(QuickString, GetLengthReportsLengthOutOfStep) {
  CFakeRegistry machine;
  CScopedPlatform scope(machine);
  CQuickString s("abcdef");
  EXPECT_EQ(s.GetLength(), 6u);
  EXPECT_TRUE(machine.DebugLines().empty());

  // Someone wrote a zero into the buffer behind the string's back.
  const_cast<char *>(s.GetText())[2] = 0;
  // The stored length 6 is returned even though the text now ends after two characters. The
  // mismatch is reported, not repaired.
  EXPECT_EQ(s.GetLength(), 6u);
  ASSERT_EQ(machine.DebugLines().size(), 1u);
  EXPECT_NE(machine.DebugLines()[0].find("nLength == m_nLength"), std::string::npos);
  EXPECT_NE(machine.DebugLines()[0].find("QuickString"), std::string::npos);
}
