// Writer.cpp - the tree back to markup, in the fixed layout: one construct a
// line, three spaces of indent per level, CR LF line ends, "/>" for empty
// elements and text wrapped at 80 columns.
//
// Everything goes into a CMarkupOutput; names and values are written whole
// from their strings, whatever their length.
#include "markup/CharClass.h"
#include "markup/Parser.h"
#include "markup/WordScan.h"

#include <cstring>

namespace {
const char kLineEnd[] = "\r\n";

// The usual indent of the usual depths, written in one piece.
const char kSpaces[] = "                                                      "
                       "                                                      ";

// A number as "%d" writes it, into a buffer of at least 12 bytes; answers
// its length.
size_t FormatInteger(char *pszOut, int nValue) {
  char szDigits[12];
  size_t nDigits = 0;
  // Unsigned, so that the most negative value has its magnitude.
  unsigned nMagnitude = nValue < 0 ? 0u - (unsigned)nValue : (unsigned)nValue;
  do {
    szDigits[nDigits++] = (char)('0' + nMagnitude % 10);
    nMagnitude /= 10;
  } while (nMagnitude);
  size_t n = 0;
  if (nValue < 0)
    pszOut[n++] = '-';
  while (nDigits)
    pszOut[n++] = szDigits[--nDigits];
  pszOut[n] = '\0';
  return n;
}
} // namespace

const char *UnwritableValueFault(const char *pszValue, size_t nLength) {
  // The reader takes every CR, alone or before LF, as one LF: a value
  // holding one would read back as another text.
  if (memchr(pszValue, '\r', nLength))
    return "holds a carriage return";
  if (memchr(pszValue, '"', nLength) && memchr(pszValue, '\'', nLength))
    return "holds both quote characters";
  return nullptr;
}

// Marks the document as not written faithfully; answers 0 for the caller
// to pass on.
int CParser::WriteFault() {
  m_bWriteFault = 1;
  return 0;
}

// As WriteFault, for a node that cannot be written faithfully: says which
// and why, so that a failed save has a reason. The reader's position would
// mean nothing here, so the message carries none.
int CParser::WriteRefused(const char *pszFormat, const char *pszFirst,
                          const char *pszSecond, const char *pszThird) {
  const int nLine = m_nLine, nColumn = m_nColumn;
  m_nLine = m_nColumn = 0;
  Report(PARSER_MSG_WRITE_REFUSED, pszFormat, pszFirst, pszSecond, pszThird);
  m_nLine = nLine;
  m_nColumn = nColumn;
  return WriteFault();
}

int CParser::WriteIndent(CMarkupOutput &file, int nLevel) {
  if (nLevel > 0 && strcmp(m_pszIndent, "   ") == 0 &&
      (size_t)nLevel * 3 < sizeof kSpaces) {
    if (!file.Write(kSpaces, (size_t)nLevel * 3))
      return WriteFault();
    return 1;
  }
  const size_t nUnit = strlen(m_pszIndent);
  for (int i = 0; i < nLevel; ++i) {
    if (!file.Write(m_pszIndent, nUnit))
      return WriteFault();
  }
  return 1;
}

int CParser::WriteAttributes(CMarkupOutput &file, CParserElement *pElement) {
  for (int i = 0; i < pElement->AttributeCount(); ++i) {
    CParserAttribute *pAttribute = pElement->Attribute(i);
    CQuickString &name = pAttribute->TextString();
    if (!file.Put(' ') || !file.Write(name.GetText(), name.GetLength()) || !file.Put('='))
      return WriteFault();
    int bOk = 1;
    if (pAttribute->ValueType() == PARSER_VALUE_TEXT) {
      const CQuickString &value = pAttribute->ValueString();
      const char *pszValue = value.GetText();
      const size_t nLength = value.GetLength();
      // Values are not escaped. One that holds a double quote goes in
      // single quotes, which read back unchanged; one that holds both
      // kinds has no form that reads back, so the document is refused
      // rather than written broken.
      if (const char *pszFault = UnwritableValueFault(pszValue, nLength))
        return WriteRefused("Cannot write attribute '%s' of element '%s': its value %s.",
                            name.GetText(), pElement->Text(), pszFault);
      const char cQuote = memchr(pszValue, '"', nLength) ? '\'' : '"';
      bOk = file.Put(cQuote) && file.Write(pszValue, nLength) && file.Put(cQuote);
    } else if (pAttribute->ValueType() == PARSER_VALUE_INT) {
      char szNumber[16];
      const size_t nLength = FormatInteger(szNumber, pAttribute->IntValue());
      bOk = file.Write(szNumber, nLength);
    } else {
      bOk = file.Write("\"\"", 2);
    }
    if (!bOk)
      return WriteFault();
  }
  return 1;
}

