// Files.cpp - moving a document between a file and memory.
//
// A save never writes into the file it replaces: the platform's atomic
// replace takes the document a chunk at a time into a temporary file, so
// only one chunk is ever in memory, and a failure at any step (the
// writer's refusal found half-way included) leaves the old file exactly as
// it was.
#include "markup/Parser.h"

#include "platform/Platform.h"

#include <cstring>

namespace {

// About a megabyte at a time: few write calls, little memory.
const size_t kSaveChunk = 1 << 20;

// Writes the document into the replace's temporary file as it goes.
class CDocumentProducer : public CFileProducer, private CMarkupChunkSink {
public:
  explicit CDocumentProducer(CParser &parser)
      : m_Parser(parser), m_pSink(nullptr), m_bRefused(false) {}
  bool Produce(CFileSink &sink) override {
    m_pSink = &sink;
    CMarkupOutput out(*this, kSaveChunk);
    const bool bOk = m_Parser.WriteDocument(out) && out.Finish();
    m_bRefused = !bOk && !out.SinkFailed();
    return bOk;
  }
  // The writer refused the document, or memory ran out: no write failed.
  bool Refused() const { return m_bRefused; }

private:
  int Take(const char *pData, size_t nSize) override {
    return m_pSink->Write(pData, nSize) ? 1 : 0;
  }

  CParser &m_Parser;
  CFileSink *m_pSink;
  bool m_bRefused;
};

} // namespace

char *CParser::ReadFileToBuffer(const char *pszPath, size_t *pnSize) {
  if (pnSize)
    *pnSize = 0;
  if (!pszPath || !*pszPath)
    return nullptr;
  char *pData = nullptr;
  size_t nSize = 0;
  if (!Files().ReadWholeFile(pszPath, &pData, &nSize) || !pData)
    return nullptr;
  if (pnSize)
    *pnSize = nSize;
  return pData;
}

void CParser::FreeFileBuffer(char *pBuffer) {
  if (pBuffer)
    Files().FreeFileBuffer(pBuffer);
}

int CParser::Load(const char *pszPath) {
  size_t nSize = 0;
  char *pBuffer = ReadFileToBuffer(pszPath, &nSize);
  if (!pBuffer)
    return 0;
  const int bOk = ParseOwnFileBuffer(pBuffer, nSize);
  FreeFileBuffer(pBuffer);
  return bOk;
}

int CParser::ParseOwnFileBuffer(char *pBuffer, size_t nSize) {
  // Only the plain loops are known never to look back far: a derived
  // parser's steps may note positions and read from them later.
  if (pBuffer && PlainMode()) {
    m_pDropFiles = &Files();
    m_pDropBuffer = pBuffer;
    m_pDropped = pBuffer;
  }
  const int bOk = ParseFileBuffer(pBuffer, nSize);
  m_pDropFiles = nullptr;
  m_pDropBuffer = nullptr;
  m_pDropped = nullptr;
  return bOk;
}

void CParser::DropPagesBehind() {
  // Called as an element closes in the plain loop. Every deeper level has
  // ended; its own level's loop restarts from here; a level above goes
  // back to where its loop restarts only when EndsParent says so, which
  // the plain mode's own step never does; and the undo history is
  // forgotten before anything is read again. So no step reads below this
  // point again: the margin is room to spare, not a need. DropReadPages
  // calls only once the read position is past the margin.
  const char *pPoint = m_pBuf - m_nDropMargin;
  m_pDropFiles->DropFileBufferBelow(m_pDropBuffer, pPoint);
  m_pDropped = pPoint;
}

int CParser::ParseFileBuffer(const char *pBuffer, size_t nSize) {
  // The file's bytes and the 0 after them are all readable: the scans of
  // the plain loop need no other measure of the buffer (they stop at any 0).
  return pBuffer ? ParseReadable(pBuffer, pBuffer + nSize) : 0;
}

int CParser::ParseBuffer(const char *pBuffer) {
  return pBuffer ? ParseReadable(pBuffer, pBuffer + strlen(pBuffer)) : 0;
}

int CParser::ParseReadable(const char *pBuffer, const char *pEnd) {
  Reset();
  m_pBufStart = pBuffer;
  m_pPlainEnd = pEnd;
  BeginParse();
  const int bOk = ParseContent(Root(), 0);
  m_nParsedSize = m_pBuf ? (size_t)(m_pBuf - m_pBufStart) : 0;
  m_Arena.TrimUnused();
  EndParse();
  return bOk;
}

int CParser::Save(const char *pszPath, bool *pbRefused) {
  if (pbRefused)
    *pbRefused = false;
  if (!pszPath || !*pszPath)
    return 0;
  // A document that cannot be written leaves the error code as it was, as
  // it did when it was refused before any file was touched.
  const uint32_t nError = System().LastError();
  CDocumentProducer producer(*this);
  if (Files().ReplaceWholeFileFrom(pszPath, producer))
    return 1;
  if (producer.Refused())
    System().SetLastError(nError);
  if (pbRefused)
    *pbRefused = producer.Refused();
  return 0;
}

std::unique_ptr<CStagedFile> CParser::Stage(const char *pszPath) {
  if (!pszPath || !*pszPath)
    return nullptr;
  const uint32_t nError = System().LastError();
  CDocumentProducer producer(*this);
  std::unique_ptr<CStagedFile> staged = Files().StageWholeFileFrom(pszPath, producer);
  if (!staged && producer.Refused())
    System().SetLastError(nError);
  return staged;
}
