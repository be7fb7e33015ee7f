// StringHashTable.h - string-keyed table of pointer-sized values.
//
// Separate chaining over a fixed number of buckets, an optional
// case-insensitive mode and in-place iteration. The parser's entity table is
// its one user: names are looked up ignoring case while reading text, and
// the table is walked in bucket order to find a character's name on writing.
#pragma once

#include <cstdint>

struct CStringHashEntry {
  CStringHashEntry *pNext;
  char *pszKey;
  intptr_t nValue;
  unsigned int nBucket;
};

// Iteration position: an entry, null (done) or this marker (not started).
#define STRINGHASH_BEFORE_FIRST ((CStringHashEntry *)(intptr_t)-1)

class CStringHashTable {
public:
  CStringHashTable();
  explicit CStringHashTable(unsigned int nBuckets);
  virtual ~CStringHashTable();

  CStringHashTable(const CStringHashTable &) = delete;
  CStringHashTable &operator=(const CStringHashTable &) = delete;

  int Resize(unsigned int nBuckets);
  void SetCaseSensitive(int bCaseSensitive) { m_bCaseSensitive = bCaseSensitive; }
  int IsCaseSensitive() const { return m_bCaseSensitive; }
  unsigned int BucketCount() const { return m_nBuckets; }

  unsigned int HashKey(const char *pszKey) const;
  CStringHashEntry *FindEntry(const char *pszKey) const;
  int Insert(const char *pszKey, intptr_t nValue);
  int Lookup(const char *pszKey, intptr_t &nValue) const;
  int RemoveKey(const char *pszKey);
  void RemoveAll();

  CStringHashEntry *StartIteration() const;
  void NextEntry(CStringHashEntry *&pPosition, const char *&pszKey,
                 intptr_t &nValue) const;

private:
  int KeysEqual(const char *a, const char *b) const;

  unsigned int m_nBuckets;
  int m_bCaseSensitive;
  CStringHashEntry **m_ppBuckets;
};
