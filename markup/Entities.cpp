// Entities.cpp - entity references: reading them in text, decoding and
// encoding.
#include "foundation/HexDigit.h"
#include "markup/CharClass.h"
#include "markup/Parser.h"
#include "markup/TextRun.h"

#include <cstring>

namespace {

// The result of the last numeric decode, shared by all documents.
char s_szDecoded[2];

// The result of the last EncodeChar, shared by all documents. Names of
// entities added by a derived parser may be longer than the fixed buffer.
char s_szEncoded[64];
CQuickString s_LongEncoded;

const char *EncodedName(const char *pszName) {
  const size_t nLength = strlen(pszName);
  if (nLength + 3 <= sizeof s_szEncoded) {
    s_szEncoded[0] = '&';
    memcpy(s_szEncoded + 1, pszName, nLength);
    s_szEncoded[nLength + 1] = ';';
    s_szEncoded[nLength + 2] = '\0';
    return s_szEncoded;
  }
  s_LongEncoded = "&";
  s_LongEncoded += pszName;
  s_LongEncoded += ";";
  return s_LongEncoded.GetText();
}

const char *OneChar(char c) {
  s_szEncoded[0] = c;
  s_szEncoded[1] = '\0';
  return s_szEncoded;
}

} // namespace

// The position stands after the '&'. The name runs up to ';', '<', white
// space or the end; an unknown or unclosed reference stays in the text as
// written.
int CParser::ParseEntity(CQuickString &text) {
  const char *p = m_pBuf;
  while (!MarkupCharIs(*p, MARKUP_CC_ENTITY_STOP))
    ++p;
  CQuickString name;
  const size_t nLength = (size_t)(p - m_pBuf);
  if (nLength && !MarkupAppendRun(name, m_pBuf, nLength))
    return 0;
  m_nColumn += (int)nLength;
  m_pBuf = p;
  const char c = *p;
  if (c == ';') {
    ++m_pBuf;
    ++m_nColumn;
    const char *pszReplacement = DecodeEntity(name.GetText());
    if (pszReplacement)
      return MarkupAppendRun(text, pszReplacement, strlen(pszReplacement));
    Report(PARSER_ERR_BAD_ENTITY, "Bad character entity '&%s;' encountered.",
           name.GetText());
    return MarkupAppendChar(text, '&') && MarkupAppendRun(text, name, nLength) &&
           MarkupAppendChar(text, ';');
  }
  // The character that ended the name has been read when this is reported;
  // the text then goes on from it as usual.
  CParserPosition ending;
  SavePosition(ending);
  if (c == '\r' || c == '\n')
    ConsumeLineEnd();
  else if (c != '\0')
    ++m_nColumn;
  Report(PARSER_ERR_BAD_ENTITY, "Missing ';' on character entity '&%s'.", name.GetText());
  RestorePosition(ending);
  return MarkupAppendChar(text, '&') && MarkupAppendRun(text, name, nLength);
}

const char *CParser::DecodeEntity(const char *pszName) {
  if (!pszName)
    return nullptr;
  if (pszName[0] != '#') {
    intptr_t nValue = 0;
    if (!m_Entities.Lookup(pszName, nValue))
      return nullptr;
    return reinterpret_cast<const char *>(nValue);
  }
  const char *p = pszName + 1;
  const bool bHex = *p == 'x' || *p == 'X';
  if (bHex)
    ++p;
  if (!*p)
    return nullptr;
  // Only the low eight bits count; unsigned arithmetic keeps them exact
  // however long the digit run.
  uint32_t nCode = 0;
  for (; *p; ++p) {
    if (bHex) {
      const int nDigit = HexDigitValue(*p);
      if (nDigit < 0)
        return nullptr;
      nCode = nCode * 16u + (uint32_t)nDigit;
    } else {
      if (*p < '0' || *p > '9')
        return nullptr;
      nCode = nCode * 10u + (uint32_t)(*p - '0');
    }
  }
  s_szDecoded[0] = (char)(unsigned char)(nCode & 0xFFu);
  s_szDecoded[1] = '\0';
  return s_szDecoded;
}

int CParser::BuildEncodeCache() {
  for (const char *&pszName : m_apszEncodeNames)
    pszName = nullptr;
  CStringHashEntry *pPosition = m_Entities.StartIteration();
  while (pPosition) {
    const char *pszKey = nullptr;
    intptr_t nValue = 0;
    m_Entities.NextEntry(pPosition, pszKey, nValue);
    const char *pszReplacement = reinterpret_cast<const char *>(nValue);
    if (pszKey && pszReplacement && pszReplacement[0] && !pszReplacement[1]) {
      const char *&pszSlot = m_apszEncodeNames[(unsigned char)pszReplacement[0]];
      if (!pszSlot)
        pszSlot = pszKey;
    }
  }
  m_bEncodeCache = 1;
  return 1;
}

const char *CParser::EncodeChar(char c) {
  if (m_bEncodeCache) {
    const char *pszName = m_apszEncodeNames[(unsigned char)c];
    return pszName ? EncodedName(pszName) : OneChar(c);
  }
  const char szChar[2] = {c, '\0'};
  CStringHashEntry *pPosition = m_Entities.StartIteration();
  while (pPosition) {
    const char *pszKey = nullptr;
    intptr_t nValue = 0;
    m_Entities.NextEntry(pPosition, pszKey, nValue);
    const char *pszReplacement = reinterpret_cast<const char *>(nValue);
    if (pszKey && pszReplacement && strcmp(pszReplacement, szChar) == 0)
      return EncodedName(pszKey);
  }
  return OneChar(c);
}

CQuickString CParser::EncodeText(const char *pszText) {
  CQuickString result;
  if (!pszText || !*pszText)
    return result;
  // The table does not change while one text is encoded.
  const int bOwnCache = !m_bEncodeCache;
  if (bOwnCache)
    BuildEncodeCache();
  // Bytes that stand for themselves are copied in runs.
  const char *pRun = pszText;
  const char *p = pszText;
  for (; *p; ++p) {
    const char *pszCode = EncodeChar(*p);
    if (pszCode[0] == *p && pszCode[1] == '\0')
      continue;
    if (p > pRun && !MarkupAppendRun(result, pRun, (size_t)(p - pRun)))
      break;
    if (!MarkupAppendRun(result, pszCode, strlen(pszCode)))
      break;
    pRun = p + 1;
  }
  if (*p || (p > pRun && !MarkupAppendRun(result, pRun, (size_t)(p - pRun)))) {
    // Out of memory: a cut text must not reach a file.
    m_bWriteFault = 1;
    result.Empty();
  }
  if (bOwnCache)
    m_bEncodeCache = 0;
  return result;
}
