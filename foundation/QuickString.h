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

// No virtual destructor and no per-object growth step: nothing derives from
// the class, and the document tree holds strings by the million, so each is
// just its pointer, its allocation (whose top bit marks a borrowed buffer)
// and its length, 16 bytes on 64-bit targets.
class CQuickString {
public:
  // How many bytes beyond need a one-character append allocates.
  enum { kGrowBy = 10 };

  // The constructor, destructor and Borrow are here so that the document
  // tree, which makes and drops strings by the million, inlines them.
  CQuickString() : m_pszData(nullptr), m_nAllocBits(0), m_nLength(0) {}
  CQuickString(const char *pszText);
  CQuickString(const CQuickString &other);
  CQuickString(CQuickString &&other) noexcept;
  ~CQuickString() { FreeBuffer(); }

  CQuickString &operator=(const char *pszText);
  CQuickString &operator=(const CQuickString &other);
  CQuickString &operator=(CQuickString &&other) noexcept;
  CQuickString &operator+=(const char *pszText);
  CQuickString &operator+=(const CQuickString &other);

  void Empty() {
    FreeBuffer();
    m_pszData = nullptr;
    m_nAllocBits = 0;
    m_nLength = 0;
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
  uint32_t GetAlloc() const { return m_nAllocBits & kAllocMask; }

  // Whether the text is a borrowed buffer (see Borrow).
  bool IsBorrowed() const { return (m_nAllocBits & kBorrowedBit) != 0; }

  // Takes nLength bytes followed by a 0 byte at pBuffer as the text without
  // owning them: the buffer (an arena's, which outlives the string) is
  // never freed by the string and never written through it, so that any
  // number of strings may borrow the same one; every change takes an owned
  // buffer first. nLength is below 2 GB.
  void Borrow(const char *pBuffer, uint32_t nLength) {
    FreeBuffer();
    m_pszData = const_cast<char *>(pBuffer);
    m_nAllocBits = pBuffer ? (nLength + 1) | kBorrowedBit : 0;
    m_nLength = pBuffer ? nLength : 0;
  }

  // Borrow, for a string that holds no buffer (as constructed or emptied):
  // nothing to free first. pBuffer is not null.
  void BorrowIntoEmpty(const char *pBuffer, uint32_t nLength) {
    m_pszData = const_cast<char *>(pBuffer);
    m_nAllocBits = (nLength + 1) | kBorrowedBit;
    m_nLength = nLength;
  }

private:
  enum : uint32_t { kBorrowedBit = 0x80000000u, kAllocMask = 0x7FFFFFFFu };

  char *m_pszData;
  // The allocation in the low 31 bits; kBorrowedBit while m_pszData is a
  // borrowed buffer.
  uint32_t m_nAllocBits;
  uint32_t m_nLength;

  void FreeBuffer() {
    // Tested here: a parsed tree's strings, borrowed or never given a
    // buffer, go by the million without a call.
    if (m_pszData && !(m_nAllocBits & kBorrowedBit))
      delete[] m_pszData;
  }
  // Takes a new buffer of exactly nAlloc bytes holding the text, freeing
  // the old one (a borrowed one is left as it is); 0, and nothing changed,
  // when memory runs out.
  int Reallocate(uint32_t nAlloc);
  // An owned copy of a borrowed text before it is changed in place.
  int Own() { return IsBorrowed() ? Reallocate(GetAlloc()) : 1; }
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
