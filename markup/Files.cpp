// Files.cpp - moving a document between a file and memory.
//
// A save never writes into the file it replaces: the whole document is
// written to memory first, then handed to the platform in one atomic
// replace, so a failure at any step leaves the old file exactly as it was.
#include "markup/Parser.h"

#include "platform/Platform.h"

#include <cstring>

char *CParser::ReadFileToBuffer(const char *pszPath, size_t *pnSize) {
  if (pnSize)
    *pnSize = 0;
  if (!pszPath || !*pszPath)
    return nullptr;
  char *pData = nullptr;
  size_t nSize = 0;
  if (!Platform().ReadWholeFile(pszPath, &pData, &nSize) || !pData)
    return nullptr;
  if (pnSize)
    *pnSize = nSize;
  return pData;
}

void CParser::FreeFileBuffer(char *pBuffer) {
  if (pBuffer)
    Platform().FreeFileBuffer(pBuffer);
}

int CParser::Load(const char *pszPath) {
  size_t nSize = 0;
  char *pBuffer = ReadFileToBuffer(pszPath, &nSize);
  if (!pBuffer)
    return 0;
  const int bOk = ParseFileBuffer(pBuffer, nSize);
  FreeFileBuffer(pBuffer);
  return bOk;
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

int CParser::Save(const char *pszPath) {
  if (!pszPath || !*pszPath)
    return 0;
  CMarkupOutput out;
  if (!WriteDocument(out))
    return 0;
  return Platform().ReplaceWholeFile(pszPath, out.Data(), out.Size()) ? 1 : 0;
}
