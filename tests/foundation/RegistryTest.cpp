// RegistryTest.cpp - registry values, the key-tree walk and the collection
// key finder, on an in-memory machine.
#include "foundation/Registry.h"

#include "tests/foundation/FakeRegistry.h"
#include "tests/foundation/RecordingWalk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The toolkit's Win32 type names, for this file alone.
using namespace registry;

namespace {

// The hook events and the debug lines are both compared as one whole list, so a missing, extra or
// reordered entry fails the test.
typedef std::vector<std::string> Lines;

// Gives each walk test the same small key tree on a fresh in-memory machine. Tests may add keys or
// planned failures before they start the walk.
class RegistryWalk : public ::testing::Test {
protected:
  RegistryWalk() : m_Scope(m_Machine) {
    // S holds two values and the sub-keys A (with AA below it) and B.
    m_Machine.AddText("S", "v1", "one");
    // The second value has another type and the key now holds two, so tests can tell the value
    // index from the key and check that the walk goes on after the first value.
    m_Machine.AddDword("S", "v2", 2);
    m_Machine.AddText("S\\A", "a1", "x");
    m_Machine.AddText("S\\A\\AA", "aa1", "y");
    // AAA has neither values nor sub-keys: the walk still opens it and makes a value pass over it,
    // yet no hook runs for its contents.
    m_Machine.AddKey("S\\A\\AA\\AAA");
    m_Machine.AddText("S\\B", "b1", "z");
  }

  // Every key the walk opened was closed, the root never, and every value's
  // heap went away with all its blocks.
  void ExpectAllReleased() {
    // Call this after the walk has returned. The counts must balance after a stopped or failed
    // walk as well, since every level that opened a key has to close it on the way out.
    EXPECT_EQ(m_Machine.OpenKeyCount(), 0);
    EXPECT_EQ(m_Machine.RootCloses(), 0);
    EXPECT_EQ(m_Machine.HeapsCreated(), m_Machine.HeapsDestroyed());
    EXPECT_EQ(m_Machine.LiveBlocks(), 0);
  }

  CFakeRegistry m_Machine;
  // Declared after m_Machine because it is built from it: members are constructed in this order
  // and destroyed in reverse, so the scope ends while the machine still exists.
  CScopedPlatform m_Scope;
};

} // namespace

TEST_F(RegistryWalk, ValuesBeforeSubKeysDepthFirst) {
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 1);
  // A sub-key is announced at the depth of its parent, and its own values follow one deeper: "K0
  // A" comes first, then "V1 S\A a1". B has to wait until everything under A is done.
  EXPECT_EQ(walk.m_Events, Lines({"V0 S v1", "V0 S v2", "K0 A", "V1 S\\A a1", "K1 AA",
                                  "V2 S\\A\\AA aa1", "K2 AAA", "K0 B", "V1 S\\B b1"}));
  EXPECT_TRUE(m_Machine.DebugLines().empty());
  // The five are S, A, AA, AAA and B, the start key included.
  EXPECT_EQ(m_Machine.OpenedKeys(), 5);
  ExpectAllReleased();
  // One value per key's value pass.
  EXPECT_EQ(m_Machine.HeapsCreated(), 5);
}

// The flags choose which hooks run but not how far the walk goes. The heap count shows whether a
// value pass was made: none without REGWALK_VALUES, one for each of the five keys with it.
TEST_F(RegistryWalk, FlagsChooseTheHooks) {
  struct Case {
    DWORD dwFlags;
    Lines events;
    int nHeaps;
  } cases[] = {
      {0, {}, 0},
      {REGWALK_KEYS, {"K0 A", "K1 AA", "K2 AAA", "K0 B"}, 0},
      {REGWALK_VALUES,
       {"V0 S v1", "V0 S v2", "V1 S\\A a1", "V2 S\\A\\AA aa1", "V1 S\\B b1"},
       5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dwFlags);
    // A fresh machine for each case hides the fixture's, so the counters of opened keys and heaps
    // start at zero. The scope is declared after it and therefore ends first, at the close of each
    // round.
    CFakeRegistry machine;
    CScopedPlatform scope(machine);
    machine.AddText("S", "v1", "one");
    machine.AddDword("S", "v2", 2);
    machine.AddText("S\\A", "a1", "x");
    machine.AddText("S\\A\\AA", "aa1", "y");
    machine.AddKey("S\\A\\AA\\AAA");
    machine.AddText("S\\B", "b1", "z");
    CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
    EXPECT_EQ(walk.RegistryTreeWalk("S", c.dwFlags), 1);
    EXPECT_EQ(walk.m_Events, c.events);
    // Sub-keys are descended whatever the flags.
    EXPECT_EQ(machine.OpenedKeys(), 5);
    EXPECT_EQ(machine.OpenKeyCount(), 0);
    EXPECT_EQ(machine.HeapsCreated(), c.nHeaps);
    EXPECT_EQ(machine.HeapsDestroyed(), c.nHeaps);
  }
}

// The base class hooks answer 0, as BaseHooksStop shows, so a result of 1 here proves that neither
// of them was called.
TEST_F(RegistryWalk, EmptyKeyCallsNoHook) {
  CRegistry plain(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(plain.RegistryTreeWalk("S\\A\\AA\\AAA", REGWALK_VALUES | REGWALK_KEYS), 1);
  EXPECT_TRUE(m_Machine.DebugLines().empty());
  ExpectAllReleased();
}

// A CRegistry without overrides stops at its first event. A value hook that stops the walk leaves
// no debug line, while a key hook that does so writes one.
TEST_F(RegistryWalk, BaseHooksStop) {
  CRegistry plain(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(plain.RegistryTreeWalk("S", REGWALK_VALUES), 0);
  EXPECT_TRUE(m_Machine.DebugLines().empty());
  // The walk ended at v1, so S is the one key opened. The counter adds up over walks, which is why
  // it is checked before the second one.
  EXPECT_EQ(m_Machine.OpenedKeys(), 1);
  ExpectAllReleased();

  EXPECT_EQ(plain.RegistryTreeWalk("S", REGWALK_KEYS), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): OnKeyHit() breaks tree walk\n"}));
  ExpectAllReleased();
}

// A 0 from a hook three levels below the start must pass up through each level and become the
// result of the whole walk, with the keys opened at every level closed on the way.
TEST_F(RegistryWalk, StopDeepDownUnwindsEverything) {
  m_Machine.AddText("S\\A\\AA\\AAA", "deep", "d");
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  walk.m_StopAt = "V3 S\\A\\AA\\AAA deep";
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 0);
  EXPECT_EQ(walk.m_Events.back(), walk.m_StopAt);
  // B, the next sibling at the top, is never reached.
  EXPECT_EQ(walk.m_Events.size(), 8u);
  // S, A, AA and AAA were opened; B was not.
  EXPECT_EQ(m_Machine.OpenedKeys(), 4);
  ExpectAllReleased();
}

// The stop message is expected once, although the stop passes through the levels of AA, A and S:
// the outer levels hand the 0 upwards without a message of their own.
TEST_F(RegistryWalk, KeyHookStopDeepDown) {
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  walk.m_StopAt = "K2 AAA";
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_KEYS), 0);
  EXPECT_EQ(walk.m_Events, Lines({"K0 A", "K1 AA", "K2 AAA"}));
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): OnKeyHit() breaks tree walk\n"}));
  // The announced key is not opened.
  EXPECT_EQ(m_Machine.OpenedKeys(), 3);
  ExpectAllReleased();
}