int CParser::WriteElement(CMarkupOutput &file, CParserObject *pNode, int nLevel) {
  if (!pNode || pNode->Type() != PARSER_ELEMENT)
    return 0;
  CParserElement *pElement = static_cast<CParserElement *>(pNode);
  if (m_bPlainWrite)
    return WritePlainElement(file, pElement, nLevel);
  return WriteElementSteps(file, pElement, nLevel);
}

// An element as a line of its own, or a start line, its children and an end
// line, each piece through the output's checks.
int CParser::WriteElementSteps(CMarkupOutput &file, CParserElement *pElement,
                               int nLevel) {
  const CQuickString &name = pElement->TextString();
  if (!WriteIndent(file, nLevel))
    return 0;
  if (!file.Put('<') || !file.Write(name.GetText(), name.GetLength()))
    return WriteFault();
  if (!WriteAttributes(file, pElement))
    return 0;
  if (pElement->ObjectCount() == 0) {
    if (!file.Write("/>\r\n", 4))
      return WriteFault();
    return 1;
  }
  if (!file.Write(">\r\n", 3))
    return WriteFault();
  // A child that writes nothing does not stop its siblings.
  for (int i = 0; i < pElement->ObjectCount(); ++i)
    WriteNode(file, pElement->Object(i), nLevel + 1);
  if (!WriteIndent(file, nLevel))
    return 0;
  if (!file.Write("</", 2) || !file.Write(name.GetText(), name.GetLength()) ||
      !file.Write(">\r\n", 3))
    return WriteFault();
  return 1;
}

// The length of a name or value, with what the plain writer leaves to the
// steps: a stored length out of step with the text (which the steps'
// GetLength then reports), and in a value a double quote or a carriage
// return. Answers false for those.
static bool MeasurePlainText(const CQuickString &text, bool bValue, size_t &nLength) {
  nLength = 0;
  if (text.IsEmpty())
    return text.StoredLength() == 0;
  const char *p = text.GetText();
  const size_t nStored = text.StoredLength();
  // The terminator must stand at the stored end and nowhere before it (never
  // looked for past the allocation).
  if (nStored >= text.GetAlloc() || memchr(p, '\0', nStored + 1) != p + nStored)
    return false;
  if (bValue && (memchr(p, '"', nStored) || memchr(p, '\r', nStored)))
    return false;
  nLength = nStored;
  return true;
}

