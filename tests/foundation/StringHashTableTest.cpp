// StringHashTableTest.cpp - the string-keyed table behind the entity names.
#include "foundation/StringHashTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the keys in the order the table walks them, so a test can check which entries exist as
// well as their order. StartIteration gives null for an empty table, and the result is then empty;
// otherwise the position goes back into NextEntry until that call sets it to null.
std::vector<std::string> IterationOrder(const CStringHashTable &table) {
  std::vector<std::string> keys;
  CStringHashEntry *pPosition = table.StartIteration();
  while (pPosition) {
    const char *pszKey = nullptr;
    intptr_t nValue = 0;
    // The last key arrives in the same call that sets the position to null, so it has to be taken
    // before the loop condition is tested again.
    table.NextEntry(pPosition, pszKey, nValue);
    if (pszKey)
      keys.push_back(pszKey);
  }
  return keys;
}

} // namespace

TEST(StringHashTable, DefaultsTo67BucketsIgnoringCase) {
  CStringHashTable table;
  EXPECT_EQ(table.BucketCount(), 67u);
  EXPECT_EQ(table.IsCaseSensitive(), 0);
  CStringHashTable small(5);
  EXPECT_EQ(small.BucketCount(), 5u);
}

TEST(StringHashTable, HashFunction) {
  CStringHashTable table;
  EXPECT_EQ(table.HashKey("amp"), 65u);
  EXPECT_EQ(table.HashKey("AMP"), 65u);
  EXPECT_EQ(table.HashKey("Amp"), 65u);
  // Each character turns the hash h into h * 33 + c, with letters folded to small ones unless the
  // table is case sensitive, and the bucket is h modulo the bucket count. For "gt" that is 103 *
  // 33 + 116 = 3515, and 3515 % 67 = 31. "b" is 98 % 67 = 31 too, a collision the last test relies
  // on.
  EXPECT_EQ(table.HashKey("gt"), 31u);
  EXPECT_EQ(table.HashKey("b"), 31u);
  EXPECT_EQ(table.HashKey("lt"), 62u);
  EXPECT_EQ(table.HashKey("quot"), 17u);
  EXPECT_EQ(table.HashKey("apos"), 0u);
  EXPECT_EQ(table.HashKey(""), 0u);
  // The mode changes the hash as well as the comparison: unfolded, "AMP" moves from bucket 65 to
  // 41.
  table.SetCaseSensitive(1);
  EXPECT_EQ(table.HashKey("amp"), 65u);
  EXPECT_EQ(table.HashKey("AMP"), 41u);

  // Bytes from 128 up count as negative numbers and are not letters.
  CStringHashTable wide(1000003);
  // The first byte counts as -1, so the unsigned sum wraps round to -33 + 97 = 64. Taken as 255 it
  // would give 8512.
  uint32_t h = static_cast<uint32_t>(-1) * 33u + static_cast<uint32_t>('a');
  // The literal is in two pieces because a hex escape swallows every hex digit after it, and 'a'
  // is one.
  EXPECT_EQ(wide.HashKey("\xFF"
                         "a"),
            h % 1000003u);
  EXPECT_NE(wide.HashKey("\xC4"), wide.HashKey("\xE4"));
}

TEST(StringHashTable, InsertReplacesValueButKeepsFirstKey) {
  CStringHashTable table;
  EXPECT_EQ(table.Insert("amp", 1), 1);
  // Replacing a value also answers 1, so the result does not tell a new key from a known one.
  EXPECT_EQ(table.Insert("AMP", 2), 1);
  EXPECT_EQ(IterationOrder(table), std::vector<std::string>({"amp"}));
  intptr_t nValue = 0;
  EXPECT_EQ(table.Lookup("Amp", nValue), 1);
  EXPECT_EQ(nValue, 2);

  CStringHashTable exact;
  exact.SetCaseSensitive(1);
  EXPECT_EQ(exact.Insert("amp", 1), 1);
  EXPECT_EQ(exact.Insert("AMP", 2), 1);
  EXPECT_EQ(IterationOrder(exact).size(), 2u);
  EXPECT_EQ(exact.Lookup("amp", nValue), 1);
  EXPECT_EQ(nValue, 1);
  EXPECT_EQ(exact.Lookup("AMP", nValue), 1);
  EXPECT_EQ(nValue, 2);
  EXPECT_EQ(exact.Lookup("Amp", nValue), 0);
}

TEST(StringHashTable, KeyIsCopied) {
  CStringHashTable table;
  char szKey[] = "name";
  table.Insert(szKey, 7);
  szKey[0] = 'g';
  intptr_t nValue = 0;
  EXPECT_EQ(table.Lookup("name", nValue), 1);
  EXPECT_EQ(nValue, 7);
  EXPECT_EQ(table.Lookup("game", nValue), 0);
}

