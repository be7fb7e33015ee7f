// ArenaTest.cpp - a parsed tree lives in its parser's arena: nodes, shared
// names, one-run values and the children and attribute lists. Editing such a tree
// afterwards moves what changes to the heap; deleting and re-parsing must
// free exactly what the heap holds (a wrong free aborts, and the sanitizer
// build names it).
#include "markup/Arena.h"
#include "MarkupTestUtil.h"
#include "MemoryPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kDocument[] = "<XML>\r\n"
                         "   <Entry>\r\n"
                         "      <Name value=\"first\"/>\r\n"
                         "      <Count value=3/>\r\n"
                         "   </Entry>\r\n"
                         "   <Entry>\r\n"
                         "      <Name value=\"second\"/>\r\n"
                         "   </Entry>\r\n"
                         "</XML>\r\n";

// Every kind of change to a parsed tree, then the document written out.
TEST(Arena, ParsedTreeTakesEveryEdit) {
  CParser parser;
  ASSERT_EQ(1, parser.ParseBuffer(kDocument));
  CParserElement *pXml = parser.Root()->FindElement("XML");
  ASSERT_NE(pXml, nullptr);
  CParserElement *pFirst = static_cast<CParserElement *>(pXml->Object(0));
  CParserElement *pName = pFirst->FindElement("Name");
  ASSERT_NE(pName, nullptr);
  // A borrowed name and value replaced, grown and emptied.
  ASSERT_EQ(1, pFirst->SetText("First"));
  CParserAttribute *pValue = pName->FindAttribute("value");
  ASSERT_NE(pValue, nullptr);
  ASSERT_EQ(1, pValue->ValueString().Append(" and more"));
  pName->Attribute(0)->TextString().AppendChar('s');
  pFirst->FindElement("Count")->FindAttribute("value")->SetValue("three");
  // Lists made in the arena grown, reordered and shrunk.
  ASSERT_NE(pName->AddAttribute("extra", 7), nullptr);
  ASSERT_NE(pFirst->AddElement("Added"), nullptr);
  ASSERT_NE(pXml->InsertElement(0, "Front"), nullptr);
  ASSERT_NE(pXml->MoveObject(0, pXml->Object(2)), nullptr);
  ASSERT_EQ(1, pXml->DeleteObject(1));
  EXPECT_EQ("<XML>\r\n"
            "   <Entry>\r\n"
            "      <Name value=\"second\"/>\r\n"
            "   </Entry>\r\n"
            "   <First>\r\n"
            "      <Name values=\"first and more\" extra=7/>\r\n"
            "      <Count value=\"three\"/>\r\n"
            "      <Added/>\r\n"
            "   </First>\r\n"
            "</XML>\r\n",
            WriteToString(parser));
  // The edited tree goes with the next parse.
  ASSERT_EQ(1, parser.ParseBuffer(kDocument));
  EXPECT_EQ(kDocument, WriteToString(parser));
}

// Large, small, then large again: the kept blocks are reused or trimmed,
// and every tree reads back whole.
TEST(Arena, ParsesOfChangingSizeReuseTheBlocks) {
  std::string large = "<XML>\r\n";
  for (int i = 0; i < 20000; ++i)
    large += "   <Entry value=\"" + std::to_string(i) + " with a longer text\"/>\r\n";
  large += "</XML>\r\n";
  const std::string small = kDocument;
  CParser parser;
  const std::string *const apTexts[] = {&large, &small, &large};
  for (const std::string *pText : apTexts) {
    ASSERT_EQ(1, parser.ParseBuffer(pText->c_str()));
    EXPECT_EQ(*pText, WriteToString(parser));
  }
  EXPECT_EQ(20000, parser.Root()->FindElement("XML")->ObjectCount());
}

// A failed parse deletes the arena nodes it made and keeps what was done.
TEST(Arena, FailedParseKeepsTheCompletedNodes) {
  CParser parser;
  CDiagnosticLog log(parser);
  EXPECT_EQ(0, parser.ParseBuffer("<A value=\"1\"/>\r\n<B value=\"2\"><C value=3/>"));
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ("Missing end tag 'B'.", log.items[0].text);
  EXPECT_EQ("<A value=\"1\"/>\r\n", WriteToString(parser));
}

