// Parser.h - one markup document: tree, reader, grammar, entities, writer.
//
// CParser owns a document tree under the container element Root() ("[Root]"),
// reads a 0-terminated buffer into it and writes it back in a fixed layout
// (three-space indent, CR LF, "/>", text wrapped at 80). Every parse and
// write step is virtual and the steps call each other through the virtual
// operations, so a derived parser can replace any one of them.
//
// The mode, fixed when the parser is made, says whether the steps are taken
// for every construct. In PARSER_MODE_PLAIN (the default) the content loop
// reads start tags, name=value attributes and matching end tags, and the
// writer writes elements, by plain loops that give the very same results
// (PlainGrammar.cpp, WritePlainElement) and do not call the steps that stand
// for those constructs (ParseStartTag, ParseAttributes, ParseEndTag, the
// next level's ParseContent, AddChild, DropElement, IgnoreEndTag,
// WriteElement, WriteAttributes, WriteIndent); every other construct still
// goes through its step. A derived parser that replaces a parse or write
// step therefore constructs its base in PARSER_MODE_GENERAL.
// One that only receives diagnostics (OnReport) or adds entities keeps the
// plain loops. The class that replaces a step says so because C++ cannot be
// asked portably whether a virtual slot was replaced, and asking whether the
// object is of a derived type would cost every such parser the plain loops.
//
// Diagnostics (code, text, line, column) go to the report callback, or to
// OnReport, which writes one line to the platform's debug output.
#pragma once

#include "foundation/QuickString.h"
#include "foundation/StringHashTable.h"
#include "markup/Arena.h"
#include "markup/CharClass.h"
#include "markup/NameTable.h"
#include "markup/Output.h"
#include "markup/Tree.h"
// ParserReportCallback: a host registers it through ordinal 3, so the
// public header declares it.
#include "shelver/HelpRegistrar.h"

#include <cstddef>
#include <memory>

class CFiles;
class CStagedFile;

// Token kinds; 3 is never produced.
enum {
  TOKEN_NONE = -1,
  TOKEN_START_TAG = 0,
  TOKEN_END_TAG = 1,
  TOKEN_PI = 2,
  TOKEN_TAG_CLOSE = 4,
  TOKEN_EMPTY_TAG_CLOSE = 5,
  TOKEN_COMMENT = 6,
  TOKEN_MARKUP = 7,
  TOKEN_COMMENT_CLOSE = 8,
  TOKEN_EQUALS = 9,
  TOKEN_DOUBLE_QUOTE = 10,
  TOKEN_SINGLE_QUOTE = 11,
  TOKEN_TEXT = 12
};

// Diagnostic codes: PARSER_ERR_FIRST to PARSER_ERR_LAST are errors,
// PARSER_WARN_UNEXPECTED_END_TAG the one warning.
enum {
  PARSER_ERR_NULL_BUFFER = 101,
  PARSER_ERR_END_OF_BUFFER = 102,
  PARSER_ERR_OUT_OF_MEMORY = 103,
  PARSER_ERR_TOKEN = 104,
  PARSER_ERR_ILLEGAL_CHAR = 105,
  PARSER_ERR_UNEXPECTED_TOKEN = 106,
  PARSER_ERR_MISSING_END_TAG = 107,
  PARSER_ERR_BAD_ENTITY = 108,
  PARSER_ERR_BAD_INTEGER = 109,
  PARSER_ERR_MISSING_BRACKET = 110,
  PARSER_WARN_UNEXPECTED_END_TAG = 201,
  // A plain message of the writer: a node with no form that reads back
  // unchanged, so the document is not written. It carries no position.
  PARSER_MSG_WRITE_REFUSED = 301,
  PARSER_ERR_FIRST = PARSER_ERR_NULL_BUFFER,
  PARSER_ERR_LAST = PARSER_ERR_MISSING_BRACKET
};

inline bool ParserCodeIsError(int nCode) {
  return nCode >= PARSER_ERR_FIRST && nCode <= PARSER_ERR_LAST;
}

inline bool ParserCodeIsWarning(int nCode) {
  return nCode == PARSER_WARN_UNEXPECTED_END_TAG;
}

