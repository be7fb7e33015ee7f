// QuickString.h - owned, growable 8-bit text.
//
// CQuickString holds the names and texts of the document tree, collects
// characters while the parser reads, and splits backslash-separated contents
// paths into their levels. Lengths count bytes; an empty string always reads
// as "" (never null). Every allocating member answers 0 when memory runs out.
#pragma once

#include <cstdint>

// The one read-only text every empty string reads as.
extern const char g_szQuickStringEmpty[];

class CQuickString {
public:
  // The one-character growth step (m_nGrowBy), set on construction and by
  // Empty().
  enum { kGrowBy = 10 };

  // The constructor, destructor and Borrow are here so that the document
  // tree, which makes and drops strings by the million, inlines them.
  CQuickString()
      : m_pszData(nullptr), m_nAlloc(0), m_nLength(0), m_nGrowBy(kGrowBy),
        m_bBorrowed(0) {}
  CQuickString(const char *pszText);
  CQuickString(const CQuickString &other);
  CQuickString(CQuickString &&other) noexcept;
  virtual ~CQuickString() { FreeBuffer(); }

  CQuickString &operator=(const char *pszText);
  CQuickString &operator=(const CQuickString &other);
  CQuickString &operator=(CQuickString &&other) noexcept;
  CQuickString &operator+=(const char *pszText);
  CQuickString &operator+=(const CQuickString &other);

  void Empty() {
    FreeBuffer();
    m_pszData = nullptr;
    m_nAlloc = 0;
    m_nLength = 0;
    m_nGrowBy = kGrowBy;
  }
  // Inline: the tree and the writer ask for texts by the million.
  int IsEmpty() const { return (!m_pszData || m_pszData[0] == 0) ? 1 : 0; }
  const char *GetText() const { return IsEmpty() ? g_szQuickStringEmpty : m_pszData; }
  operator const char *() const { return GetText(); }
  uint32_t GetLength() const;

  int Assign(const char *pszText);
  int Assign(const char *pszText, int nCount);
  int Append(const char *pszText);
  int Append(const char *pszText, int nCount);
  int AppendChar(char ch);
  int SetCapacity(uint32_t nAlloc);

  int IsEqual(const char *pszText, int bCaseSensitive) const;

  int TrimRight();
  int TrimLeft();
  int Trim();

  int CountFields(char cSeparator) const;
  CQuickString GetField(int nIndex, char cSeparator) const;

  // The stored length without GetLength's check, for a caller that has
  // measured the text itself and calls GetLength when the two differ.
  uint32_t StoredLength() const { return m_nLength; }

  // Bytes allocated, terminator included (0 without a buffer).
  uint32_t GetAlloc() const { return m_nAlloc; }

  // Takes nLength bytes followed by a 0 byte at pBuffer as the text without
  // owning them: the buffer (an arena's, which outlives the string) is
  // never freed by the string, and any change that needs a new buffer
  // leaves it for an owned one. Changes in place write into it, so it must
  // belong to this string alone.
  void Borrow(char *pBuffer, uint32_t nLength) {
    FreeBuffer();
    m_pszData = pBuffer;
    m_nAlloc = pBuffer ? nLength + 1 : 0;
    m_nLength = pBuffer ? nLength : 0;
    m_nGrowBy = kGrowBy;
    m_bBorrowed = pBuffer ? 1 : 0;
  }

  // Borrow, for a string that holds no buffer (as constructed or emptied):
  // nothing to free first. pBuffer is not null.
  void BorrowIntoEmpty(char *pBuffer, uint32_t nLength) {
    m_pszData = pBuffer;
    m_nAlloc = nLength + 1;
    m_nLength = nLength;
    m_bBorrowed = 1;
  }

private:
  char *m_pszData;
  uint32_t m_nAlloc;
  uint32_t m_nLength;
  int32_t m_nGrowBy;
  // Set while m_pszData is a borrowed buffer (see Borrow).
  int32_t m_bBorrowed;

  void FreeBuffer() {
    if (!m_bBorrowed)
      delete[] m_pszData;
    m_bBorrowed = 0;
  }
};

// Multibyte-aware comparison without regard to letter case in the process's
// ANSI code page; 0 when equal, as strcmp. Shared by the string class, the
// tree and the hash table so that all of them agree on what "equal" means.
int QuickCompareNoCase(const char *a, const char *b);

// The byte QuickCompareNoCase compares c as (only ASCII letters fold), for
// a caller that keys texts the way that comparison matches them.
inline unsigned char QuickFoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