// Every element and attribute of one name borrows one copy of it; a change
// to one node's name, through any member that writes, leaves every other
// node's name as it was. Both modes build the tree alike.
TEST(Arena, SharedNamesChangeOneNodeAtATime) {
  const char kNames[] = "<XML>\r\n"
                        "   <Name value=\"a\"/>\r\n"
                        "   <Name value=\"b\"/>\r\n"
                        "   <Name value=\"c\"/>\r\n"
                        "</XML>\r\n";
  struct Case {
    const char *pszName;
    void (*change)(CQuickString &);
    const char *pszElement;
    const char *pszAttribute;
  };
  const Case cases[] = {
      {"AppendChar", [](CQuickString &s) { s.AppendChar('s'); }, "Names", "values"},
      {"Append", [](CQuickString &s) { s.Append("X"); }, "NameX", "valueX"},
      {"Assign", [](CQuickString &s) { s.Assign("Other"); }, "Other", "Other"},
      {"SetCapacity", [](CQuickString &s) { s.SetCapacity(64); }, "Name", "value"},
      {"Append then TrimRight",
       [](CQuickString &s) {
         s.Append("  ");
         s.TrimRight();
       },
       "Name", "value"},
      {"TrimLeft", [](CQuickString &s) { s.TrimLeft(); }, "Name", "value"},
      {"Empty", [](CQuickString &s) { s.Empty(); }, "", ""},
  };
  for (int nMode : {PARSER_MODE_PLAIN, PARSER_MODE_GENERAL}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.pszName);
      SCOPED_TRACE(nMode);
      CParser parser(nMode);
      ASSERT_EQ(1, parser.ParseBuffer(kNames));
      CParserElement *pXml = parser.Root()->FindElement("XML");
      ASSERT_NE(pXml, nullptr);
      ASSERT_EQ(3, pXml->ObjectCount());
      CParserElement *apNames[3];
      for (int i = 0; i < 3; ++i)
        apNames[i] = static_cast<CParserElement *>(pXml->Object(i));
      // Shared, not copied per node.
      EXPECT_EQ(apNames[0]->Text(), apNames[2]->Text());
      EXPECT_EQ(apNames[0]->Attribute(0)->Text(), apNames[2]->Attribute(0)->Text());
      c.change(apNames[1]->TextString());
      c.change(apNames[1]->Attribute(0)->TextString());
      EXPECT_STREQ(c.pszElement, apNames[1]->Text());
      EXPECT_STREQ(c.pszAttribute, apNames[1]->Attribute(0)->Text());
      for (int i : {0, 2}) {
        EXPECT_STREQ("Name", apNames[i]->Text());
        EXPECT_STREQ("value", apNames[i]->Attribute(0)->Text());
      }
    }
  }
}

TEST(Arena, NodesAreToldApartByAddress) {
  CMarkupArena arena;
  CParserElement *pArenaNode = new (arena) CParserElement(nullptr, "a");
  CParserElement *pHeapNode = new CParserElement(nullptr, "b");
  ASSERT_NE(pArenaNode, nullptr);
  EXPECT_TRUE(CMarkupArena::IsArenaNode(pArenaNode));
  EXPECT_FALSE(CMarkupArena::IsArenaNode(pHeapNode));
  // Small and large texts, and a node after each: all aligned as promised.
  for (size_t n : {0u, 1u, 7u, 100u, 70000u}) {
    const std::string text(n, 'x');
    const char *pCopy = arena.CopyText(text.c_str(), n);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(text, pCopy);
    void *pNode = arena.AllocateNode(sizeof(CParserAttribute));
    ASSERT_NE(pNode, nullptr);
    EXPECT_TRUE(CMarkupArena::IsArenaNode(pNode));
  }
  delete pArenaNode;
  delete pHeapNode;
}

// A machine that notes the stretches it is asked to map ahead.
class CPrefaultLog : public CMemoryPlatform {
public:
  std::vector<std::pair<uintptr_t, size_t>> calls;
  void PrefaultForWrite(void *p, size_t nSize) override {
    calls.emplace_back(reinterpret_cast<uintptr_t>(p), nSize);
  }
  // Whether the n bytes at p lie in what was mapped (a piece may begin in
  // one stretch and end in the next).
  bool Covers(uintptr_t p, size_t n) const {
    std::vector<std::pair<uintptr_t, size_t>> sorted = calls;
    std::sort(sorted.begin(), sorted.end());
    uintptr_t nFrom = p;
    for (const auto &call : sorted)
      if (call.first <= nFrom && nFrom < call.first + call.second)
        nFrom = call.first + call.second;
    return nFrom >= p + n;
  }
};