// WriteElement in the plain mode, with the usual indent: each line
// measured, then filled in one piece. An element
// with many attributes, or with a value that needs single quotes or cannot
// be written, goes through the steps above, which write or refuse it.
int CParser::WritePlainElement(CMarkupOutput &file, CParserElement *pElement,
                               int nLevel) {
  enum { kMaxAttributes = 8, kMaxNumber = 11 };
  const size_t nIndent = (size_t)nLevel * 3;
  const int nAttributes = pElement->AttributeCount();
  if (nIndent >= sizeof kSpaces || nAttributes > kMaxAttributes)
    return WriteElementSteps(file, pElement, nLevel);
  const CQuickString &name = pElement->TextString();
  size_t nName = 0;
  if (!MeasurePlainText(name, false, nName))
    return WriteElementSteps(file, pElement, nLevel);
  // Lengths of each attribute's name and text value.
  size_t anLengths[2 * kMaxAttributes];
  size_t nLine = nIndent + 1 + nName + 4;
  for (int i = 0; i < nAttributes; ++i) {
    CParserAttribute *pAttribute = pElement->Attribute(i);
    if (!MeasurePlainText(pAttribute->TextString(), false, anLengths[2 * i]))
      return WriteElementSteps(file, pElement, nLevel);
    nLine += 2 + anLengths[2 * i];
    if (pAttribute->ValueType() == PARSER_VALUE_TEXT) {
      if (!MeasurePlainText(pAttribute->ValueString(), true, anLengths[2 * i + 1]))
        return WriteElementSteps(file, pElement, nLevel);
      nLine += 2 + anLengths[2 * i + 1];
    } else {
      nLine += pAttribute->ValueType() == PARSER_VALUE_INT ? kMaxNumber + 1 : 2;
    }
  }
  char *const pStart = file.Room(nLine);
  if (!pStart)
    return WriteFault();
  char *p = pStart;
  memcpy(p, kSpaces, nIndent);
  p += nIndent;
  *p++ = '<';
  memcpy(p, name.GetText(), nName);
  p += nName;
  for (int i = 0; i < nAttributes; ++i) {
    CParserAttribute *pAttribute = pElement->Attribute(i);
    *p++ = ' ';
    memcpy(p, pAttribute->Text(), anLengths[2 * i]);
    p += anLengths[2 * i];
    *p++ = '=';
    if (pAttribute->ValueType() == PARSER_VALUE_TEXT) {
      *p++ = '"';
      memcpy(p, pAttribute->ValueString().GetText(), anLengths[2 * i + 1]);
      p += anLengths[2 * i + 1];
      *p++ = '"';
    } else if (pAttribute->ValueType() == PARSER_VALUE_INT) {
      p += FormatInteger(p, pAttribute->IntValue());
    } else {
      *p++ = '"';
      *p++ = '"';
    }
  }
  const int nChildren = pElement->ObjectCount();
  if (nChildren == 0) {
    memcpy(p, "/>\r\n", 4);
    file.Commit((size_t)(p + 4 - pStart));
    return 1;
  }
  memcpy(p, ">\r\n", 3);
  file.Commit((size_t)(p + 3 - pStart));
  // A child that writes nothing does not stop its siblings.
  for (int i = 0; i < nChildren; ++i) {
    CParserObject *pChild = pElement->Object(i);
    // The next sibling's node, while this one is written: a large tree is
    // read from memory, not from the cache.
    if (i + 1 < nChildren)
      MarkupPrefetch(pElement->Object(i + 1));
    if (pChild->Type() == PARSER_ELEMENT)
      WritePlainElement(file, static_cast<CParserElement *>(pChild), nLevel + 1);
    else
      WriteNode(file, pChild, nLevel + 1);
  }
  char *pEnd = file.Room(nIndent + 2 + nName + 3);
  if (!pEnd)
    return WriteFault();
  p = pEnd;
  memcpy(p, kSpaces, nIndent);
  p += nIndent;
  *p++ = '<';
  *p++ = '/';
  memcpy(p, name.GetText(), nName);
  p += nName;
  memcpy(p, ">\r\n", 3);
  file.Commit((size_t)(p + 3 - pEnd));
  return 1;
}

int CParser::WriteText(CMarkupOutput &file, CParserObject *pNode, int nLevel) {
  if (!pNode || pNode->Type() != PARSER_TEXT)
    return 0;
  const CQuickString encoded = EncodeText(pNode->Text());
  // The trimmed bounds; the text itself is not copied again.
  const char *pBegin = encoded.GetText();
  const char *pEnd = pBegin + encoded.GetLength();
  while (pBegin < pEnd && MarkupCharIs(*pBegin, MARKUP_CC_SPACE))
    ++pBegin;
  while (pEnd > pBegin && MarkupCharIs(pEnd[-1], MARKUP_CC_SPACE))
    --pEnd;
  if (pBegin == pEnd)
    return 0;
  // At the start of content the reader takes '=' for a token of its own,
  // not for text: such a text has no form that reads back.
  if (*pBegin == '=')
    return WriteRefused("Cannot write a text that begins with '=': %.40s%s", pBegin,
                        pEnd - pBegin > 40 ? "..." : "");
  // A piece is a run of non-white-space bytes with the one white-space byte
  // that ends it; lines are made of whole pieces.
  const size_t nWidth = m_nWrapWidth > 0 ? (size_t)m_nWrapWidth : 0;
  const char *pLine = pBegin;
  size_t nLine = 0;
  for (const char *p = pBegin; p < pEnd;) {
    const char *pRunEnd = p;
    while (pRunEnd < pEnd && !MarkupCharIs(*pRunEnd, MARKUP_CC_SPACE))
      ++pRunEnd;
    const bool bLast = pRunEnd == pEnd;
    const char *pPieceEnd = bLast ? pRunEnd : pRunEnd + 1;
    const size_t nTest = (size_t)(pRunEnd - p) + 1;
    if (nLine > 0 && nLine + nTest >= nWidth) {
      if (!WriteIndent(file, nLevel) || !file.Write(pLine, nLine) ||
          !file.Write(kLineEnd, 2))
        return WriteFault();
      pLine = p;
      nLine = 0;
    }
    nLine += (size_t)(pPieceEnd - p);
    if (nLine >= nWidth || bLast || *pRunEnd == '\n') {
      if (!WriteIndent(file, nLevel) || !file.Write(pLine, nLine) ||
          !file.Write(kLineEnd, 2))
        return WriteFault();
      pLine = pPieceEnd;
      nLine = 0;
    }
    p = pPieceEnd;
  }
  return 1;
}

