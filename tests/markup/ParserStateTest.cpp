// Tests of a parser's own state: the fields a new parser starts with, what
// Reset and BeginParse set, the mismatch switch, and the stack that a
// hostile nesting may use.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

// Opens the fields of a parser to the tests.
class CExposedParser : public CParser {
public:
  using CParser::m_bStopOnMismatch;
  using CParser::m_cBang;
  using CParser::m_cCR;
  using CParser::m_cDash;
  using CParser::m_cEnd;
  using CParser::m_cEntity;
  using CParser::m_cLF;
  using CParser::m_cQuestion;
  using CParser::m_cSlash;
  using CParser::m_cTagClose;
  using CParser::m_cTagOpen;
  using CParser::m_Entities;
  using CParser::m_nWrapWidth;
  using CParser::m_pBuf;
  using CParser::m_pBufStart;
  using CParser::m_pfnReport;
  using CParser::m_pReportUserData;
  using CParser::m_pszIndent;
};

// Does nothing when called; the Reset test needs only its address, to see that the callback is
// still registered.
void IgnoreReport(int, const char *, int, int, void *) {}

TEST(ParserState, ANewParserStartsWithTheDocumentedFields) {
  CExposedParser parser;
  // The expected literal would end at a 0 byte, so m_cEnd is compared on its own below.
  EXPECT_EQ(
      std::string("<>/!?-\r\n"),
      std::string({parser.m_cTagOpen, parser.m_cTagClose, parser.m_cSlash, parser.m_cBang,
                   parser.m_cQuestion, parser.m_cDash, parser.m_cCR, parser.m_cLF}));
  EXPECT_EQ('\0', parser.m_cEnd);
  EXPECT_EQ('&', parser.m_cEntity);
  EXPECT_STREQ("   ", parser.m_pszIndent);
  EXPECT_EQ(80, parser.m_nWrapWidth);
  EXPECT_EQ(1, parser.m_bStopOnMismatch);
  EXPECT_EQ(PARSER_MODE_PLAIN, parser.Mode());
  EXPECT_STREQ("", parser.Root()->Text());
  EXPECT_EQ(nullptr, parser.Root()->Parent());
  EXPECT_EQ(0, parser.Root()->ObjectCount());
  EXPECT_EQ(TOKEN_NONE, parser.Token().Kind());
  EXPECT_EQ(nullptr, parser.m_pBufStart);
  EXPECT_EQ(nullptr, parser.m_pBuf);
  // Line and column 0 mean that no parse has begun; BeginParse sets both to 1.
  EXPECT_EQ(0, parser.Line());
  EXPECT_EQ(0, parser.Column());
  EXPECT_EQ(nullptr, parser.m_pfnReport);
  EXPECT_EQ(nullptr, parser.m_pReportUserData);

  // The entity table: 67 buckets ignoring case, five names, each pointing
  // at a one-character text.
  EXPECT_EQ(67u, parser.m_Entities.BucketCount());
  EXPECT_EQ(0, parser.m_Entities.IsCaseSensitive());
  std::vector<std::string> entries;
  CStringHashEntry *pPosition = parser.m_Entities.StartIteration();
  // NextEntry moves pPosition on through its reference argument, and the loop ends when that
  // becomes null.
  while (pPosition) {
    const char *pszKey = nullptr;
    intptr_t nValue = 0;
    parser.m_Entities.NextEntry(pPosition, pszKey, nValue);
    // The table stores integers; here each one is the address of the replacement text.
    entries.push_back(std::string(pszKey) + "=" + reinterpret_cast<const char *>(nValue));
  }
  // The comparison includes the order of iteration, so a change to the hash, the bucket count or
  // the order of insertion can fail it even with the same five entries.
  EXPECT_EQ(std::vector<std::string>({"apos='", "quot=\"", "gt=>", "lt=<", "amp=&"}),
            entries);
}

TEST(ParserState, ResetEmptiesTheDocumentAndKeepsTheCallback) {
  CExposedParser parser;
  int nUser = 0;
  parser.SetReportCallback(&IgnoreReport, &nUser);
  // Leaves two objects under the root, the element and the text, which the refused null buffer
  // must not disturb.
  ASSERT_EQ(1, parser.ParseBuffer("<a x=1/>text"));
  // No buffer: false, and the document stays as it was.
  EXPECT_EQ(0, parser.ParseBuffer(nullptr));
  EXPECT_EQ(2, parser.Root()->ObjectCount());
  // Gives the root an attribute of its own, so that the check after Reset covers attributes as
  // well as children.
  parser.Root()->AddAttribute("extra", 2);
  EXPECT_NE(TOKEN_NONE, parser.Token().Kind());
  parser.Reset();
  EXPECT_EQ(TOKEN_NONE, parser.Token().Kind());
  EXPECT_EQ(0, parser.Root()->ObjectCount());
  EXPECT_EQ(0, parser.Root()->AttributeCount());
  EXPECT_EQ(0, parser.Line());
  EXPECT_EQ(0, parser.Column());
  EXPECT_EQ(nullptr, parser.m_pBufStart);
  EXPECT_EQ(nullptr, parser.m_pBuf);
  EXPECT_EQ(&IgnoreReport, parser.m_pfnReport);
  EXPECT_EQ(&nUser, parser.m_pReportUserData);

  // BeginParse starts at the buffer's first byte on line 1, column 1, and
  // names the root afresh.
  const char kText[] = "<b/>";
  CParserElement stranger;
  // The wrong name and parent are set on purpose: only a BeginParse that writes both fields passes
  // the checks below.
  parser.Root()->SetText("renamed");
  parser.Root()->SetParent(&stranger);
  // BeginParse takes no argument and reads its start from this field, so it has to be set first.
  parser.m_pBufStart = kText;
  EXPECT_EQ(1, parser.BeginParse());
  EXPECT_EQ(kText, parser.m_pBuf);
  EXPECT_EQ(1, parser.Line());
  EXPECT_EQ(1, parser.Column());
  EXPECT_STREQ("[Root]", parser.Root()->Text());
  EXPECT_EQ(nullptr, parser.Root()->Parent());
  EXPECT_EQ(1, parser.EndParse());
}