struct CTaken {
  uintptr_t p;
  size_t n;
};

// Nodes, texts and arrays until nTotal bytes are taken, as a parse takes
// them; each piece is noted.
void TakeSmallPieces(CMarkupArena &arena, size_t nTotal, std::vector<CTaken> &taken) {
  const std::string text(30, 't');
  for (size_t nTaken = 0; nTaken < nTotal;) {
    void *pNode = arena.AllocateNode(96);
    char *pText = arena.CopyText(text.c_str(), text.size());
    void *pArray = arena.AllocateArray(64);
    ASSERT_TRUE(pNode && pText && pArray);
    taken.push_back({reinterpret_cast<uintptr_t>(pNode), 96});
    taken.push_back({reinterpret_cast<uintptr_t>(pText), text.size() + 1});
    taken.push_back({reinterpret_cast<uintptr_t>(pArray), 64});
    nTaken += 96 + text.size() + 1 + 64;
  }
}

// Everything handed out was mapped ahead, each stretch once and a stretch
// at a time: the unused rest of a large block is never mapped, so that a
// parse holds little more memory than it fills.
TEST(Arena, MapsEachStretchAheadOnceAsItIsReached) {
  CPrefaultLog machine;
  CMarkupArena arena;
  std::vector<CTaken> taken;
  TakeSmallPieces(arena, 12u << 20, taken);
  ASSERT_FALSE(machine.calls.empty());
  for (const auto &call : machine.calls)
    EXPECT_LE(call.second, (size_t)(1536u << 10)) << "a stretch, not a block";
  std::vector<std::pair<uintptr_t, size_t>> sorted = machine.calls;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first)
        << "mapped twice";
  // The pieces lie in blocks one after another: check them against the
  // stretches in address order.
  std::vector<std::pair<uintptr_t, size_t>> merged;
  for (const auto &call : sorted)
    if (!merged.empty() && merged.back().first + merged.back().second == call.first)
      merged.back().second += call.second;
    else
      merged.push_back(call);
  size_t nUncovered = 0;
  for (const CTaken &piece : taken) {
    auto it =
        std::upper_bound(merged.begin(), merged.end(), std::make_pair(piece.p, SIZE_MAX));
    nUncovered += it == merged.begin() ||
                  piece.p + piece.n > std::prev(it)->first + std::prev(it)->second;
  }
  EXPECT_EQ(0u, nUncovered);
  // The stretches reach at most a stretch and a half past the last piece.
  const CTaken &last = taken.back();
  uintptr_t nMappedEnd = 0;
  for (const auto &range : merged)
    if (range.first <= last.p && last.p < range.first + range.second)
      nMappedEnd = range.first + range.second;
  ASSERT_NE(0u, nMappedEnd);
  EXPECT_LE(nMappedEnd - (last.p + last.n), (size_t)(1536u << 10));

  // Texts larger than a stretch and than a block: each mapped whole.
  for (size_t n : {(size_t)(3u << 20), (size_t)(6u << 20)}) {
    const std::string large(n, 'x');
    const char *pCopy = arena.CopyText(large.c_str(), n);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(machine.Covers(reinterpret_cast<uintptr_t>(pCopy), n + 1)) << n;
    EXPECT_EQ(large, pCopy);
  }
}

// A rewound arena builds the next document in memory already mapped: the
// same pieces again ask for nothing more.
TEST(Arena, RewoundBlocksAreNotMappedAgain) {
  CPrefaultLog machine;
  CMarkupArena arena;
  std::vector<CTaken> first, second;
  TakeSmallPieces(arena, 6u << 20, first);
  const size_t nCalls = machine.calls.size();
  arena.Rewind();
  TakeSmallPieces(arena, 6u << 20, second);
  EXPECT_EQ(nCalls, machine.calls.size());
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first.back().p, second.back().p);
}

} // namespace