// A start key that can't be opened gives the same result 0 as a stop by a hook. The debug line is
// what tells the two apart.
TEST_F(RegistryWalk, InitialOpenFailure) {
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("Missing", REGWALK_VALUES | REGWALK_KEYS), 0);
  EXPECT_TRUE(walk.m_Events.empty());
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): initial RegOpenKeyEx() failed.\n"}));
  ExpectAllReleased();
}

// A failed open below the start is not fatal. A is announced before the attempt to open it, so "K0
// A" appears, but nothing under A does, and the walk goes on to B with result 1.
TEST_F(RegistryWalk, ChildThatCannotBeOpenedIsSkipped) {
  m_Machine.Fail(CFakeRegistry::CALL_OPEN, "S\\A", -1, PLATFORM_ERROR_ACCESS_DENIED);
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 1);
  EXPECT_EQ(walk.m_Events, Lines({"V0 S v1", "V0 S v2", "K0 A", "K0 B", "V1 S\\B b1"}));
  EXPECT_EQ(
      m_Machine.DebugLines(),
      Lines({"CRegistry::RegistryTreeWalk(): RegOpenKeyEx failed on child \"A\"\n"}));
  ExpectAllReleased();
}

// Index 0 is v1 in the value pass and A in the key pass. Each pass logs the failure and moves on
// to index 1, so v2 and B are still reported, while A is lost together with its subtree.
TEST_F(RegistryWalk, IndexThatCannotBeEnumeratedIsSkipped) {
  m_Machine.Fail(CFakeRegistry::CALL_ENUM_VALUE, "S", 0, PLATFORM_ERROR_MORE_DATA);
  m_Machine.Fail(CFakeRegistry::CALL_ENUM_KEY, "S", 0, PLATFORM_ERROR_ACCESS_DENIED);
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 1);
  EXPECT_EQ(walk.m_Events, Lines({"V0 S v2", "K0 B", "V1 S\\B b1"}));
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): RegEnumValue() failed on index 0\n",
                   "CRegistry::RegistryTreeWalk(): RegEnumKey failed on index 0\n"}));
  ExpectAllReleased();
}

TEST_F(RegistryWalk, KeyThatKeepsFailingEndsItsPass) {
  // A backend that never says "no more items" must not hold the walk forever.
  m_Machine.Fail(CFakeRegistry::CALL_ENUM_VALUE, "S", -1, PLATFORM_ERROR_INVALID_HANDLE);
  // An index of -1 makes every enumeration of S fail, whichever index is asked for. S has two
  // values and two sub-keys, and each pass gives up after indexes 0, 1 and 2, one try more than
  // there are entries.
  m_Machine.Fail(CFakeRegistry::CALL_ENUM_KEY, "S", -1, PLATFORM_ERROR_INVALID_HANDLE);
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 1);
  EXPECT_TRUE(walk.m_Events.empty());
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): RegEnumValue() failed on index 0\n",
                   "CRegistry::RegistryTreeWalk(): RegEnumValue() failed on index 1\n",
                   "CRegistry::RegistryTreeWalk(): RegEnumValue() failed on index 2\n",
                   "CRegistry::RegistryTreeWalk(): RegEnumKey failed on index 0\n",
                   "CRegistry::RegistryTreeWalk(): RegEnumKey failed on index 1\n",
                   "CRegistry::RegistryTreeWalk(): RegEnumKey failed on index 2\n"}));
  ExpectAllReleased();
}

// Unlike a child that can't be opened, a key that opens but can't be queried ends the whole walk
// with 0. AA has been announced by then, but its value aa1 is not reported.
TEST_F(RegistryWalk, QueryFailureStopsTheWholeWalk) {
  m_Machine.Fail(CFakeRegistry::CALL_QUERY_INFO, "S\\A\\AA", -1,
                 PLATFORM_ERROR_ACCESS_DENIED);
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 0);
  EXPECT_EQ(walk.m_Events, Lines({"V0 S v1", "V0 S v2", "K0 A", "V1 S\\A a1", "K1 AA"}));
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): RegQueryInfoKey() failed.\n"}));
  ExpectAllReleased();
}

TEST_F(RegistryWalk, ValueBufferFailureStopsTheWalk) {
  // With 0 the very first heap allocation fails, so the walk has no buffer for v1 and must end
  // before it calls the hook.
  m_Machine.FailHeapAllocAfter(0);
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk("S", REGWALK_VALUES), 0);
  EXPECT_TRUE(walk.m_Events.empty());
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegVal::AllocateDataBuffer(): HeapAlloc() system call failed.\n"}));
  ExpectAllReleased();
}

// A null path starts at the root key, which the walk did not open and must not close;
// ExpectAllReleased checks that through RootCloses.
TEST_F(RegistryWalk, FromTheRootKeyItself) {
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk(nullptr, REGWALK_VALUES | REGWALK_KEYS), 1);
  // The nine events of the walk from S appear one level deeper, and "K0 S" is added in front of
  // them. Key paths start with "S", without a leading separator.
  ASSERT_EQ(walk.m_Events.size(), 10u);
  EXPECT_EQ(walk.m_Events[0], "K0 S");
  EXPECT_EQ(walk.m_Events[1], "V1 S v1");
  EXPECT_EQ(walk.m_Events[4], "V2 S\\A a1");
  ExpectAllReleased();
}

