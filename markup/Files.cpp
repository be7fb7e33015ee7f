// Files.cpp - moving a document between a file and memory.
//
// A save never writes into the file it replaces: the whole document is
// written to memory first, then handed to the platform in one atomic
// replace, so a failure at any step leaves the old file exactly as it was.
#include "markup/Parser.h"

#include "platform/Platform.h"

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
  char *pBuffer = ReadFileToBuffer(pszPath);
  if (!pBuffer)
    return 0;
  const int bOk = ParseBuffer(pBuffer);
  FreeFileBuffer(pBuffer);
  return bOk;
}

int CParser::ParseBuffer(const char *pBuffer) {
  if (!pBuffer)
    return 0;
  Reset();
  m_pBufStart = pBuffer;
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