// Why an attribute value has no written form that reads back the same
// ("holds a carriage return", "holds both quote characters"), or null when
// it has one. The writer refuses such a document; callers that must not
// fail half way check their texts with it first.
const char *UnwritableValueFault(const char *pszValue, size_t nLength);

// How a parser reads and writes (see the top of this file).
enum {
  // The plain loops for the common constructs, the steps for the rest.
  PARSER_MODE_PLAIN = 0,
  // Every construct through the virtual steps.
  PARSER_MODE_GENERAL = 1
};

// Deepest element nesting a parse accepts; deeper input ends the parse
// with a diagnostic instead of exhausting the stack.
enum { PARSER_MAX_DEPTH = 256 };

class CParserToken {
public:
  CParserToken() : m_nKind(TOKEN_NONE) {}
  int Kind() const { return m_nKind; }
  void SetKind(int nKind) { m_nKind = nKind; }
  void Reset() { m_nKind = TOKEN_NONE; }

private:
  int m_nKind;
};

struct CParserPosition {
  const char *pBuf;
  int nLine;
  int nColumn;
};

class CParser {
public:
  explicit CParser(int nMode = PARSER_MODE_PLAIN);
  virtual ~CParser();

  CParser(const CParser &) = delete;
  CParser &operator=(const CParser &) = delete;

  // Life cycle and document.
  virtual void Reset();
  // Empties the document as Reset does and gives the memory it was built
  // in back, for an owner done with a large document.
  void ReleaseDocument();
  virtual const char *ErrorText(int nCode);
  virtual int BeginParse();
  virtual int EndParse();
  CParserElement *Root() { return &m_Root; }
  int Mode() const { return m_nMode; }
  void SetReportCallback(ParserReportCallback pfnReport, void *pUserData);

  // Files and buffers.
  int Load(const char *pszPath);
  int ParseBuffer(const char *pBuffer);
  // Parses nSize bytes as ReadFileToBuffer gives them (a 0 byte after
  // them), exactly as Load parses the file they were read from.
  int ParseFileBuffer(const char *pBuffer, size_t nSize);
  // ParseFileBuffer of a buffer that the platform's ReadWholeFile made and
  // that the caller frees as soon as this returns: as the parse moves on,
  // the platform may take back the pages already read (the document keeps
  // copies of what it needs), so that a large file and its tree are not
  // both whole in memory. Nothing is to read the buffer's bytes again, not
  // even EndParse. Only the plain mode gives pages back.
  int ParseOwnFileBuffer(char *pBuffer, size_t nSize);
  // pbRefused, when given, tells a document the writer refused (its
  // diagnostic went to the report callback) from a failed write.
  int Save(const char *pszPath, bool *pbRefused = nullptr);
  // Save up to its last step: the document written into the file's
  // temporary file (CFiles::StageWholeFileFrom), to be put in place by the
  // staged file's Commit; null when it could not be written (a refused
  // document leaves the error code as it was, as Save does).
  std::unique_ptr<CStagedFile> Stage(const char *pszPath);
  // The whole file followed by a 0 byte, or null; release with
  // FreeFileBuffer.
  static char *ReadFileToBuffer(const char *pszPath, size_t *pnSize = nullptr);
  static void FreeFileBuffer(char *pBuffer);
  // Writes every top-level node into out, as Save would write the file;
  // 0 when the document has no top-level nodes or cannot be written
  // faithfully.
  int WriteDocument(CMarkupOutput &out);

  // Grammar.
  virtual CParserObject *ParseProcessingInstruction(CParserElement *pParent);
  virtual CParserObject *ParseMarkup(CParserElement *pParent);
  virtual CParserObject *ParseComment(CParserElement *pParent);
  virtual CParserObject *ParseText(CParserElement *pParent);
  virtual CParserElement *ParseStartTag(CParserElement *pParent, int &bIsEmpty);
  // Nonzero: the tag ends the parent, whose loop then reads again from the
  // end of its last child. The base answers 0; an owned parse in the plain
  // mode counts on that (no level goes back) when it gives pages back, and
  // a parser replacing this step, like any other, takes the general mode.
  virtual int EndsParent(const char *pszParentName, const char *pszTagName,
                         int bIsEndTag);
  virtual int DropElement(CParserElement *pElement, int bIsEmpty);
  virtual int IgnoreEndTag(const char *pszName);
  virtual void AddChild(CParserElement *pParent, CParserObject *pNode);
  virtual int ParseAttributes(CParserElement *pElement);
  virtual int ParseContent(CParserElement *pParent, int nDepth);
  virtual int ParseEndTag(CParserElement *pParent, CQuickString &name);

