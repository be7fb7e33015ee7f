// StringHashTable.cpp - string-keyed table of pointer-sized values.
#include "foundation/StringHashTable.h"

#include "foundation/QuickString.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Default bucket count, taken by the constructor without arguments; chains grow with the entries,
// as Insert never enlarges the array.
const unsigned int STRINGHASH_DEFAULT_BUCKETS = 67;

// The copy belongs to its entry and is freed with delete[]. pszKey must not be null, which Insert
// checks first.
char *CopyKey(const char *pszKey) {
  size_t nSize = std::strlen(pszKey) + 1;
  char *pszCopy = new (std::nothrow) char[nSize];
  if (pszCopy)
    std::memcpy(pszCopy, pszKey, nSize);
  return pszCopy;
}

} // namespace

CStringHashTable::CStringHashTable() : CStringHashTable(STRINGHASH_DEFAULT_BUCKETS) {}

CStringHashTable::CStringHashTable(unsigned int nBuckets)
    : m_nBuckets(0), m_bCaseSensitive(0), m_ppBuckets(nullptr) {
  Resize(nBuckets);
}

CStringHashTable::~CStringHashTable() {
  RemoveAll();
  std::free(m_ppBuckets);
}

// Changing the bucket count discards the entries instead of rehashing them. Zero is refused and
// leaves the table as it was; a failed allocation leaves no buckets, so later inserts and lookups
// answer 0.
int CStringHashTable::Resize(unsigned int nBuckets) {
  if (nBuckets == 0)
    return 0;
  RemoveAll();
  std::free(m_ppBuckets);
  // calloc checks the size product itself, which matters on 32-bit builds.
  m_ppBuckets =
      static_cast<CStringHashEntry **>(std::calloc(nBuckets, sizeof(CStringHashEntry *)));
  if (!m_ppBuckets) {
    m_nBuckets = 0;
    return 0;
  }
  m_nBuckets = nBuckets;
  return 1;
}

// Folds A-Z here because keys that KeysEqual matches without case must share a bucket. With 67
// buckets "Ab" gives 97 * 33 + 98 = 3299, bucket 16. Entries keep the bucket of the mode they were
// inserted under, so choose the mode while the table is empty.
unsigned int CStringHashTable::HashKey(const char *pszKey) const {
  if (!pszKey || m_nBuckets == 0)
    return 0;
  uint32_t h = 0;
  for (const char *p = pszKey; *p; ++p) {
    // Bytes count as signed 8-bit numbers; unsigned arithmetic wraps modulo 2^32.
    int c = static_cast<signed char>(*p);
    if (!m_bCaseSensitive && c >= 'A' && c <= 'Z')
      c += 'a' - 'A';
    h = h * 33u + static_cast<uint32_t>(c);
  }
  return h % m_nBuckets;
}

int CStringHashTable::KeysEqual(const char *a, const char *b) const {
  if (m_bCaseSensitive)
    return std::strcmp(a, b) == 0 ? 1 : 0;
  return QuickCompareNoCase(a, b) == 0 ? 1 : 0;
}

CStringHashEntry *CStringHashTable::FindEntry(const char *pszKey) const {
  if (!pszKey || !m_ppBuckets)
    return nullptr;
  for (CStringHashEntry *pEntry = m_ppBuckets[HashKey(pszKey)]; pEntry;
       pEntry = pEntry->pNext) {
    if (KeysEqual(pEntry->pszKey, pszKey))
      return pEntry;
  }
  return nullptr;
}

int CStringHashTable::Insert(const char *pszKey, intptr_t nValue) {
  if (!pszKey || !m_ppBuckets)
    return 0;
  // Keeps keys unique: a match gets the new value but retains the spelling first stored.
  CStringHashEntry *pEntry = FindEntry(pszKey);
  if (pEntry) {
    pEntry->nValue = nValue;
    return 1;
  }
  pEntry = new (std::nothrow) CStringHashEntry;
  if (!pEntry)
    return 0;
  // The entry is linked in only once its key copy exists, so a failed allocation leaves the table
  // unchanged.
  pEntry->pszKey = CopyKey(pszKey);
  if (!pEntry->pszKey) {
    delete pEntry;
    return 0;
  }
  unsigned int nBucket = HashKey(pszKey);
  pEntry->nBucket = nBucket;
  pEntry->nValue = nValue;
  pEntry->pNext = m_ppBuckets[nBucket];
  m_ppBuckets[nBucket] = pEntry;
  return 1;
}

int CStringHashTable::Lookup(const char *pszKey, intptr_t &nValue) const {
  // A missing key yields 0 as well, so only the return value tells it from a stored 0.
  nValue = 0;
  CStringHashEntry *pEntry = FindEntry(pszKey);
  if (!pEntry)
    return 0;
  nValue = pEntry->nValue;
  return 1;
}

int CStringHashTable::RemoveKey(const char *pszKey) {
  if (!pszKey || !m_ppBuckets)
    return 0;
  // ppLink addresses the pointer that leads to the current entry, so unlinking the head of a chain
  // needs no special case.
  CStringHashEntry **ppLink = &m_ppBuckets[HashKey(pszKey)];
  for (CStringHashEntry *pEntry = *ppLink; pEntry; pEntry = *ppLink) {
    if (KeysEqual(pEntry->pszKey, pszKey)) {
      *ppLink = pEntry->pNext;
      delete[] pEntry->pszKey;
      delete pEntry;
      return 1;
    }
    ppLink = &pEntry->pNext;
  }
  return 0;
}

void CStringHashTable::RemoveAll() {
  if (!m_ppBuckets)
    return;
  for (unsigned int i = 0; i < m_nBuckets; ++i) {
    CStringHashEntry *pEntry = m_ppBuckets[i];
    while (pEntry) {
      CStringHashEntry *pNext = pEntry->pNext;
      delete[] pEntry->pszKey;
      delete pEntry;
      pEntry = pNext;
    }
    m_ppBuckets[i] = nullptr;
  }
}

// An empty table answers null, so a loop that runs while the position is non-null handles it.
CStringHashEntry *CStringHashTable::StartIteration() const {
  if (!m_ppBuckets)
    return nullptr;
  for (unsigned int i = 0; i < m_nBuckets; ++i) {
    if (m_ppBuckets[i])
      return STRINGHASH_BEFORE_FIRST;
  }
  return nullptr;
}

// On return pPosition already names the entry after the one handed out, or null after the last.
// The returned key may therefore be removed during a walk, but removing the following one would
// leave the position dangling. A null position leaves pszKey and nValue untouched.
void CStringHashTable::NextEntry(CStringHashEntry *&pPosition, const char *&pszKey,
                                 intptr_t &nValue) const {
  if (!m_ppBuckets || !pPosition) {
    pPosition = nullptr;
    return;
  }
  if (pPosition == STRINGHASH_BEFORE_FIRST) {
    pPosition = nullptr;
    for (unsigned int i = 0; i < m_nBuckets && !pPosition; ++i)
      pPosition = m_ppBuckets[i];
    if (!pPosition)
      return;
  }
  CStringHashEntry *pEntry = pPosition;
  pszKey = pEntry->pszKey;
  nValue = pEntry->nValue;
  pPosition = pEntry->pNext;
  // The chain has ended, so the search goes on from the bucket recorded in the entry, without
  // hashing the key again.
  for (unsigned int i = pEntry->nBucket + 1; i < m_nBuckets && !pPosition; ++i)
    pPosition = m_ppBuckets[i];
}
