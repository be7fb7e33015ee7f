// WordScanTest.cpp - the wide scans of the reader stop where a scan of one
// byte at a time stops, for a stop byte of every value at every offset of a
// word or vector, with the buffer's end at every distance, and never read
// past the buffer's 0 byte.
#include "markup/WordScan.h"
#include "markup/CharClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

const char *OneByteName(const char *p) {
  while (MarkupCharIs(*p, MARKUP_CC_NAME))
    ++p;
  return p;
}

const char *OneByteSpaces(const char *p) {
  while (*p == ' ')
    ++p;
  return p;
}

const char *OneByteValueEnd(const char *p, char cQuote) {
  while (*p != cQuote && !MarkupCharIs(*p, MARKUP_CC_LINE_STOP))
    ++p;
  return p;
}

// Every name byte, so that each lane of a vector sees each kind of them.
const char kNameBytes[] = "aZ0:_-9zA";

// The three scans from text's first byte, with the 0 byte after text as the
// end, against the references; where names the text for a failure.
void ExpectScansAgree(const char *pText, size_t nText, const std::string &where) {
  const char *pEnd = pText + nText;
  ASSERT_EQ('\0', *pEnd);
  EXPECT_EQ(OneByteName(pText) - pText, MarkupSkipNameBefore(pText, pEnd) - pText)
      << "name: " << where;
  EXPECT_EQ(OneByteSpaces(pText) - pText, MarkupSkipSpaces(pText, pEnd) - pText)
      << "spaces: " << where;
  for (char cQuote : {'"', '\''})
    EXPECT_EQ(OneByteValueEnd(pText, cQuote) - pText,
              MarkupFindValueEnd(pText, pEnd, cQuote) - pText)
        << "value end " << cQuote << ": " << where;
}

// A run of nRun bytes that continue each scan (name bytes, spaces or value
// bytes), then the byte c, then more of the run up to nLength bytes.
std::string ScanText(char cFill, size_t nRun, char c, size_t nLength) {
  std::string text;
  for (size_t i = 0; i < nLength; ++i)
    text += i == nRun ? c : cFill ? cFill : kNameBytes[i % (sizeof kNameBytes - 1)];
  return text;
}

TEST(WordScan, EveryStopByteAtEveryOffsetWithTheEndAtEveryDistance) {
  // cFill 0: a name; ' ': indentation; 'v': a value.
  for (char cFill : {'\0', ' ', 'v'})
    for (int c = 0; c < 256; ++c)
      for (size_t nLength = 1; nLength <= 40; ++nLength)
        for (size_t nRun = 0; nRun <= nLength; ++nRun) {
          const std::string text = ScanText(cFill, nRun, (char)c, nLength);
          ExpectScansAgree(text.c_str(), text.size(),
                           "byte " + std::to_string(c) + " at " + std::to_string(nRun) +
                               " of " + std::to_string(nLength));
          if (HasFailure())
            return;
        }
}

TEST(WordScan, ARunUpToTheEndStopsAtTheZeroByte) {
  for (char cFill : {'\0', ' ', 'v'})
    for (size_t nLength = 0; nLength <= 70; ++nLength) {
      const std::string text = ScanText(cFill, nLength, '\0', nLength);
      const char *pEnd = text.c_str() + text.size();
      if (cFill == '\0') {
        EXPECT_EQ(pEnd, MarkupSkipNameBefore(text.c_str(), pEnd)) << nLength;
      } else if (cFill == ' ') {
        EXPECT_EQ(pEnd, MarkupSkipSpaces(text.c_str(), pEnd)) << nLength;
      } else {
        EXPECT_EQ(pEnd, MarkupFindValueEnd(text.c_str(), pEnd, '"')) << nLength;
      }
    }
}

#if !defined(_WIN32)
// The text's 0 byte is the last byte of a page and the next page cannot be
// read: a scan that reads past the 0 faults.
TEST(WordScan, ScansEndingAtAPageBoundaryReadNothingPastTheZeroByte) {
  const size_t nPage = (size_t)sysconf(_SC_PAGESIZE);
  void *pMap = mmap(nullptr, 2 * nPage, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, pMap);
  char *pBase = static_cast<char *>(pMap);
  ASSERT_EQ(0, mprotect(pBase + nPage, nPage, PROT_NONE));
  char *pEnd = pBase + nPage - 1;
  for (char cFill : {'\0', ' ', 'v'})
    for (size_t nLength = 0; nLength <= 70; ++nLength) {
      const std::string text = ScanText(cFill, nLength, '\0', nLength);
      char *pText = pEnd - nLength;
      memcpy(pText, text.c_str(), nLength + 1);
      ExpectScansAgree(pText, nLength, "at the page end, " + std::to_string(nLength));
      // The buffer's end may lie after its first 0 byte (a file holding
      // one): the scans still stop at that 0.
      if (nLength > 0) {
        pText[nLength / 2] = '\0';
        ExpectScansAgree(pText, nLength,
                         "a 0 byte before the end, " + std::to_string(nLength));
      }
    }
  munmap(pMap, 2 * nPage);
}
#endif

} // namespace