TEST(ParserState, WithoutStopOnMismatchAWrongEndTagIsReportedAndSkipped) {
  CExposedParser parser;
  parser.m_bStopOnMismatch = 0;
  CDiagnosticLog log(parser);
  // The first </a> arrives while b is open: it is reported and dropped, then </b> closes b and the
  // last </a> closes a. The tag fills columns 7 to 10, so the report, made after reading it, gives
  // column 11.
  ASSERT_EQ(1, parser.ParseBuffer("<a><b></a></b></a>"));
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(107, log.items[0].nCode);
  EXPECT_EQ("Expecting end tag 'b'. Found end tag 'a' instead.", log.items[0].text);
  EXPECT_EQ(11, log.items[0].nColumn);
  CParserElement *pB = parser.Root()->FindElement("a\\b");
  ASSERT_NE(nullptr, pB);
  EXPECT_EQ(0, pB->ObjectCount());
}

// Carries the input to the thread and the results back. nAnswer starts at -1 so that a parse that
// never ran cannot pass for one that answered 0.
struct CDeepParse {
  std::string text;
  int nAnswer = -1;
  size_t nDiagnostics = 0;
  int nKept = 0;
};

// Parser and log are locals, so building the tree and destroying it both happen on the small
// stack. The results are copied out before either goes.
void DeepParse(CDeepParse &run) {
  CParser parser;
  CDiagnosticLog log(parser);
  run.nAnswer = parser.ParseBuffer(run.text.c_str());
  run.nDiagnostics = log.items.size();
  run.nKept = parser.Root()->ObjectCount();
}

#if defined(_WIN32)
unsigned __stdcall DeepParseThread(void *pArgument) {
  DeepParse(*static_cast<CDeepParse *>(pArgument));
  return 0;
}
#else
void *DeepParseThread(void *pArgument) {
  DeepParse(*static_cast<CDeepParse *>(pArgument));
  return nullptr;
}
#endif

// Runs the parse on a thread whose whole stack is 1 MB, the size a Windows
// thread gets unless its program asks for another.
bool DeepParseOnOneMegabyte(CDeepParse &run) {
  const unsigned nStack = 1024 * 1024;
#if defined(_WIN32)
  // Without the reservation flag the size would set only the memory committed at the start, and
  // the thread could still grow to the program's default reserve.
  HANDLE hThread = (HANDLE)_beginthreadex(nullptr, nStack, &DeepParseThread, &run,
                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!hThread)
    return false;
  // The thread writes into the caller's run, so this function must not return before the thread
  // has ended.
  WaitForSingleObject(hThread, INFINITE);
  CloseHandle(hThread);
  return true;
#else
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0)
    return false;
  pthread_t thread;
  // The order matters: the size must be in the attributes before the thread is created, and the
  // join runs only if a thread exists. When any step fails the rest are skipped and the answer is
  // false.
  const bool bRan = pthread_attr_setstacksize(&attributes, nStack) == 0 &&
                    pthread_create(&thread, &attributes, &DeepParseThread, &run) == 0 &&
                    pthread_join(thread, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  return bRan;
#endif
}

// A million open tags end in one diagnostic within that stack.
TEST(ParserState, AMillionOpenTagsParseOnAOneMegabyteStack) {
  CDeepParse run;
  // The text is about 3 MB, but it lives on the heap and is built by the calling thread, so it
  // takes nothing from the limited stack. The finished <keep/> comes before the open tags, and the
  // expected count of 1 means no unclosed element stays beside it under the root.
  run.text = "<keep/>";
  for (int i = 0; i < 1000000; ++i)
    run.text += "<a>";
  // Stops the test here if the thread could not run, since the fields below would hold only their
  // starting values.
  ASSERT_TRUE(DeepParseOnOneMegabyte(run));
  EXPECT_EQ(0, run.nAnswer);
  EXPECT_EQ(1u, run.nDiagnostics);
  EXPECT_EQ(1, run.nKept);
}

} // namespace
