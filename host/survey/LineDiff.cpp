// LineDiff.cpp - Myers' line diff and the unified form of its result.
#include "host/survey/LineDiff.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Beyond this many edits the search gives up (memory grows with its square).
const int kMaxEdits = 1000;
const size_t kContext = 3;

enum EEdit : char { EDIT_KEEP = '=', EDIT_REMOVE = '-', EDIT_ADD = '+' };

// The lines of a text, each with its "\n" when it has one.
std::vector<std::string_view> SplitLines(const std::string &text) {
  std::vector<std::string_view> lines;
  size_t nStart = 0;
  while (nStart < text.size()) {
    size_t nEnd = text.find('\n', nStart);
    nEnd = nEnd == std::string::npos ? text.size() : nEnd + 1;
    lines.emplace_back(text.data() + nStart, nEnd - nStart);
    nStart = nEnd;
  }
  return lines;
}

// Myers' greedy search on a[0..n) and b[0..m); appends the edits, or false
// when more than kMaxEdits are needed.
bool ShortestEdits(const std::string_view *a, int n, const std::string_view *b, int m,
                   std::vector<char> &edits) {
  const int nLimit = std::min(n + m, kMaxEdits);
  // trace[d][k + d]: the furthest x on diagonal k (x - y) after d edits.
  std::vector<std::vector<int>> trace;
  int nFound = -1;
  for (int d = 0; d <= nLimit && nFound < 0; ++d) {
    std::vector<int> v(static_cast<size_t>(2 * d + 1));
    for (int k = -d; k <= d; k += 2) {
      int x = 0;
      if (d > 0) {
        const std::vector<int> &prev = trace[static_cast<size_t>(d - 1)];
        const bool bDown =
            k == -d || (k != d && prev[static_cast<size_t>(k - 1 + d - 1)] <
                                      prev[static_cast<size_t>(k + 1 + d - 1)]);
        x = bDown ? prev[static_cast<size_t>(k + 1 + d - 1)]
                  : prev[static_cast<size_t>(k - 1 + d - 1)] + 1;
      }
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[static_cast<size_t>(k + d)] = x;
      if (x >= n && y >= m)
        nFound = d;
    }
    trace.push_back(std::move(v));
  }
  if (nFound < 0)
    return false;

  std::vector<char> reversed;
  int x = n, y = m;
  for (int d = nFound; d > 0; --d) {
    const std::vector<int> &prev = trace[static_cast<size_t>(d - 1)];
    const int k = x - y;
    const bool bDown =
        k == -d || (k != d && prev[static_cast<size_t>(k - 1 + d - 1)] <
                                  prev[static_cast<size_t>(k + 1 + d - 1)]);
    const int nPrevK = bDown ? k + 1 : k - 1;
    const int nPrevX = prev[static_cast<size_t>(nPrevK + d - 1)];
    const int nPrevY = nPrevX - nPrevK;
    const int nMidX = bDown ? nPrevX : nPrevX + 1;
    while (x > nMidX) {
      reversed.push_back(EDIT_KEEP);
      --x;
      --y;
    }
    reversed.push_back(bDown ? EDIT_ADD : EDIT_REMOVE);
    x = nPrevX;
    y = nPrevY;
  }
  for (; x > 0; --x)
    reversed.push_back(EDIT_KEEP);
  edits.insert(edits.end(), reversed.rbegin(), reversed.rend());
  return true;
}

void AppendLine(std::string &out, char cMark, std::string_view line) {
  out += cMark;
  out.append(line.data(), line.size());
  if (line.empty() || line.back() != '\n')
    out += "\n\\ No newline at end of file\n";
}

std::string Range(size_t nStart, size_t nCount) {
  // A range of no lines names the line before it, as diff -u does.
  if (nCount == 0)
    return std::to_string(nStart > 0 ? nStart - 1 : 0) + ",0";
  if (nCount == 1)
    return std::to_string(nStart);
  return std::to_string(nStart) + "," + std::to_string(nCount);
}

} // namespace

std::string UnifiedDiff(const std::string &oldText, const std::string &newText,
                        const std::string &oldName, const std::string &newName) {
  if (oldText == newText)
    return std::string();
  const std::vector<std::string_view> a = SplitLines(oldText);
  const std::vector<std::string_view> b = SplitLines(newText);

  size_t nHead = 0;
  while (nHead < a.size() && nHead < b.size() && a[nHead] == b[nHead])
    ++nHead;
  size_t nTail = 0;
  while (nTail < a.size() - nHead && nTail < b.size() - nHead &&
         a[a.size() - 1 - nTail] == b[b.size() - 1 - nTail])
    ++nTail;

  std::vector<char> edits(nHead, EDIT_KEEP);
  const int n = static_cast<int>(a.size() - nHead - nTail);
  const int m = static_cast<int>(b.size() - nHead - nTail);
  if (!ShortestEdits(a.data() + nHead, n, b.data() + nHead, m, edits)) {
    edits.insert(edits.end(), static_cast<size_t>(n), EDIT_REMOVE);
    edits.insert(edits.end(), static_cast<size_t>(m), EDIT_ADD);
  }
  edits.insert(edits.end(), nTail, EDIT_KEEP);

  std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
  // Position in the edits, and the old and new lines before it.
  size_t i = 0, nOld = 0, nNew = 0;
  while (i < edits.size()) {
    // The next change, and the run of changes that lie within twice the
    // context of each other: one hunk.
    size_t nFirst = i;
    while (nFirst < edits.size() && edits[nFirst] == EDIT_KEEP)
      ++nFirst;
    if (nFirst == edits.size())
      break;
    size_t nLast = nFirst;
    for (size_t j = nFirst; j < edits.size(); ++j) {
      if (edits[j] == EDIT_KEEP)
        continue;
      if (j - nLast > 2 * kContext + 1)
        break;
      nLast = j;
    }
    const size_t nStart = nFirst >= i + kContext ? nFirst - kContext : i;
    const size_t nEnd = std::min(edits.size(), nLast + 1 + kContext);
    for (; i < nStart; ++i) {
      ++nOld;
      ++nNew;
    }
    size_t nOldCount = 0, nNewCount = 0;
    for (size_t j = nStart; j < nEnd; ++j) {
      nOldCount += edits[j] != EDIT_ADD;
      nNewCount += edits[j] != EDIT_REMOVE;
    }
    out +=
        "@@ -" + Range(nOld + 1, nOldCount) + " +" + Range(nNew + 1, nNewCount) + " @@\n";
    for (; i < nEnd; ++i) {
      if (edits[i] == EDIT_KEEP) {
        AppendLine(out, ' ', a[nOld++]);
        ++nNew;
      } else if (edits[i] == EDIT_REMOVE) {
        AppendLine(out, '-', a[nOld++]);
      } else {
        AppendLine(out, '+', b[nNew++]);
      }
    }
  }
  return out;
}
