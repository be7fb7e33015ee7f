// QuickString.cpp - owned, growable 8-bit text.
#include "foundation/QuickString.h"

#include "foundation/Precondition.h"

#include <cstring>
#include <new>

namespace {

const uint32_t QUICKSTRING_GROW_BY = CQuickString::kGrowBy;
// The top bit of the allocation marks a borrowed buffer.
const uint32_t QUICKSTRING_MAX_ALLOC = 0x7FFFFFFFu;

inline bool IsWhiteSpace(unsigned char c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20;
}

// Length of pszText, but never more than nMax bytes are looked at.
inline uint32_t BoundedLength(const char *pszText, uint32_t nMax) {
  const void *pEnd = std::memchr(pszText, 0, nMax);
  return pEnd ? static_cast<uint32_t>(static_cast<const char *>(pEnd) - pszText) : nMax;
}

// Byte count of a text, refused when it cannot be held in a 32-bit length.
inline bool TextLength(const char *pszText, uint32_t &nLength) {
  size_t n = std::strlen(pszText);
  if (n >= QUICKSTRING_MAX_ALLOC)
    return false;
  nLength = static_cast<uint32_t>(n);
  return true;
}

inline char *NewBuffer(uint32_t nAlloc) { return new (std::nothrow) char[nAlloc]; }

} // namespace

const char g_szQuickStringEmpty[] = "";

// Only ASCII letters fold, so that every build, whatever its code page or C
// library, gives the same answer; bytes from 128 up compare as themselves.
int QuickCompareNoCase(const char *a, const char *b) {
  if (a == b)
    return 0;
  if (!a)
    a = g_szQuickStringEmpty;
  if (!b)
    b = g_szQuickStringEmpty;
  const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
  for (;; ++pa, ++pb) {
    unsigned char ca = QuickFoldCase(*pa);
    unsigned char cb = QuickFoldCase(*pb);
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (ca == 0)
      return 0;
  }
}

CQuickString::CQuickString(const char *pszText) : CQuickString() { Assign(pszText); }

CQuickString::CQuickString(const CQuickString &other) : CQuickString() {
  Assign(other.GetText());
}

CQuickString::CQuickString(CQuickString &&other) noexcept
    : m_pszData(other.m_pszData), m_nAllocBits(other.m_nAllocBits),
      m_nLength(other.m_nLength) {
  other.m_pszData = nullptr;
  other.m_nAllocBits = 0;
  other.m_nLength = 0;
}

CQuickString &CQuickString::operator=(const char *pszText) {
  Assign(pszText);
  return *this;
}

CQuickString &CQuickString::operator=(const CQuickString &other) {
  if (this != &other)
    Assign(other.GetText());
  return *this;
}

CQuickString &CQuickString::operator=(CQuickString &&other) noexcept {
  if (this != &other) {
    FreeBuffer();
    m_pszData = other.m_pszData;
    m_nAllocBits = other.m_nAllocBits;
    m_nLength = other.m_nLength;
    other.m_pszData = nullptr;
    other.m_nAllocBits = 0;
    other.m_nLength = 0;
  }
  return *this;
}

CQuickString &CQuickString::operator+=(const char *pszText) {
  Append(pszText);
  return *this;
}

CQuickString &CQuickString::operator+=(const CQuickString &other) {
  if (this == &other) {
    // Appending a string to itself: the length is fixed before any growth.
    Append(other.GetText(), static_cast<int>(m_nLength));
  } else {
    Append(other.GetText());
  }
  return *this;
}

uint32_t CQuickString::GetLength() const {
  uint32_t nLength = m_pszData ? BoundedLength(m_pszData, GetAlloc()) : 0;
  PRECONDITION(nLength == m_nLength, "QuickString");
  return m_nLength;
}

