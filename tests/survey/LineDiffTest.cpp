// LineDiffTest.cpp - the unified diff: exact output for the shapes that
// matter, and on random texts a shortest diff that patch would turn into
// the new text.
#include "host/survey/LineDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct DiffCase {
  const char *pszName;
  const char *pszOld;
  const char *pszNew;
  const char *pszDiff; // without the two header lines
};

const DiffCase kCases[] = {
    {"equal", "a\nb\n", "a\nb\n", ""},
    {"one line changed", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
    {"added at the start", "b\n", "a\nb\n", "@@ -1 +1,2 @@\n+a\n b\n"},
    {"removed at the end", "a\nb\n", "a\n", "@@ -1,2 +1 @@\n a\n-b\n"},
    {"from nothing", "", "a\n", "@@ -0,0 +1 @@\n+a\n"},
    {"no line end at the end", "a\nb", "a\nb\n",
     "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
    {"CR LF differs from LF", "a\r\nb\n", "a\nb\n", "@@ -1,2 +1,2 @@\n-a\r\n+a\n b\n"},
    {"context of three", "1\n2\n3\n4\n5\n6\n7\n", "1\n2\n3\nX\n5\n6\n7\n",
     "@@ -1,7 +1,7 @@\n 1\n 2\n 3\n-4\n+X\n 5\n 6\n 7\n"},
    // Six unchanged lines between two changes: still one hunk.
    {"changes six apart", "a\n1\n2\n3\n4\n5\n6\nb\n", "A\n1\n2\n3\n4\n5\n6\nB\n",
     "@@ -1,8 +1,8 @@\n-a\n+A\n 1\n 2\n 3\n 4\n 5\n 6\n-b\n+B\n"},
    // Seven: two hunks.
    {"changes seven apart", "a\n1\n2\n3\n4\n5\n6\n7\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
     "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-b\n+B\n"},
    // The shortest script keeps the longest common run.
    {"shortest", "a\nb\nc\nd\n", "b\nc\nd\na\n", "@@ -1,4 +1,4 @@\n-a\n b\n c\n d\n+a\n"},
};

TEST(LineDiff, Cases) {
  for (const DiffCase &c : kCases) {
    SCOPED_TRACE(c.pszName);
    const std::string diff = UnifiedDiff(c.pszOld, c.pszNew, "old", "new");
    if (!*c.pszDiff)
      EXPECT_EQ(diff, "");
    else
      EXPECT_EQ(diff, std::string("--- old\n+++ new\n") + c.pszDiff);
  }
}

// Applies a unified diff as patch would, checking every context and
// removed line against the old text (texts whose lines all end in "\n").
std::string Apply(const std::string &oldText, const std::string &diff) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < oldText.size();) {
    size_t n = oldText.find('\n', i);
    n = n == std::string::npos ? oldText.size() : n + 1;
    lines.push_back(oldText.substr(i, n - i));
    i = n;
  }
  std::string out;
  size_t nNext = 0; // the next old line not yet copied
  size_t i = diff.find('\n', diff.find('\n') + 1) + 1;
  while (i < diff.size()) {
    size_t n = diff.find('\n', i);
    std::string line = diff.substr(i, n - i + 1);
    i = n + 1;
    if (line.compare(0, 2, "@@") == 0) {
      // "@@ -START[,COUNT] ..."; a range of no lines names the line before.
      size_t nOld = std::stoul(line.substr(4));
      size_t nComma = line.find(',');
      if (nComma < line.find(' ', 4) && std::stoul(line.substr(nComma + 1)) == 0)
        ++nOld;
      for (; nNext + 1 < nOld; ++nNext)
        out += lines[nNext];
      continue;
    }
    EXPECT_NE(line[0], '\\') << "no line end is missing here";
    const std::string text = line.substr(1);
    if (line[0] == '+') {
      out += text;
      continue;
    }
    EXPECT_LT(nNext, lines.size());
    if (nNext >= lines.size())
      return std::string();
    EXPECT_EQ(lines[nNext], text) << "at old line " << nNext + 1;
    ++nNext;
    if (line[0] == ' ')
      out += text;
  }
  for (; nNext < lines.size(); ++nNext)
    out += lines[nNext];
  return out;
}

// The number of lines an edit script must remove and add at least:
// n + m - 2 * LCS, by the textbook table.
size_t ShortestScript(const std::vector<std::string> &a,
                      const std::vector<std::string> &b) {
  std::vector<std::vector<size_t>> lcs(a.size() + 1,
                                       std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1
                                       : std::max(lcs[i - 1][j], lcs[i][j - 1]);
  return a.size() + b.size() - 2 * lcs[a.size()][b.size()];
}

size_t EditLines(const std::string &diff) {
  size_t nEdits = 0;
  for (size_t i = diff.find('\n', diff.find('\n') + 1) + 1; i < diff.size();
       i = diff.find('\n', i) + 1)
    nEdits += diff[i] == '+' || diff[i] == '-';
  return nEdits;
}

TEST(LineDiff, RandomTextsPatchBack) {
  std::mt19937 random(1234);
  const char *const kLines[] = {"a\n", "b\n", "c\n", "a\r\n", "d\n"};
  for (int nRun = 0; nRun < 300; ++nRun) {
    std::string a, b;
    std::vector<std::string> aLines, bLines;
    const int nA = static_cast<int>(random() % 30), nB = static_cast<int>(random() % 30);
    for (int i = 0; i < nA; ++i) {
      aLines.push_back(kLines[random() % 5]);
      a += aLines.back();
    }
    for (int i = 0; i < nB; ++i) {
      bLines.push_back(kLines[random() % 5]);
      b += bLines.back();
    }
    const std::string diff = UnifiedDiff(a, b, "a", "b");
    if (a == b) {
      EXPECT_EQ(diff, "");
      continue;
    }
    EXPECT_EQ(Apply(a, diff), b) << diff;
    EXPECT_EQ(EditLines(diff), ShortestScript(aLines, bLines)) << diff;
  }
}

TEST(LineDiff, TooManyEditsStillGivesACorrectDiff) {
  // Beyond the search's bound the whole differing middle is replaced.
  std::string a, b;
  for (int i = 0; i < 3000; ++i) {
    a += "old " + std::to_string(i) + "\n";
    b += "new " + std::to_string(i) + "\n";
  }
  const std::string head = "same\n";
  const std::string diff = UnifiedDiff(head + a + head, head + b + head, "a", "b");
  EXPECT_EQ(diff.rfind("--- a\n+++ b\n@@ -1,3002 +1,3002 @@\n same\n-old 0\n", 0), 0u);
  EXPECT_EQ(Apply(head + a + head, diff), head + b + head);
}

} // namespace
