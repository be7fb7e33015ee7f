// ParseRecord.h - CParseRecord, a model's last parse, kept for one operation.
//
// One operation loads hhcolreg.dat several times (discovery on demand, then
// its own discovery, each loading the file twice in the common location),
// and parsing is the costly part of a load. While an operation runs, the
// record keeps the identity of the file its model's document was parsed
// from (its volume, file number, size and times, taken from the open file
// the bytes were read from) and the diagnostics that parse gave; the bytes
// themselves are freed as soon as they are parsed. A later load asks the
// platform for the file's identity, which opens the file as a read does (so
// a file in use still fails the load, with the same error); when it is the
// kept one, from the same path, and the document has not been changed or
// saved since, the file is neither read nor parsed again: the parse's
// diagnostics are delivered again, in their order, and its answer given
// again. Anything else reads and parses the file afresh. Every answer,
// message, diagnostic and written byte is what a fresh parse would give.
//
// A file changed so shortly before it was read that a further change could
// leave its identity as it was (FileIdentityIsSettled) is not kept. Outside
// an operation nothing is kept, and loads are plain parser loads.
#pragma once

#include "markup/Parser.h"
#include "platform/Platform.h"

#include <cstddef>
#include <string>
#include <vector>

class CParseRecord {
public:
  explicit CParseRecord(CParser &parser);
  ~CParseRecord();

  CParseRecord(const CParseRecord &) = delete;
  CParseRecord &operator=(const CParseRecord &) = delete;

  // The host's receiver of the parser's diagnostics; the record stands
  // between it and the parser while it parses.
  void SetReportCallback(ParserReportCallback pfnCallback, void *pUserData);

  // Reads the file and parses it into the parser, or gives again what the
  // kept parse gave; answers as CParser::Load does (a file that cannot be
  // read, or whose identity cannot be told, leaves the document as it was).
  int Load(const char *pszPath);

  // The document no longer is what the kept bytes parse to (it is about to
  // change, or it is written back): the next load parses.
  void Forget();

  // An operation starts and ends; operations nest, and the record is kept
  // until the outermost one ends.
  void BeginKeeping() { ++m_nKeeping; }
  void EndKeeping();
  // Within the operation, a kept parse of the same path is given again
  // without asking for the file's identity: for an operation that holds the
  // machine-wide lock and reads each file once. Ends with the operation.
  void TrustKept() { m_bTrusting = m_nKeeping > 0; }

private:
  struct CDiagnostic {
    int nCode;
    int nLine;
    int nColumn;
    std::string text;
  };

  // A parse that reports more than this is not kept: the next load parses
  // again rather than the record holding an unbounded list.
  enum { MAX_KEPT_DIAGNOSTICS = 1024 };

  static void Record(int nCode, const char *pszText, int nLine, int nColumn,
                     void *pUserData);
  // To the host's callback, or to the parser's own receiver when there is
  // none, as the parser itself delivers.
  void Deliver(int nCode, const char *pszText, int nLine, int nColumn);
  // Parses the buffer, frees it, and keeps what the identity allows.
  int Parse(const char *pszPath, char *pBytes, size_t nSize,
            const CFileIdentity &identity);

  CParser &m_Parser;
  ParserReportCallback m_pfnReport;
  void *m_pReportUserData;
  int m_nKeeping;
  // Set while the parser reports to Record.
  bool m_bRecording;
  bool m_bTrusting;

  // The kept parse: its path, the identity of the file it read, its answer
  // and its diagnostics. m_bKept is false when nothing is kept.
  bool m_bKept;
  std::string m_Path;
  CFileIdentity m_Identity;
  int m_bParsed;
  std::vector<CDiagnostic> m_Diagnostics;
  bool m_bTooManyDiagnostics;
};