namespace {

int WriteFramed(CMarkupOutput &file, const char *pszOpen, size_t nOpen,
                const CQuickString &text, const char *pszClose, size_t nClose) {
  return file.Write(pszOpen, nOpen) && file.Write(text.GetText(), text.GetLength()) &&
         file.Write(pszClose, nClose) && file.Write(kLineEnd, 2);
}

} // namespace

int CParser::WriteCData(CMarkupOutput &file, CParserObject *pNode, int nLevel) {
  if (!pNode || pNode->Type() != PARSER_CDATA)
    return 0;
  if (!WriteIndent(file, nLevel))
    return 0;
  if (!WriteFramed(file, "<![CDATA[", 9, pNode->TextString(), "]]>", 3))
    return WriteFault();
  return 1;
}

int CParser::WriteComment(CMarkupOutput &file, CParserObject *pNode, int nLevel) {
  if (!pNode || pNode->Type() != PARSER_COMMENT)
    return 0;
  if (!WriteIndent(file, nLevel))
    return 0;
  if (!WriteFramed(file, "<!--", 4, pNode->TextString(), "-->", 3))
    return WriteFault();
  return 1;
}

int CParser::WriteMarkup(CMarkupOutput &file, CParserObject *pNode, int nLevel) {
  if (!pNode || pNode->Type() != PARSER_MARKUP)
    return 0;
  if (!WriteIndent(file, nLevel))
    return 0;
  if (!WriteFramed(file, "<!", 2, pNode->TextString(), ">", 1))
    return WriteFault();
  return 1;
}

int CParser::WriteProcessingInstruction(CMarkupOutput &file, CParserObject *pNode,
                                        int nLevel) {
  if (!pNode || pNode->Type() != PARSER_PI)
    return 0;
  if (!WriteIndent(file, nLevel))
    return 0;
  if (!WriteFramed(file, "<?", 2, pNode->TextString(), "?>", 2))
    return WriteFault();
  return 1;
}

int CParser::WriteNode(CMarkupOutput &file, CParserObject *pNode, int nLevel) {
  if (!pNode)
    return 0;
  switch (pNode->Type()) {
  case PARSER_CDATA:
    return WriteCData(file, pNode, nLevel);
  case PARSER_COMMENT:
    return WriteComment(file, pNode, nLevel);
  case PARSER_ELEMENT:
    return WriteElement(file, pNode, nLevel);
  case PARSER_MARKUP:
    return WriteMarkup(file, pNode, nLevel);
  case PARSER_TEXT:
    return WriteText(file, pNode, nLevel);
  case PARSER_PI:
    return WriteProcessingInstruction(file, pNode, nLevel);
  default:
    return 0;
  }
}

int CParser::WriteDocument(CMarkupOutput &out) {
  if (m_Root.ObjectCount() == 0)
    return 0;
  m_bWriteFault = 0;
  // A save of the document just read writes about as many bytes as it
  // held: room for them at once instead of growing step by step.
  if (out.Size() == 0)
    out.Reserve(m_nParsedSize + m_nParsedSize / 16 + 4096);
  // The entity table does not change while the document is written.
  const int bOwnCache = !m_bEncodeCache;
  if (bOwnCache)
    BuildEncodeCache();
  // The plain writer knows the usual indent only.
  m_bPlainWrite = PlainMode() && strcmp(m_pszIndent, "   ") == 0;
  for (int i = 0; i < m_Root.ObjectCount(); ++i)
    WriteNode(out, m_Root.Object(i), 0);
  if (bOwnCache)
    m_bEncodeCache = 0;
  m_bPlainWrite = 0;
  return !m_bWriteFault && !out.Failed();
}