  // Entities.
  virtual const char *DecodeEntity(const char *pszName);
  virtual const char *EncodeChar(char c);
  virtual CQuickString EncodeText(const char *pszText);

  // Writer. Each answers 1 on success, 0 on failure or a node of the wrong
  // kind.
  virtual int WriteAttributes(CMarkupOutput &file, CParserElement *pElement);
  virtual int WriteCData(CMarkupOutput &file, CParserObject *pNode, int nLevel);
  virtual int WriteComment(CMarkupOutput &file, CParserObject *pNode, int nLevel);
  virtual int WriteElement(CMarkupOutput &file, CParserObject *pNode, int nLevel);
  virtual int WriteMarkup(CMarkupOutput &file, CParserObject *pNode, int nLevel);
  virtual int WriteProcessingInstruction(CMarkupOutput &file, CParserObject *pNode,
                                         int nLevel);
  virtual int WriteText(CMarkupOutput &file, CParserObject *pNode, int nLevel);
  virtual int WriteNode(CMarkupOutput &file, CParserObject *pNode, int nLevel);
  int WriteIndent(CMarkupOutput &file, int nLevel);

  // Default receiver of diagnostics (the last slot).
  virtual void OnReport(int nCode, const char *pszText, int nLine, int nColumn,
                        void *pUserData);