TEST_F(RegistryWalk, HookGetsTheKeyAndTheValue) {
  // Reads the value inside the hook, as a real caller would, trying text first and a number
  // second. The text attempt on v2 leaves a "wrong type" debug line, so this test does not ask for
  // an empty debug log.
  struct CValueReader : CRegistry {
    CValueReader() : CRegistry(PLATFORM_HKEY_LOCAL_MACHINE) {}
    BOOL OnValueHit(HKEY hKey_p, const char *, const char *pszName_p, CRegVal &value_p,
                    WORD) override {
      // GetValue hands out a pointer into the value's own buffer, so the text is copied into
      // m_Seen before the hook returns.
      const char *pszText = nullptr;
      DWORD dw = 0;
      if (value_p.GetValue(pszText))
        m_Seen.push_back(std::string(pszName_p) + "=" + pszText);
      else if (value_p.GetValue(dw))
        m_Seen.push_back(std::string(pszName_p) + "#" + std::to_string(dw));
      // The key holding the value can be read from in the hook.
      uint32_t nValues = 0;
      // The count is taken from the key passed to the hook, which must therefore still be open and
      // must be the key that holds the value, not the start key.
      if (SystemRegistry().RegQueryInfoKey(hKey_p, nullptr, nullptr, &nValues, nullptr,
                                           nullptr) == PLATFORM_OK)
        m_nValues.push_back(nValues);
      return 1;
    }
    BOOL OnKeyHit(const char *, WORD) override { return 1; }
    Lines m_Seen;
    std::vector<uint32_t> m_nValues;
  } reader;
  // Much longer than the values before it, so the walk must provide a buffer to fit each value and
  // not rely on the size of an earlier one.
  m_Machine.AddText("S\\B", "long", std::string(300, 'q'));
  EXPECT_EQ(reader.RegistryTreeWalk("S", REGWALK_VALUES | REGWALK_KEYS), 1);
  EXPECT_EQ(reader.m_Seen, Lines({"v1=one", "v2#2", "a1=x", "aa1=y", "b1=z",
                                  "long=" + std::string(300, 'q')}));
  // There is one entry per value hit, not per key: S has two values and gives 2, 2; A and AA give
  // 1 each; B now holds b1 and long and gives 2, 2.
  EXPECT_EQ(reader.m_nValues, std::vector<uint32_t>({2, 2, 1, 1, 2, 2}));
  ExpectAllReleased();
}

// --- CRegVal ----------------------------------------------------------------

class RegistryValue : public ::testing::Test {
protected:
  // These tests start without keys. The machine is there to count heaps and blocks and to collect
  // the debug lines that CRegVal writes.
  RegistryValue() : m_Scope(m_Machine) {}
  CFakeRegistry m_Machine;
  CScopedPlatform m_Scope;
};

TEST_F(RegistryValue, NewValueIsEmpty) {
  {
    // The inner block ends the value's life before the last check, so that the destruction of its
    // heap can be counted.
    CRegVal value;
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_NONE));
    EXPECT_EQ(value.GetDataSize(), 0u);
    EXPECT_EQ(value.GetData(), nullptr);
    const char *pszText = nullptr;
    DWORD dw = 0;
    BYTE abyte[1];
    // The destination is a real one-byte buffer, so the refusal comes from the empty value and not
    // from a missing destination.
    BYTE *pBytes = abyte;
    EXPECT_EQ(value.GetValue(pszText), 0);
    EXPECT_EQ(value.GetValue(dw), 0);
    EXPECT_EQ(value.GetValue(pBytes, 1), 0);
    // Each access fails by its precondition, not by a type complaint.
    EXPECT_TRUE(m_Machine.WarningLines().empty());
    EXPECT_EQ(m_Machine.DebugLines().size(), 3u);
    // The heap is created with the value itself, before there is data to store, and the three
    // failed reads add no other.
    EXPECT_EQ(m_Machine.HeapsCreated(), 1);
  }
  EXPECT_EQ(m_Machine.HeapsDestroyed(), 1);
}

TEST_F(RegistryValue, DwordForms) {
  // The cast picks the number overload. GetValue likewise chooses its conversion by the type of
  // the variable it is to fill, so pszText and dw below ask different questions of the same value.
  CRegVal value(DWORD(0x01020304));
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_DWORD));
  EXPECT_EQ(value.GetDataSize(), 4u);
  DWORD dw = 0;
  EXPECT_EQ(value.GetValue(dw), 1);
  EXPECT_EQ(dw, 0x01020304u);
  // Big-endian values come back as stored.
  value.SetType(PLATFORM_REG_DWORD_BIG_ENDIAN);
  dw = 0;
  EXPECT_EQ(value.GetValue(dw), 1);
  EXPECT_EQ(dw, 0x01020304u);

  const char *pszText = nullptr;
  EXPECT_EQ(value.GetValue(pszText), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegVal::GetValue(const char * &): wrong type.\n"}));
}

TEST_F(RegistryValue, TextForms) {
  CRegVal value("abc");
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_SZ));
  // Three characters and the terminator: the stored size counts the closing zero.
  EXPECT_EQ(value.GetDataSize(), 4u);
  EXPECT_EQ(std::memcmp(value.GetData(), "abc", 4), 0);
  const char *pszText = nullptr;
  EXPECT_EQ(value.GetValue(pszText), 1);
  // The text is not a copy. The pointer leads into the value's own data, so it must not be used
  // after the buffer is replaced or freed or the value is gone.
  EXPECT_EQ(pszText, reinterpret_cast<const char *>(value.GetData()));
  EXPECT_STREQ(pszText, "abc");

  // The second argument, when 1, marks the text as expandable. The mark does not stick: the next
  // SetValue without it gives plain REG_SZ again.
  value.SetValue("%windir%", 1);
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_EXPAND_SZ));
  // Null text is stored as the empty string: one byte of data, the terminator, which reads back as
  // "" and not as a failure.
  value.SetValue(static_cast<const char *>(nullptr));
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_SZ));
  EXPECT_EQ(value.GetDataSize(), 1u);
  EXPECT_EQ(value.GetValue(pszText), 1);
  EXPECT_STREQ(pszText, "");

  // SetType changes the type and leaves the data alone, so one value can be read under several
  // types. Links and multi-strings count as text too.
  for (DWORD nType : {PLATFORM_REG_LINK, PLATFORM_REG_MULTI_SZ}) {
    value.SetType(nType);
    EXPECT_EQ(value.GetValue(pszText), 1);
  }
  DWORD dw = 0;
  value.SetType(PLATFORM_REG_SZ);
  EXPECT_EQ(value.GetValue(dw), 0);
  // One line in total: the text reads above, under four different types, raised no complaint.
  EXPECT_EQ(m_Machine.DebugLines(), Lines({"CRegVal::GetValue(DWORD&): wrong type.\n"}));
}