int CQuickString::Assign(const char *pszText) {
  if (!pszText) {
    Empty();
    return 1;
  }
  uint32_t nLength;
  if (!TextLength(pszText, nLength) || nLength >= QUICKSTRING_MAX_ALLOC) {
    Empty();
    return 0;
  }
  if (nLength > 0)
    return Assign(pszText, static_cast<int>(nLength));
  // The empty text still gets its one-byte buffer; it reads as empty all the same.
  char *pszNew = NewBuffer(1);
  Empty();
  if (!pszNew)
    return 0;
  pszNew[0] = 0;
  m_pszData = pszNew;
  m_nAllocBits = 1;
  return 1;
}

int CQuickString::Assign(const char *pszText, int nCount) {
  if (!pszText || nCount <= 0) {
    Empty();
    return 1;
  }
  uint32_t nLength = BoundedLength(pszText, static_cast<uint32_t>(nCount));
  if (nLength >= QUICKSTRING_MAX_ALLOC) {
    Empty();
    return 0;
  }
  // The new buffer is filled before the old one goes, so a text taken from
  // this very string stays readable while it is copied.
  char *pszNew = NewBuffer(nLength + 1);
  if (!pszNew) {
    Empty();
    return 0;
  }
  std::memcpy(pszNew, pszText, nLength);
  pszNew[nLength] = 0;
  FreeBuffer();
  m_pszData = pszNew;
  m_nAllocBits = nLength + 1;
  m_nLength = nLength;
  return 1;
}

int CQuickString::Append(const char *pszText) {
  if (!pszText)
    return 0;
  uint32_t nLength;
  if (!TextLength(pszText, nLength) || nLength >= QUICKSTRING_MAX_ALLOC)
    return 0;
  return Append(pszText, static_cast<int>(nLength));
}

int CQuickString::Append(const char *pszText, int nCount) {
  if (!pszText)
    return 0;
  if (nCount <= 0)
    return 1;
  uint32_t nAdd = BoundedLength(pszText, static_cast<uint32_t>(nCount));
  if (nAdd >= QUICKSTRING_MAX_ALLOC - m_nLength)
    return 0;
  uint32_t nNeed = m_nLength + nAdd + 1;
  const uint32_t nOldAlloc = GetAlloc();
  // A borrowed buffer is never written: it always makes way for an owned one.
  if (nOldAlloc < nNeed || IsBorrowed()) {
    // A string that already holds text grows geometrically, so that a run
    // of appends costs linear time; a first append takes exactly its need.
    uint32_t nAlloc = nNeed;
    if (m_pszData && nOldAlloc <= QUICKSTRING_MAX_ALLOC / 2 && nOldAlloc * 2 > nNeed)
      nAlloc = nOldAlloc * 2;
    char *pszNew = NewBuffer(nAlloc);
    if (!pszNew)
      return 0;
    if (m_pszData)
      std::memcpy(pszNew, m_pszData, m_nLength);
    // pszText may lie in the old buffer, which is still alive here.
    std::memcpy(pszNew + m_nLength, pszText, nAdd);
    FreeBuffer();
    m_pszData = pszNew;
    m_nAllocBits = nAlloc;
  } else {
    std::memmove(m_pszData + m_nLength, pszText, nAdd);
  }
  m_nLength += nAdd;
  m_pszData[m_nLength] = 0;
  return 1;
}

int CQuickString::AppendChar(char ch) {
  if (m_nLength >= QUICKSTRING_MAX_ALLOC - 2)
    return 0;
  const uint32_t nOldAlloc = GetAlloc();
  if (nOldAlloc < m_nLength + 2 || IsBorrowed()) {
    // Grows by at least the growth step, and by doubling on long texts, so
    // that collecting a text one byte at a time reallocates only O(log n)
    // times.
    uint32_t nAlloc = m_nLength + 1;
    nAlloc = (nAlloc <= QUICKSTRING_MAX_ALLOC - QUICKSTRING_GROW_BY)
                 ? nAlloc + QUICKSTRING_GROW_BY
                 : QUICKSTRING_MAX_ALLOC;
    if (nOldAlloc <= QUICKSTRING_MAX_ALLOC / 2 && nOldAlloc * 2 > nAlloc)
      nAlloc = nOldAlloc * 2;
    char *pszNew = NewBuffer(nAlloc);
    if (!pszNew)
      return 0;
    if (m_pszData)
      std::memcpy(pszNew, m_pszData, m_nLength);
    FreeBuffer();
    m_pszData = pszNew;
    m_nAllocBits = nAlloc;
  }
  m_pszData[m_nLength++] = ch;
  m_pszData[m_nLength] = 0;
  return 1;
}

