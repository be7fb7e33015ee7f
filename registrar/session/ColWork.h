// ColWork.h - a .col file as an all-or-nothing operation holds it.
//
// The file is read once: its bytes are kept, so that the file can be put
// back byte for byte when a later save fails, and parsed into a document of
// the operation's own, so that several collections' files can be held at
// once. The parse counts the parser's errors: a file the lenient reader
// had to guess at (truncated, or not markup at all) is refused rather than
// written back rebuilt from the guess.
#pragma once

#include "markup/Parser.h"
#include "registrar/session/SessionTypes.h"

#include <memory>
#include <string>

class CHelpRegistrar;

class CColWork {
public:
  CColWork(int nColNum, const char *pszPath);
  ~CColWork();

  CColWork(const CColWork &) = delete;
  CColWork &operator=(const CColWork &) = delete;

  // Reads and parses the file; the Root() of its document, or null with
  // the reason in Reason() (FileUnreadable, FileNotParsed, OutOfMemory).
  // The host's parser callback gets the parse's diagnostics.
  CParserElement *Load(ParserReportCallback pfnReport, void *pUserData);
  SessionReason Reason() const { return m_Reason; }
  // The system error of a failed read.
  uint32_t ReadError() const { return m_nReadError; }
  // The errors the parser reported.
  int ParseErrors() const { return m_nErrors; }

  // Saves the document over the file, streamed from the document (never
  // whole in memory); false when the writer refused a text (bRefused: its
  // diagnostic went to the parser callback) or the save failed.
  bool Save(bool &bRefused);
  // The bytes read, to put the file back with.
  const std::string &Original() const { return m_Original; }

  int ColNum() const { return m_nColNum; }
  const std::string &Path() const { return m_Path; }
  CParser &Document() { return *m_pDocument; }

  // Saved, and not (yet) put back.
  bool bSaved = false;

private:
  static void Receive(int nCode, const char *pszText, int nLine, int nColumn,
                      void *pUserData);

  int m_nColNum;
  std::string m_Path;
  std::unique_ptr<CParser> m_pDocument;
  std::string m_Original;
  SessionReason m_Reason;
  uint32_t m_nReadError;
  int m_nErrors;
  ParserReportCallback m_pfnReport;
  void *m_pReportUserData;
};