// Registry text may be stored without a closing zero. GetValue must still return terminated text,
// or EXPECT_STREQ would read past the three bytes.
TEST_F(RegistryValue, TextWithoutTerminatorStaysInBounds) {
  CRegVal value;
  ASSERT_NE(value.AllocateDataBuffer(3), nullptr);
  std::memcpy(value.Data(), "abc", 3);
  // Bytes written through Data() say nothing about their type; without this call the value would
  // still be REG_NONE and not readable as text.
  value.SetType(PLATFORM_REG_SZ);
  const char *pszText = nullptr;
  EXPECT_EQ(value.GetValue(pszText), 1);
  EXPECT_STREQ(pszText, "abc");
}

TEST_F(RegistryValue, MultiStringForms) {
  const char *texts[] = {"a", "bc"};
  CRegVal value;
  value.SetValue(texts, 2);
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_MULTI_SZ));
  // "a" takes 2 bytes and "bc" takes 3, each with its zero, and one more zero closes the list: 2 +
  // 3 + 1 = 6.
  ASSERT_EQ(value.GetDataSize(), 6u);
  // memcmp and not a string comparison, because the zeros inside the data are part of what is
  // checked.
  EXPECT_EQ(std::memcmp(value.GetData(), "a\0bc\0\0", 6), 0);
  const char *pszText = nullptr;
  EXPECT_EQ(value.GetValue(pszText), 1);
  EXPECT_STREQ(pszText, "a");

  // An empty list is still valid data: two zero bytes, and neither of the given texts is read into
  // it.
  value.SetValue(texts, 0);
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_MULTI_SZ));
  ASSERT_EQ(value.GetDataSize(), 2u);
  EXPECT_EQ(value.GetData()[0], 0);
  EXPECT_EQ(value.GetData()[1], 0);
}

TEST_F(RegistryValue, BinaryForms) {
  const BYTE abyte[] = {1, 2, 0, 255};
  CRegVal value(abyte, 4);
  EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_BINARY));
  // One byte larger than the data, so that the request for 5 bytes further down names a size the
  // buffer really has.
  BYTE aout[5] = {};
  BYTE *pOut = aout;
  EXPECT_EQ(value.GetValue(pOut, 4), 1);
  EXPECT_EQ(std::memcmp(aout, abyte, 4), 0);
  for (DWORD nType :
       {PLATFORM_REG_RESOURCE_LIST, PLATFORM_REG_FULL_RESOURCE_DESCRIPTOR}) {
    value.SetType(nType);
    EXPECT_EQ(value.GetValue(pOut, 4), 1);
  }
  EXPECT_TRUE(m_Machine.DebugLines().empty());

  // The size asked for must equal the stored size exactly: with 4 bytes stored, both 3 and 5 are
  // refused. There is no partial copy and no padding.
  EXPECT_EQ(value.GetValue(pOut, 3), 0);
  EXPECT_EQ(value.GetValue(pOut, 5), 0);
  value.SetType(PLATFORM_REG_SZ);
  EXPECT_EQ(value.GetValue(pOut, 4), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines(3, "CRegVal::GetValue(BYTE * &, DWORD): wrong type or size.\n"));

  // A block without bytes breaks the preconditions and changes nothing.
  m_Machine.ClearDebugLines();
  // Null data with a size and real data with size 0 are both refused with one debug line each. The
  // 4 bytes stored earlier stay, so a refused SetValue does not clear the value.
  value.SetValue(static_cast<const BYTE *>(nullptr), 4);
  value.SetValue(abyte, 0);
  EXPECT_EQ(value.GetDataSize(), 4u);
  EXPECT_EQ(m_Machine.DebugLines().size(), 2u);
  EXPECT_TRUE(m_Machine.WarningLines().empty());
}

// The type alone is not enough: two bytes marked as REG_DWORD are refused, and the caller's
// variable keeps its 7 and is not half filled.
TEST_F(RegistryValue, ShortDwordIsRefused) {
  const BYTE abyte[] = {1, 2};
  CRegVal value(abyte, 2);
  value.SetType(PLATFORM_REG_DWORD);
  DWORD dw = 7;
  EXPECT_EQ(value.GetValue(dw), 0);
  EXPECT_EQ(dw, 7u);
}