  // Diagnostics: printf-style into a bounded 512-byte buffer.
  void Report(int nCode, const char *pszFormat, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;

  // Reading layer.
  char GetChar(int nCount = 1, int bReport = 1);
  void UngetChars(int nCount = 1);
  bool SkipWhiteSpace();
  // Inline: the plain loop saves the position at every element.
  void SavePosition(CParserPosition &position) const {
    position.pBuf = m_pBuf;
    position.nLine = m_nLine;
    position.nColumn = m_nColumn;
  }
  void RestorePosition(const CParserPosition &position);
  bool ReadName(CQuickString &name);
  bool ReadInteger(int &nValue);
  bool ReadQuotedString(CQuickString &text, char cQuote);
  bool GetToken(CParserToken &token, int bReport);

  int Line() const { return m_nLine; }
  int Column() const { return m_nColumn; }
  const CParserToken &Token() const { return m_Token; }
  // How an owned parse gives pages back: when an element closes nEvery
  // bytes or more past the last point given back, all but the last nMargin
  // bytes read. Tests make every close count.
  void SetDropSpacing(size_t nEvery, size_t nMargin) {
    m_nDropEvery = nEvery;
    m_nDropMargin = nMargin;
  }
  // For tests of the reading layer: point the reader at a buffer.
  void SetBuffer(const char *pBuffer) {
    m_pBufStart = m_pBuf = pBuffer;
    m_pPlainEnd = nullptr;
  }

protected:
  // The delimiters of the format, which the plain loops and the word scans
  // take for granted.
  static constexpr char m_cTagOpen = '<';
  static constexpr char m_cTagClose = '>';
  static constexpr char m_cSlash = '/';
  static constexpr char m_cBang = '!';
  static constexpr char m_cQuestion = '?';
  static constexpr char m_cDash = '-';
  static constexpr char m_cCR = '\r';
  static constexpr char m_cLF = '\n';
  static constexpr char m_cEnd = '\0';
  static constexpr char m_cEntity = '&';
  const char *m_pszIndent;
  int m_nWrapWidth;
  CStringHashTable m_Entities;
  int m_bStopOnMismatch;
  // Holds the nodes and texts of the parsed tree; Reset rewinds it after
  // deleting the tree, a parse frees what it did not need. Declared before
  // the root, so that it outlives it.
  CMarkupArena m_Arena;
  // The names of the parsed tree, each once in the arena; cleared with it.
  CMarkupNameTable m_Names;
  CParserElement m_Root;
  CParserToken m_Token;
  const char *m_pBufStart;
  // Where the buffer's readable bytes end, at its first 0 byte or after it
  // (null until a parse sets or measures it): the word scans never read
  // past it, and every scan stops at a 0 byte before it.
  const char *m_pPlainEnd;
  const char *m_pBuf;
  int m_nLine;
  int m_nColumn;
  ParserReportCallback m_pfnReport;
  void *m_pReportUserData;

  // Undo history for UngetChars: the state before each of the last reads,
  // a ring of UNGET_HISTORY entries of which m_nHistory are valid and
  // m_nHistoryNext is the slot of the next read.
  enum { UNGET_HISTORY = 4 };
  CParserPosition m_History[UNGET_HISTORY];
  int m_nHistory;
  int m_nHistoryNext;

  // Set by a writer step whose output failed or could not be written so
  // that it reads back; WriteDocument then refuses the whole document.
  int m_bWriteFault;

  // The stack of children read and not yet given to their element (see
  // PushPending); each level of the plain loop owns the entries above the
  // count it found on entry.
  CParserObject **m_ppPending;
  size_t m_nPending;
  size_t m_nPendingCapacity;

  // While a parse reads a buffer it owns (ParseOwnFileBuffer), the platform
  // that made it, the buffer and the point below which its pages were last
  // given back; null otherwise.
  CFiles *m_pDropFiles;
  char *m_pDropBuffer;
  const char *m_pDropped;
  size_t m_nDropEvery;
  size_t m_nDropMargin;

  // Bytes the last parse read: a save of the same document writes about as
  // many, so Save makes room for them at once.
  size_t m_nParsedSize;

  // While a document is written, the entity name of each byte (null: the
  // byte stands for itself), so that encoding need not walk the table for
  // every character. Valid only while m_bEncodeCache is set; the table
  // does not change during a write.
  const char *m_apszEncodeNames[256];
  int m_bEncodeCache;

  // Set while a document is written in the plain mode with the usual
  // indent: elements then take the plain writer.
  int m_bPlainWrite;

private:
  // PARSER_MODE_PLAIN or PARSER_MODE_GENERAL, for the parser's life.
  const int m_nMode;
  // The one test of the mode: whether the plain loops and the plain writer
  // are taken.
  bool PlainMode() const { return m_nMode == PARSER_MODE_PLAIN; }

  void PushHistory() {
    CParserPosition &slot = m_History[m_nHistoryNext];
    slot.pBuf = m_pBuf;
    slot.nLine = m_nLine;
    slot.nColumn = m_nColumn;
    m_nHistoryNext = (m_nHistoryNext + 1) % UNGET_HISTORY;
    if (m_nHistory < UNGET_HISTORY)
      ++m_nHistory;
  }
  // The fast scanners move the position by whole runs; what lies before
  // such a run can no longer be stepped back over.
  void ForgetHistory() { m_nHistory = 0; }
  // Consumes one line end at the position (CR LF, lone CR or LF).
  void ConsumeLineEnd();
  // The general part of GetToken, from a position past white space.
  bool GetTokenByCharacters(CParserToken &token, int bReport);
  // ReadName without the copy: the name is the nLength bytes at pName, in
  // the buffer.
  bool ReadNameRun(const char *&pName, size_t &nLength);
  // ReadQuotedString into a string of the tree, which borrows its text
  // from the arena when it is one run.
  bool ReadQuotedValue(CQuickString &text, char cQuote);
  // Gives text a copy of the nLength bytes at p in the arena; empty when
  // nLength is 0.
  bool ArenaText(CQuickString &text, const char *p, size_t nLength);
  // ArenaText for an element or attribute name: every node with the same
  // name borrows the one copy of it.
  bool NameText(CQuickString &text, const char *p, size_t nLength);
  int BuildEncodeCache();
  int WriteFault();
  int WriteElementSteps(CMarkupOutput &file, CParserElement *pElement, int nLevel);
  int WritePlainElement(CMarkupOutput &file, CParserElement *pElement, int nLevel);
  int WriteRefused(const char *pszFormat, const char *pszFirst, const char *pszSecond,
                   const char *pszThird = nullptr);
  int ParseEntity(CQuickString &text);
  // The state of one element's content loop: the position to go back to
  // when a tag ends the parent, and how the loop ended.
  struct CContentLoop {
    CParserPosition restart = {nullptr, 0, 0};
    int bOk = 1;
    int bClosed = 0;
    bool bLeave = false;
  };
  // One turn of the content loop; false when no token was left.
  bool ContentStep(CParserElement *pParent, int nDepth, CContentLoop &loop);
  int ContentEnd(CParserElement *pParent, int nDepth, const CContentLoop &loop);
  // The content of the non-empty element pElement at level nDepth, one
  // level down, by the plain loop or the general one.
  int ParseChildContent(CParserElement *pElement, int nDepth, bool bPlain);
  CParserElement *NewElement(CParserElement *pParent, const char *pName, size_t nName);
  CParserAttribute *NewAttribute(CParserElement *pElement);
  // After the attributes: the element, or null once the missing bracket is
  // reported (the element deleted).
  CParserElement *FinishStartTag(CParserElement *pElement, int &bIsEmpty) {
    if (m_Token.Kind() == TOKEN_TAG_CLOSE)
      return pElement;
    if (m_Token.Kind() == TOKEN_EMPTY_TAG_CLOSE) {
      bIsEmpty = 1;
      return pElement;
    }
    return MissingBracket(pElement);
  }
  // Reports the start tag left open and deletes its element; null.
  CParserElement *MissingBracket(CParserElement *pElement);

  // The plain loop (PlainGrammar.cpp), in the plain mode: the content loop
  // reads start tags, plain attributes and matching end tags in place and
  // hands every other construct to the steps above, with the position,
  // line, column and token the general loop would have there.
  int ParsePlainContent(CParserElement *pParent, int nDepth);
  CParserElement *ParsePlainStartTag(CParserElement *pParent, int &bIsEmpty);
  int ParsePlainAttributes(CParserElement *pElement);
  // At '=' followed by '"' or a digit: the value of pAttribute, with the
  // '=' and the value's first token read in one step.
  bool ReadAdjacentValue(CParserAttribute *pAttribute);
  bool ParsePlainEndTag(CParserElement *pParent);
  // After '=': the end of the digits of a value ReadInteger would read
  // without a diagnostic, else null; and their value.
  static const char *PlainIntegerEnd(const char *pDigits);
  static int PlainIntegerValue(const char *p, const char *pEnd);
  CParserElement *NewPlainElement(CParserElement *pParent, const char *pName,
                                  size_t nName);
  // pValue/nValue: the text value, none when nValue is 0.
  CParserAttribute *NewPlainAttribute(CParserElement *pElement, const char *pName,
                                      size_t nName, const char *pValue, size_t nValue);
  void SkipPlainWhiteSpace();
  // After an element of the plain loop closed: the pages of an owned
  // buffer that no step can read again go back to the system.
  void DropReadPages() {
    if (m_pDropFiles && (size_t)(m_pBuf - m_pDropped) >= m_nDropEvery + m_nDropMargin)
      DropPagesBehind();
  }
  void DropPagesBehind();
  // ParseBuffer of a buffer readable up to pEnd, which is its 0 byte or
  // lies after it.
  int ParseReadable(const char *pBuffer, const char *pEnd);
  // The children the plain loop has read, held until their element's
  // content ends and then given to it in one exact array; false when the
  // stack cannot grow.
  bool PushPending(CParserObject *pNode) {
    if (m_nPending == m_nPendingCapacity && !GrowPending())
      return false;
    m_ppPending[m_nPending++] = pNode;
    return true;
  }
  bool GrowPending();
  void FlushPending(CParserElement *pParent, size_t nBase);
  CParserObject *ParseDelimited(CParserElement *pParent, int nType, const char *pszClose,
                                const char *pszEndMessage, int bEmptyAtEnd);
  CParserObject *ParseDoctype(CParserElement *pParent);
};