int CQuickString::SetCapacity(uint32_t nAlloc) {
  if (nAlloc == GetAlloc())
    return 1;
  if (nAlloc == 0) {
    Empty();
    return 1;
  }
  // Never shrinks: a smaller size than the current one is already met.
  if (nAlloc < GetAlloc())
    return 1;
  if (nAlloc > QUICKSTRING_MAX_ALLOC)
    return 0;
  return Reallocate(nAlloc);
}

int CQuickString::Reallocate(uint32_t nAlloc) {
  char *pszNew = NewBuffer(nAlloc);
  if (!pszNew)
    return 0;
  if (m_pszData)
    std::memcpy(pszNew, m_pszData, m_nLength);
  pszNew[m_nLength] = 0;
  FreeBuffer();
  m_pszData = pszNew;
  m_nAllocBits = nAlloc;
  return 1;
}

int CQuickString::IsEqual(const char *pszText, int bCaseSensitive) const {
  if (!pszText || IsEmpty())
    return 0;
  if (bCaseSensitive)
    return std::strcmp(m_pszData, pszText) == 0 ? 1 : 0;
  return QuickCompareNoCase(m_pszData, pszText) == 0 ? 1 : 0;
}

int CQuickString::TrimRight() {
  if (IsEmpty())
    return 1;
  uint32_t nLength = m_nLength;
  while (nLength > 0 && IsWhiteSpace(static_cast<unsigned char>(m_pszData[nLength - 1])))
    --nLength;
  if (nLength == m_nLength)
    return 1;
  // Trimmed in place, in an owned buffer of the same size.
  if (!Own())
    return 0;
  m_nLength = nLength;
  m_pszData[nLength] = 0;
  return 1;
}

int CQuickString::TrimLeft() {
  if (IsEmpty() || !IsWhiteSpace(static_cast<unsigned char>(m_pszData[0])))
    return 1;
  uint32_t nSkip = 0;
  while (nSkip < m_nLength && IsWhiteSpace(static_cast<unsigned char>(m_pszData[nSkip])))
    ++nSkip;
  uint32_t nRest = m_nLength - nSkip;
  char *pszNew = NewBuffer(nRest + 1);
  if (!pszNew)
    return 0;
  std::memcpy(pszNew, m_pszData + nSkip, nRest);
  pszNew[nRest] = 0;
  FreeBuffer();
  m_pszData = pszNew;
  m_nAllocBits = nRest + 1;
  m_nLength = nRest;
  return 1;
}

int CQuickString::Trim() {
  int bRight = TrimRight();
  int bLeft = TrimLeft();
  return (bRight && bLeft) ? 1 : 0;
}

int CQuickString::CountFields(char cSeparator) const {
  if (IsEmpty())
    return 0;
  int nCount = 1;
  for (uint32_t i = 0; i < m_nLength; ++i) {
    if (m_pszData[i] == cSeparator)
      ++nCount;
  }
  return nCount;
}

CQuickString CQuickString::GetField(int nIndex, char cSeparator) const {
  CQuickString field;
  if (IsEmpty() || nIndex < 0)
    return field;
  const char *pszStart = m_pszData;
  const char *pszEnd = m_pszData + m_nLength;
  // Pass nIndex separators to reach the start of the field.
  for (int i = 0; i < nIndex; ++i) {
    const void *pSep = std::memchr(pszStart, cSeparator, pszEnd - pszStart);
    if (!pSep)
      return field;
    pszStart = static_cast<const char *>(pSep) + 1;
  }
  const void *pSep = std::memchr(pszStart, cSeparator, pszEnd - pszStart);
  const char *pszStop = pSep ? static_cast<const char *>(pSep) : pszEnd;
  field.Assign(pszStart, static_cast<int>(pszStop - pszStart));
  return field;
}