TEST(StringHashTable, LookupOfAbsentKeyClearsValue) {
  CStringHashTable table;
  table.Insert("gt", 5);
  intptr_t nValue = 99;
  // The 99 shows that a miss overwrites the value with 0. Only the return value tells a miss from
  // a stored 0.
  EXPECT_EQ(table.Lookup("lt", nValue), 0);
  EXPECT_EQ(nValue, 0);
  EXPECT_EQ(table.FindEntry("lt"), nullptr);
  ASSERT_NE(table.FindEntry("GT"), nullptr);
  EXPECT_EQ(table.FindEntry("GT")->nBucket, 31u);
}

TEST(StringHashTable, RemoveKeyFromAnyPlaceOfAChain) {
  // One bucket: every key shares the chain c, b, a (newest first).
  for (const char *pszGone : {"c", "b", "a"}) {
    // The three passes unlink the head, the middle and the tail of the chain, each from a freshly
    // filled table.
    SCOPED_TRACE(pszGone);
    CStringHashTable table(1);
    table.Insert("a", 1);
    table.Insert("b", 2);
    table.Insert("c", 3);
    EXPECT_EQ(table.RemoveKey(pszGone), 1);
    EXPECT_EQ(table.RemoveKey(pszGone), 0);
    for (const char *pszKey : {"a", "b", "c"}) {
      intptr_t nValue = 0;
      EXPECT_EQ(table.Lookup(pszKey, nValue), std::string(pszKey) != pszGone ? 1 : 0);
    }
    EXPECT_EQ(IterationOrder(table).size(), 2u);
  }
  CStringHashTable table;
  EXPECT_EQ(table.RemoveKey("absent"), 0);
}

TEST(StringHashTable, ResizeAndRemoveAll) {
  CStringHashTable table;
  table.Insert("gt", 1);
  table.Insert("lt", 2);
  EXPECT_EQ(table.Resize(0), 0);
  EXPECT_EQ(table.BucketCount(), 67u);
  EXPECT_EQ(IterationOrder(table).size(), 2u);

  // A successful resize drops the entries instead of moving them to the new buckets, while the
  // refused one above left both alone.
  EXPECT_EQ(table.Resize(5), 1);
  EXPECT_EQ(table.BucketCount(), 5u);
  EXPECT_EQ(table.StartIteration(), nullptr);
  intptr_t nValue = 0;
  EXPECT_EQ(table.Lookup("gt", nValue), 0);

  table.Insert("x", 1);
  table.RemoveAll();
  EXPECT_EQ(table.BucketCount(), 5u);
  EXPECT_EQ(table.StartIteration(), nullptr);
  EXPECT_EQ(table.Insert("x", 2), 1);
  EXPECT_EQ(table.Lookup("x", nValue), 1);
  EXPECT_EQ(nValue, 2);
}

TEST(StringHashTable, IterationOfTheEntityTable) {
  CStringHashTable table;
  EXPECT_EQ(table.StartIteration(), nullptr);
  const char *names[] = {"gt", "lt", "amp", "apos", "quot"};
  for (intptr_t i = 0; i < 5; ++i)
    ASSERT_EQ(table.Insert(names[i], i + 100), 1);
  EXPECT_EQ(table.StartIteration(), STRINGHASH_BEFORE_FIRST);

  std::vector<std::string> keys;
  std::vector<intptr_t> values;
  CStringHashEntry *pPosition = table.StartIteration();
  while (pPosition) {
    const char *pszKey = nullptr;
    intptr_t nValue = 0;
    table.NextEntry(pPosition, pszKey, nValue);
    keys.push_back(pszKey);
    values.push_back(nValue);
  }
  // Buckets are walked in rising order, whatever the order of insertion: 0, 17, 31, 62 and 65 for
  // these keys.
  EXPECT_EQ(keys, std::vector<std::string>({"apos", "quot", "gt", "lt", "amp"}));
  EXPECT_EQ(values, std::vector<intptr_t>({103, 104, 100, 101, 102}));

  // A finished position stays finished and delivers nothing.
  const char *pszKey = "unchanged";
  intptr_t nValue = 1;
  table.NextEntry(pPosition, pszKey, nValue);
  EXPECT_EQ(pPosition, nullptr);
  EXPECT_STREQ(pszKey, "unchanged");
}

TEST(StringHashTable, OneBucketComesOutNewestFirst) {
  CStringHashTable table;
  table.Insert("b", 1);
  table.Insert("gt", 2);
  table.Insert("zz", 3);
  // Guards the premise of the next check: "zz" must lie in a bucket after 31 to come out last.
  EXPECT_GT(table.HashKey("zz"), 31u);
  EXPECT_EQ(IterationOrder(table), std::vector<std::string>({"gt", "b", "zz"}));
}