TEST_F(RegistryValue, BufferAllocation) {
  {
    CRegVal value("old");
    BYTE *p = value.AllocateDataBuffer(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(value.GetDataSize(), 10u);
    // The block that held "old" was released when the new one was taken. A value owns at most one
    // block, and pointers into the former one are no longer valid.
    EXPECT_EQ(m_Machine.LiveBlocks(), 1);

    m_Machine.FailHeapAllocAfter(0);
    // A failed allocation does not bring the former data back: the value ends up without a buffer
    // and with size 0, and no block stays alive.
    EXPECT_EQ(value.AllocateDataBuffer(10), nullptr);
    EXPECT_EQ(value.GetData(), nullptr);
    EXPECT_EQ(value.GetDataSize(), 0u);
    EXPECT_EQ(m_Machine.LiveBlocks(), 0);
    EXPECT_EQ(
        m_Machine.DebugLines(),
        Lines({"CRegVal::AllocateDataBuffer(): HeapAlloc() system call failed.\n"}));
    // Turns the planned failure off again, so the allocations from here on succeed.
    m_Machine.FailHeapAllocAfter(-1);
    // Asking for 0 bytes succeeds with a pointer that is not null, so a caller can tell it from
    // failure by the pointer but not by GetDataSize, which is 0 in both cases.
    ASSERT_NE(value.AllocateDataBuffer(0), nullptr);
    EXPECT_EQ(value.GetDataSize(), 0u);
    value.FreeDataBuffer();
    EXPECT_EQ(value.GetData(), nullptr);
    EXPECT_EQ(value.GetDataSize(), 0u);
    // Leaves a live block behind on purpose, so that the checks after the inner block show the
    // destructor releasing it.
    value.SetValue(DWORD(5));
  }
  EXPECT_EQ(m_Machine.LiveBlocks(), 0);
  EXPECT_EQ(m_Machine.HeapsCreated(), 1);
  EXPECT_EQ(m_Machine.HeapsDestroyed(), 1);
}

// --- Single values and keys -------------------------------------------------

class RegistryKeys : public ::testing::Test {
protected:
  RegistryKeys() : m_Scope(m_Machine) {}
  // A CRegVal that still holds data keeps a block alive, so a test must let such values go out of
  // scope before it calls this. RootCloses checks that the predefined root key is never closed.
  void ExpectAllClosed() {
    EXPECT_EQ(m_Machine.OpenKeyCount(), 0);
    EXPECT_EQ(m_Machine.RootCloses(), 0);
    EXPECT_EQ(m_Machine.LiveBlocks(), 0);
  }
  CFakeRegistry m_Machine;
  CScopedPlatform m_Scope;
};

TEST_F(RegistryKeys, SaveAndLoad) {
  CRegistry reg(PLATFORM_HKEY_LOCAL_MACHINE);
  // SaveKey creates the key path when it is missing. The debug lines record which case applied:
  // the first save creates the key and the next two open the existing one.
  EXPECT_EQ(reg.SaveKey("Software\\Test", "Name", "text"), 1);
  EXPECT_EQ(reg.SaveKey("Software\\Test", "Count", DWORD(42)), 1);
  const BYTE abyte[] = {9, 8, 7};
  EXPECT_EQ(reg.SaveKey("Software\\Test", "Blob", abyte, 3), 1);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::SaveKey(): Disposition is REG_CREATED_NEW_KEY\n",
                   "CRegistry::SaveKey(): Disposition is REG_OPENED_EXISTING_KEY\n",
                   "CRegistry::SaveKey(): Disposition is REG_OPENED_EXISTING_KEY\n"}));

  {
    // The inner block frees the loaded text before ExpectAllClosed counts the live blocks.
    CRegVal value;
    EXPECT_EQ(reg.LoadKey("Software\\Test", "Name", value), 1);
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(PLATFORM_REG_SZ));
    // "text" and its terminator: the terminator was saved with the text and is loaded as part of
    // the data.
    EXPECT_EQ(value.GetDataSize(), 5u);
    const char *pszText = nullptr;
    EXPECT_EQ(value.GetValue(pszText), 1);
    EXPECT_STREQ(pszText, "text");
  }

  DWORD dw = 0;
  EXPECT_EQ(reg.LoadKey("Software\\Test", "Count", dw), 1);
  EXPECT_EQ(dw, 42u);
  BYTE aout[3] = {};
  EXPECT_EQ(reg.LoadKey("Software\\Test", "Blob", aout, 3), 1);
  EXPECT_EQ(std::memcmp(aout, abyte, 3), 0);
  // The conversion must succeed too.
  EXPECT_EQ(reg.LoadKey("Software\\Test", "Name", dw), 0);
  // The blob has three bytes, and a buffer of two is refused just as GetValue refuses a size that
  // does not match.
  EXPECT_EQ(reg.LoadKey("Software\\Test", "Blob", aout, 2), 0);
  ExpectAllClosed();
}

// Each case breaks a later step of LoadKey: opening the key, the first query, then the second.
// Whichever step fails, the value is left without data.
TEST_F(RegistryKeys, LoadFailures) {
  m_Machine.AddText("K", "v", "text");
  struct Case {
    const char *pszSubKey;
    const char *pszValue;
    bool bFailSecond;
    const char *pszLine;
  } cases[] = {
      {"Missing", "v", false, "CRegistry::LoadKey(): RegOpenKeyEx() failed.\n"},
      {"K", "absent", false, "CRegistry::LoadKey(): RegQueryValueEx() failed.\n"},
      {"K", "v", true, "CRegistry::LoadKey(): 2. call to RegQueryValueEx() failed.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszLine);
    // The index 2 lets the first RegQueryValueEx of the load succeed and fails the second one.
    if (c.bFailSecond)
      m_Machine.Fail(CFakeRegistry::CALL_QUERY_VALUE, "K", 2, PLATFORM_ERROR_READ_FAULT);
    m_Machine.ClearDebugLines();
    CRegVal value;
    // The static form takes the root key as its last argument, where the member form uses the key
    // the object holds.
    EXPECT_EQ(
        CRegistry::LoadKey(c.pszSubKey, c.pszValue, value, PLATFORM_HKEY_LOCAL_MACHINE),
        0);
    EXPECT_EQ(m_Machine.DebugLines(), Lines({c.pszLine}));
    EXPECT_EQ(value.GetData(), nullptr);
    EXPECT_EQ(value.GetDataSize(), 0u);
  }
  // Missing arguments break the preconditions; nothing is asked of the system.
  int nCalls = m_Machine.RegCalls();
  CRegVal value;
  EXPECT_EQ(CRegistry::LoadKey(nullptr, "v", value, PLATFORM_HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(CRegistry::LoadKey("K", nullptr, value, PLATFORM_HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(CRegistry::LoadKey("K", "v", value, nullptr), 0);
  // The call counter has not moved: a null key path, value name or root key is turned away before
  // the registry is touched.
  EXPECT_EQ(m_Machine.RegCalls(), nCalls);
  ExpectAllClosed();
}

TEST_F(RegistryKeys, SaveFailures) {
  CRegistry reg(PLATFORM_HKEY_LOCAL_MACHINE);
  // When the create call fails there is no disposition to report, so the failure line stands
  // alone.
  m_Machine.Fail(CFakeRegistry::CALL_CREATE, "Denied", -1, PLATFORM_ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.SaveKey("Denied", "v", "x"), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::SaveKey(): RegCreateKeyEx() failed.\n"}));

  m_Machine.ClearDebugLines();
  m_Machine.Fail(CFakeRegistry::CALL_SET_VALUE, "ReadOnly", -1,
                 PLATFORM_ERROR_ACCESS_DENIED);
  // Here the key is created first and the write fails afterwards. The result is 0, and the key
  // handle must still be closed.
  EXPECT_EQ(reg.SaveKey("ReadOnly", "v", DWORD(1)), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::SaveKey(): Disposition is REG_CREATED_NEW_KEY\n",
                   "CRegistry::SaveKey(): RegSetValueEx() failed.\n"}));
  ExpectAllClosed();
}

TEST_F(RegistryKeys, DeleteValueAndTree) {
  m_Machine.AddText("T", "keep", "1");
  m_Machine.AddText("T", "gone", "2");
  m_Machine.AddText("T\\A\\A1", "x", "3");
  m_Machine.AddKey("T\\A\\A2");
  m_Machine.AddKey("T\\B");
  CRegistry reg(PLATFORM_HKEY_LOCAL_MACHINE);

  // DeleteKey with a value name removes that one value and leaves the key, its other value and its
  // sub-keys in place.
  EXPECT_EQ(reg.DeleteKey("T", "gone"), 1);
  EXPECT_EQ(m_Machine.FindKey("T")->values.size(), 1u);
  // Deleting a value that no longer exists is a failure, not a silent success.
  EXPECT_EQ(reg.DeleteKey("T", "gone"), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::DeleteKey(): RegDeleteValue() failed\n"}));

  m_Machine.ClearDebugLines();
  // A null value name means the key itself. It goes with its remaining value and the nested
  // sub-keys A, A1, A2 and B, without a separate call for each.
  EXPECT_EQ(reg.DeleteKey("T", nullptr), 1);
  EXPECT_EQ(m_Machine.FindKey("T"), nullptr);
  EXPECT_TRUE(m_Machine.DebugLines().empty());

  EXPECT_EQ(reg.DeleteKey("T", nullptr), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::DeleteKey(): RegOpenKeyEx() failed\n"}));
  ExpectAllClosed();
}

TEST_F(RegistryKeys, DeleteStopsAtFirstFailure) {
  m_Machine.AddKey("T\\A");
  m_Machine.AddKey("T\\B");
  // Failing at the first sub-key shows that the delete gives up there: neither A nor B is removed,
  // and T is not deleted from under them.
  m_Machine.Fail(CFakeRegistry::CALL_ENUM_KEY, "T", 0, PLATFORM_ERROR_ACCESS_DENIED);
  EXPECT_EQ(CRegistry::DeleteKey("T", nullptr, PLATFORM_HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::DeleteKey(): RegEnumKey() failed\n"}));
  EXPECT_NE(m_Machine.FindKey("T\\A"), nullptr);
  EXPECT_NE(m_Machine.FindKey("T\\B"), nullptr);

  m_Machine.ClearDebugLines();
  // The failure may be planned before the key exists. With the query refused, the key is left
  // standing even though it has no sub-keys.
  m_Machine.Fail(CFakeRegistry::CALL_QUERY_INFO, "U", -1, PLATFORM_ERROR_ACCESS_DENIED);
  m_Machine.AddKey("U");
  EXPECT_EQ(CRegistry::DeleteKey("U", nullptr, PLATFORM_HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::DeleteKey(): RegQueryInfoKey() failed.\n"}));
  EXPECT_NE(m_Machine.FindKey("U"), nullptr);
  ExpectAllClosed();
}

TEST_F(RegistryKeys, HasEntries) {
  m_Machine.AddKey("Empty");
  m_Machine.AddText("Full", "a", "1");
  m_Machine.AddText("Full", "b", "2");
  m_Machine.AddKey("Full\\Sub");
  m_Machine.AddKey("OnlyKeys\\Sub");
  CRegistry reg(PLATFORM_HKEY_LOCAL_MACHINE);

  // Both counters start at 9, so the zeros checked below must have been written by HasEntries.
  DWORD nSubKeys = 9, nValues = 9;
  EXPECT_EQ(reg.HasEntries("Empty", &nSubKeys, &nValues), 0);
  EXPECT_EQ(nSubKeys, 0u);
  EXPECT_EQ(nValues, 0u);
  EXPECT_EQ(reg.HasEntries("Full", &nSubKeys, &nValues), 1);
  EXPECT_EQ(nSubKeys, 1u);
  EXPECT_EQ(nValues, 2u);
  // The counters are optional, and a sub-key without a value beside it is enough for a result of
  // 1.
  EXPECT_EQ(reg.HasEntries("OnlyKeys", nullptr, nullptr), 1);
  EXPECT_TRUE(m_Machine.DebugLines().empty());

  nSubKeys = nValues = 9;
  // A missing key gives 0 just as an empty one does, and the counters are set to 0 as well. A
  // caller that needs to tell the two apart has the debug line to go by.
  EXPECT_EQ(reg.HasEntries("Missing", &nSubKeys, &nValues), 0);
  EXPECT_EQ(nSubKeys, 0u);
  EXPECT_EQ(nValues, 0u);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::HasEntries(): RegOpenKeyEx() failed\n"}));
  m_Machine.ClearDebugLines();
  m_Machine.Fail(CFakeRegistry::CALL_QUERY_INFO, "Full", -1,
                 PLATFORM_ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.HasEntries("Full", &nSubKeys, &nValues), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::HasEntries(): RegQueryInfoKey() failed.\n"}));
  ExpectAllClosed();
}

TEST_F(RegistryKeys, ConnectAndKeyAccessors) {
  CRegistry reg(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.GetKey(), PLATFORM_HKEY_LOCAL_MACHINE);
  CRegistry copy(reg);
  EXPECT_EQ(copy.GetKey(), PLATFORM_HKEY_LOCAL_MACHINE);

  m_Machine.Fail(CFakeRegistry::CALL_CONNECT, "far", -1, 53);
  // The fake knows a connection without a machine name as "(local)", while the message CRegistry
  // writes for it says "(self)".
  m_Machine.Fail(CFakeRegistry::CALL_CONNECT, "(local)", -1, 53);
  EXPECT_EQ(reg.Connect("far", PLATFORM_HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(reg.Connect(nullptr, PLATFORM_HKEY_LOCAL_MACHINE), 0);
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::Connect(): failed to connect to \"far\"\n",
                   "CRegistry::Connect(): failed to connect to \"(self)\"\n"}));
  // After a failed Connect the object keeps the key it had and can go on being used with it.
  EXPECT_EQ(reg.GetKey(), PLATFORM_HKEY_LOCAL_MACHINE);

  EXPECT_EQ(reg.Connect("near", PLATFORM_HKEY_LOCAL_MACHINE), 1);
  // A successful Connect replaces the held key with the new one, and later calls such as LoadKey
  // below start from there.
  HKEY hConnected = reg.GetKey();
  EXPECT_NE(hConnected, PLATFORM_HKEY_LOCAL_MACHINE);
  m_Machine.AddText("K", "v", "seen");
  {
    CRegVal value;
    EXPECT_EQ(reg.LoadKey("K", "v", value), 1);
  }

  // SetKey returns the key it replaces, which lets the caller take the connected key back before
  // closing it.
  EXPECT_EQ(reg.SetKey(PLATFORM_HKEY_LOCAL_MACHINE), hConnected);
  // The connected key belongs to the caller, who closes it.
  EXPECT_EQ(m_Machine.RegCloseKey(hConnected), PLATFORM_OK);
  ExpectAllClosed();
}

// --- The collection key finder ----------------------------------------------

namespace {

// The key that each search starts from. The tests build their collections below it, and some put
// values on the key itself.
const char *const COLLECTIONS = "Software\\Microsoft\\HTML Help Collections";

// Sets up collections as the finder expects them: a value holds the path of the collection, and
// the default value of the same key holds its title.
class CollectionFinder : public ::testing::Test {
protected:
  CollectionFinder() : m_Scope(m_Machine) {}

  void AddCollection(const std::string &keyPath, const std::string &colPath,
                     const std::string &title) {
    std::string path = std::string(COLLECTIONS) + "\\" + keyPath;
    m_Machine.AddText(path, "Filename", colPath);
    m_Machine.SetDefault(path, title);
  }

  // Runs a search the way the collections table does.
  std::string Find(const char *pszColPath, int *pbFound = nullptr,
                   BOOL *pbResult = nullptr) {
    // A new finder for every search: m_bFound and the title are its state, and the checks that
    // follow pin down what they are before a search.
    CCollectionKeyFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
    EXPECT_EQ(finder.m_bFound, 0);
    EXPECT_STREQ(finder.m_szDefaultValue, "");
    EXPECT_EQ(finder.m_pszMatch, nullptr);
    BOOL bResult =
        finder.FindKeyByValue(pszColPath, COLLECTIONS, REGWALK_VALUES | REGWALK_KEYS);
    // This compares addresses: the finder keeps the caller's pointer and not a copy of the text,
    // so the path must stay alive for the whole search.
    EXPECT_EQ(finder.m_pszMatch, pszColPath);
    if (pbFound)
      *pbFound = finder.m_bFound;
    if (pbResult)
      *pbResult = bResult;
    // The result is 0 exactly when a match stopped the walk.
    EXPECT_EQ(bResult, finder.m_bFound ? 0 : 1);
    EXPECT_EQ(m_Machine.OpenKeyCount(), 0);
    // Returning a std::string copies the title out of the finder, whose buffer ends with this
    // function.
    return finder.m_bFound ? finder.m_szDefaultValue : "(none)";
  }

  CFakeRegistry m_Machine;
  CScopedPlatform m_Scope;
};

} // namespace

// Walk order is depth first, so the collection nested below A is reached before its equal B,
// though it lies deeper. The search stops at the first match and never gets to "Later Title".
TEST_F(CollectionFinder, FirstMatchInWalkOrderWins) {
  AddCollection("A", "C:\\Other.col", "Other");
  AddCollection("A\\Deep", "C:\\MSDN\\msdn.col", "Deep Title");
  AddCollection("B", "C:\\MSDN\\msdn.col", "Later Title");
  EXPECT_EQ(Find("C:\\MSDN\\msdn.col"), "Deep Title");
  EXPECT_EQ(Find("C:\\Other.col"), "Other");
  EXPECT_TRUE(m_Machine.WarningLines().empty());
}

TEST_F(CollectionFinder, StartKeysOwnValuesComeFirst) {
  AddCollection("A", "C:\\x.col", "In A");
  // Added after A but found first: the values of a key are read before its sub-keys, whatever the
  // order in which they were created.
  m_Machine.AddText(COLLECTIONS, "Filename", "C:\\x.col");
  m_Machine.SetDefault(COLLECTIONS, "At the top");
  EXPECT_EQ(Find("C:\\x.col"), "At the top");
}

TEST_F(CollectionFinder, MatchIgnoresLetterCaseAndValueName) {
  std::string path = std::string(COLLECTIONS) + "\\K";
  // The path sits under a name other than "Filename": the finder compares the data of the values
  // and takes no notice of what they are called.
  m_Machine.AddText(path, "Anything", "C:\\Program Files\\MSDN\\MSDN.COL");
  m_Machine.SetDefault(path, "MSDN Library");
  EXPECT_EQ(Find("c:\\program files\\msdn\\msdn.col"), "MSDN Library");
  // A prefix is not a match.
  EXPECT_EQ(Find("c:\\program files\\msdn\\msdn.co"), "(none)");
}

TEST_F(CollectionFinder, TooLongTitleIsPassedOver) {
  // 260 characters need 261 bytes with the terminator, one more than fits. The title is not cut
  // short; the match is dropped and the walk goes on, so B can still answer.
  AddCollection("A", "C:\\x.col", std::string(260, 't'));
  EXPECT_EQ(Find("C:\\x.col"), "(none)");
  AddCollection("B", "C:\\x.col", "Short");
  EXPECT_EQ(Find("C:\\x.col"), "Short");
  // 259 characters and the terminator still fit.
  AddCollection("0", "C:\\y.col", std::string(259, 'u'));
  EXPECT_EQ(Find("C:\\y.col"), std::string(259, 'u'));
}

// A matches by path but has no default value to use as a title. The match does not count, and the
// walk moves on to B.
TEST_F(CollectionFinder, KeyWithoutTitleIsPassedOver) {
  m_Machine.AddText(std::string(COLLECTIONS) + "\\A", "Filename", "C:\\x.col");
  AddCollection("B", "C:\\x.col", "Has a title");
  EXPECT_EQ(Find("C:\\x.col"), "Has a title");
}

TEST_F(CollectionFinder, NonTextValuesAreIgnored) {
  const char szPath[] = "C:\\x.col";
  // sizeof includes the terminator, so the bytes are exactly those of the text value; the type
  // REG_BINARY alone keeps them from matching.
  std::vector<uint8_t> bytes(szPath, szPath + sizeof szPath);
  std::string a = std::string(COLLECTIONS) + "\\A";
  m_Machine.AddBytes(a, "Filename", PLATFORM_REG_BINARY, bytes);
  m_Machine.AddDword(a, "Number", 7);
  // A text value with no bytes at all must be passed over like the others and must not end the
  // walk.
  m_Machine.AddBytes(a, "Empty", PLATFORM_REG_SZ, {});
  m_Machine.SetDefault(a, "Binary");
  EXPECT_EQ(Find(szPath), "(none)");
  AddCollection("B", szPath, "Text");
  EXPECT_EQ(Find(szPath), "Text");
}

TEST_F(CollectionFinder, FirstTextOfAListCounts) {
  std::string a = std::string(COLLECTIONS) + "\\A";
  // The literal adds a zero of its own after the written one, which gives the double zero that
  // closes a list: 8 + 1 + 6 + 1 + 1 = 17 bytes.
  const char list[] = "C:\\x.col\0second\0";
  m_Machine.AddBytes(a, "Files", PLATFORM_REG_MULTI_SZ,
                     std::vector<uint8_t>(list, list + sizeof list));
  m_Machine.SetDefault(a, "Listed");
  EXPECT_EQ(Find("C:\\x.col"), "Listed");
  EXPECT_EQ(Find("second"), "(none)");
}

TEST_F(CollectionFinder, NoMatch) {
  AddCollection("A", "C:\\a.col", "A");
  // Both start at the opposite of what is expected, so the checks show that the search really set
  // them.
  int bFound = 1;
  BOOL bResult = 0;
  EXPECT_EQ(Find("C:\\missing.col", &bFound, &bResult), "(none)");
  EXPECT_EQ(bFound, 0);
  EXPECT_EQ(bResult, 1);
}

// The walk also returns 0 when its start key can't be opened, so a 0 is no proof of a match:
// m_bFound has to be asked. For the same reason this test does not go through Find, which expects
// 0 to go with a match.
TEST_F(CollectionFinder, MissingCollectionsKey) {
  CCollectionKeyFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(
      finder.FindKeyByValue("C:\\a.col", COLLECTIONS, REGWALK_VALUES | REGWALK_KEYS), 0);
  EXPECT_EQ(finder.m_bFound, 0);
  EXPECT_STREQ(finder.m_szDefaultValue, "");
  EXPECT_EQ(m_Machine.DebugLines(),
            Lines({"CRegistry::RegistryTreeWalk(): initial RegOpenKeyEx() failed.\n"}));
}

TEST_F(CollectionFinder, KeyHookFollowsTheFoundFlag) {
  CCollectionKeyFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
  // The key hook itself looks for nothing. It keeps the walk going until the value hook has found
  // a match and then prevents further keys from being opened.
  EXPECT_EQ(finder.OnKeyHit("any", 0), 1);
  finder.m_bFound = 1;
  EXPECT_EQ(finder.OnKeyHit("any", 0), 0);
}

// --- Many collections in one walk -------------------------------------------

namespace {

// The registry of the finder cases above at once: keys in walk order, a
// path listed twice, letters in other cases, a title too long, a key
// without a title, non-text values and a list.
class CollectionTitles : public CollectionFinder {
protected:
  // The base fixture is constructed first, so the machine and its scope are ready when the
  // collections are added here.
  CollectionTitles() {
    AddCollection("A", "C:\\Other.col", "Other");
    AddCollection("A\\Deep", "C:\\MSDN\\msdn.col", "Deep Title");
    AddCollection("B", "C:\\MSDN\\msdn.col", "Later Title");
    AddCollection("C", "C:\\PROGRAM FILES\\X.COL", "Capitals");
    AddCollection("D", "C:\\long.col", std::string(260, 't'));
    AddCollection("E", "C:\\long.col", "Short");
    m_Machine.AddText(std::string(COLLECTIONS) + "\\F", "Filename", "C:\\untitled.col");
    AddCollection("G", "C:\\untitled.col", "Titled later");
    const char szPath[] = "C:\\binary.col";
    const std::string h = std::string(COLLECTIONS) + "\\H";
    m_Machine.AddBytes(h, "Filename", PLATFORM_REG_BINARY,
                       std::vector<uint8_t>(szPath, szPath + sizeof szPath));
    m_Machine.SetDefault(h, "Binary");
    const char list[] = "C:\\listed.col\0second.col\0";
    const std::string i = std::string(COLLECTIONS) + "\\I";
    m_Machine.AddBytes(i, "Files", PLATFORM_REG_MULTI_SZ,
                       std::vector<uint8_t>(list, list + sizeof list));
    m_Machine.SetDefault(i, "Listed");
  }

  // Every path asked for in one walk, each answer as Find gives it.
  std::vector<std::string> FindAll(const std::vector<const char *> &paths) {
    // The paths are handed over in order, and GetFound takes the same position: answer n belongs
    // to paths[n]. A path without a title gives null, and so does the position just past the last
    // path.
    CCollectionTitleFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
    for (const char *pszPath : paths)
      finder.AddMatch(pszPath);
    finder.FindKeysByValues(COLLECTIONS, REGWALK_VALUES | REGWALK_KEYS);
    EXPECT_EQ(m_Machine.OpenKeyCount(), 0);
    // The titles are copied into strings because the finder, which hands out plain pointers, ends
    // with this function.
    std::vector<std::string> found;
    for (size_t n = 0; n < paths.size(); ++n)
      found.push_back(finder.GetFound(n) ? finder.GetFound(n) : "(none)");
    EXPECT_EQ(finder.GetFound(paths.size()), nullptr);
    return found;
  }
};

} // namespace

TEST_F(CollectionTitles, OneWalkAnswersEveryPathAsItsOwnSearchWould) {
  // Besides the paths that are present, the list asks for one path twice in different letter case,
  // for the second text of a list and for a path cut short by one letter.
  const std::vector<const char *> paths = {
      "C:\\MSDN\\msdn.col", "c:\\program files\\x.col", "C:\\long.col",
      "C:\\untitled.col",   "C:\\binary.col",           "C:\\listed.col",
      "second.col",         "C:\\missing.col",          "C:\\Other.col",
      "C:\\msdn\\MSDN.col", "C:\\MSDN\\msdn.co",        ""};
  const std::vector<std::string> together = FindAll(paths);
  for (size_t n = 0; n < paths.size(); ++n)
    EXPECT_EQ(together[n], Find(paths[n])) << paths[n];
  // The loop compares the two finders with each other and would pass if both were wrong in the
  // same way, so these fixed titles anchor it. Entry 9 is entry 0 in other letter case: one key
  // must answer both.
  EXPECT_EQ(together[0], "Deep Title");
  EXPECT_EQ(together[9], "Deep Title");
}

TEST_F(CollectionTitles, OnePathCostsTheSameCallsAsTheFinderAlone) {
  // The walk stops where the finder's own stops, with the same calls on the
  // way: once every path has its title nothing more is read.
  for (const char *pszPath : {"C:\\Other.col", "C:\\long.col", "C:\\missing.col"}) {
    // The first path is found at the first sub-key, the second after a title that is too long was
    // passed over, and the third not at all, which makes the walk run to its end.
    const int nBefore = m_Machine.RegCalls();
    Find(pszPath);
    const int nAlone = m_Machine.RegCalls() - nBefore;
    FindAll({pszPath});
    // What remains after taking off the calls before and those of Find is the cost of FindAll.
    // With, say, 100 calls before and 20 for Find, the counter must now stand at 140.
    EXPECT_EQ(m_Machine.RegCalls() - nBefore - nAlone, nAlone) << pszPath;
  }
}

TEST_F(CollectionTitles, NothingToFindStopsAtTheFirstKey) {
  CCollectionTitleFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
  // With no path outstanding the key hook says stop at once. As soon as a path is added it lets
  // the walk go on, so paths must be added before the walk starts.
  EXPECT_EQ(finder.OnKeyHit("any", 0), 0);
  finder.AddMatch("C:\\a.col");
  EXPECT_EQ(finder.OnKeyHit("any", 0), 1);
}
