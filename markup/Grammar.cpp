// Grammar.cpp - markup constructs and the building of the tree.
//
// The content loop runs once per level of element nesting (ParseContent, or
// in the plain mode ParsePlainContent below the top); a failure anywhere
// unwinds every level at once, each deleting the node it was reading, so the
// root keeps only the top-level nodes completed before the failure.
#include "markup/CharClass.h"
#include "markup/Parser.h"
#include "markup/TextRun.h"

#include <cstring>
#include <new>

// Builds the tree from tokens, one ContentStep for each. A start tag is read with its attributes
// and then its content, by recursion, before AddChild hands the element to its parent, so a parent
// receives finished children. The steps share the read position and m_Token, and a level's
// CContentLoop tells ContentEnd how the level ended. EndsParent, DropElement and IgnoreEndTag can
// bend the nesting rules; the versions here answer 0, which keeps nesting strict.
int CParser::EndsParent(const char * /*pszParentName*/, const char * /*pszTagName*/,
                        int /*bIsEndTag*/) {
  return 0;
}

// A nonzero answer makes ContentStep delete the element before its content is read. If the tag was
// not empty, its children and its end tag are then read at the parent's level.
int CParser::DropElement(CParserElement * /*pElement*/, int /*bIsEmpty*/) { return 0; }

// Asked before the name is compared with the open element, so a nonzero answer skips even an end
// tag that would have matched.
int CParser::IgnoreEndTag(const char * /*pszName*/) { return 0; }

// Ownership of pNode passes in here: it ends up with the parent or is deleted. Null is normal,
// because ContentStep also calls this after steps that made no node, such as an end tag.
void CParser::AddChild(CParserElement *pParent, CParserObject *pNode) {
  if (pNode && !pParent->AddObject(pNode, m_Arena))
    delete pNode;
}

int CParser::ParseContent(CParserElement *pParent, int nDepth) {
  // In the plain mode the plain loop reads the common constructs in place
  // and gives every other one to the same steps as below.
  if (m_pBuf && PlainMode()) {
    // ParseBuffer gives the end of its buffer; a parse started some other
    // way measures it (every change of buffer forgets it).
    if (!m_pPlainEnd)
      m_pPlainEnd = m_pBuf + strlen(m_pBuf);
    return ParsePlainContent(pParent, nDepth);
  }
  CContentLoop loop;
  // The first step needs a restart point too: the very first tag inside an element may already end
  // that element.
  SavePosition(loop.restart);
  while (ContentStep(pParent, nDepth, loop) && !loop.bLeave) {
  }
  return ContentEnd(pParent, nDepth, loop);
}

// nDepth is the level that holds pElement, not the one about to be entered. The check passes up to
// PARSER_MAX_DEPTH - 1, so the deepest level runs at PARSER_MAX_DEPTH. Empty elements do not come
// through here.
int CParser::ParseChildContent(CParserElement *pElement, int nDepth, bool bPlain) {
  // Each level of nesting is one level of recursion: hostile input must not
  // be able to exhaust the stack.
  if (nDepth >= PARSER_MAX_DEPTH) {
    Report(PARSER_ERR_UNEXPECTED_TOKEN, "Element nesting too deep.");
    return 0;
  }
  return bPlain ? ParsePlainContent(pElement, nDepth + 1)
                : ParseContent(pElement, nDepth + 1);
}

// False means only that GetToken gave no token. Failures and closings return true and end the loop
// through bLeave, with bOk and bClosed telling them apart.
bool CParser::ContentStep(CParserElement *pParent, int nDepth, CContentLoop &loop) {
  loop.bClosed = 0;
  CParserObject *pNode = nullptr;
  if (!GetToken(m_Token, 0))
    return false;
  switch (m_Token.Kind()) {
  case TOKEN_START_TAG: {
    int bIsEmpty = 0;
    CParserElement *pElement = ParseStartTag(pParent, bIsEmpty);
    if (!pElement) {
      loop.bOk = 0;
      loop.bLeave = true;
      break;
    }
    if (DropElement(pElement, bIsEmpty)) {
      delete pElement;
      break;
    }
    // A start tag can close its parent without an end tag. In "<p>x<p>y", if EndsParent agrees,
    // the position goes back to the second "<p>", the element just built is thrown away, and the
    // level above reads the tag again as a sibling. The top level has nothing above it to do so,
    // hence the depth check.
    if (nDepth > 0 && EndsParent(pParent->Text(), pElement->Text(), 0)) {
      RestorePosition(loop.restart);
      delete pElement;
      loop.bClosed = 1;
      loop.bLeave = true;
      break;
    }
    if (!bIsEmpty && !ParseChildContent(pElement, nDepth, false)) {
      delete pElement;
      loop.bOk = 0;
      loop.bLeave = true;
      break;
    }
    pNode = pElement;
    break;
  }
  case TOKEN_END_TAG: {
    CQuickString name;
    if (!ParseEndTag(pParent, name)) {
      loop.bOk = 0;
      loop.bLeave = true;
      break;
    }
    if (IgnoreEndTag(name.GetText()))
      break;
    // At the top no element is open, so a stray end tag is only a warning and parsing goes on.
    if (nDepth == 0) {
      Report(PARSER_WARN_UNEXPECTED_END_TAG, "Unexpected end tag '%s'.", name.GetText());
      break;
    }
    if (pParent->IsText(name.GetText(), 0)) {
      loop.bClosed = 1;
      loop.bLeave = true;
      break;
    }
    // Here an outer element's end tag closes this one. In "<a><b></a>" the level of b rewinds to
    // before "</a>" and ends; the level of a then reads the same tag and finds its own name.
    if (EndsParent(pParent->Text(), name.GetText(), 1)) {
      RestorePosition(loop.restart);
      loop.bClosed = 1;
      loop.bLeave = true;
      break;
    }
    Report(PARSER_ERR_MISSING_END_TAG,
           "Expecting end tag '%s'. Found end tag '%s' instead.", pParent->Text(),
           name.GetText());
    // Without m_bStopOnMismatch the wrong end tag is skipped after the report, and this level
    // stays open, waiting for its own.
    if (m_bStopOnMismatch) {
      loop.bOk = 0;
      loop.bLeave = true;
    }
    break;
  }
  case TOKEN_PI:
  case TOKEN_MARKUP:
  case TOKEN_COMMENT:
    if (m_Token.Kind() == TOKEN_PI)
      pNode = ParseProcessingInstruction(pParent);
    else if (m_Token.Kind() == TOKEN_MARKUP)
      pNode = ParseMarkup(pParent);
    else
      pNode = ParseComment(pParent);
    if (!pNode) {
      loop.bOk = 0;
      loop.bLeave = true;
    }
    break;
  case TOKEN_DOUBLE_QUOTE:
  case TOKEN_SINGLE_QUOTE:
  case TOKEN_TEXT:
    // The quote was already consumed as a token. ParseText starts at the read position, so without
    // this the text would lose its first character.
    if (m_Token.Kind() != TOKEN_TEXT)
      UngetChars(1);
    pNode = ParseText(pParent);
    if (!pNode) {
      loop.bOk = 0;
      loop.bLeave = true;
    }
    break;
  default:
    Report(PARSER_ERR_UNEXPECTED_TOKEN, "Unexpected token.");
    loop.bOk = 0;
    loop.bLeave = true;
    break;
  }
  // Runs after failed steps as well, which is why they must leave pNode null once they have
  // deleted their element.
  AddChild(pParent, pNode);
  if (!loop.bLeave)
    SavePosition(loop.restart);
  return true;
}

// Decides what running out of tokens means. The top level may simply end; a nested one must have
// been closed, or EndsParent must accept the end of input, which it is asked about with a null tag
// name. With the default answer, "<a><b>" reports b as missing its end tag and fails.
int CParser::ContentEnd(CParserElement *pParent, int nDepth, const CContentLoop &loop) {
  if (!loop.bOk)
    return 0;
  if (nDepth == 0 || loop.bClosed)
    return 1;
  if (EndsParent(pParent->Text(), nullptr, 1))
    return 1;
  Report(PARSER_ERR_MISSING_END_TAG, "Missing end tag '%s'.", pParent->Text());
  return 0;
}

CParserElement *CParser::NewElement(CParserElement *pParent, const char *pName,
                                    size_t nName) {
  CParserElement *pElement = new (m_Arena) CParserElement(pParent, nullptr);
  if (!pElement) {
    Report(PARSER_ERR_OUT_OF_MEMORY, "Unable to create new parser Element");
    return nullptr;
  }
  if (!NameText(pElement->TextString(), pName, nName)) {
    delete pElement;
    return nullptr;
  }
  return pElement;
}

// The report comes before the delete because the message reads the element's name. The null result
// lets a caller return this call directly.
CParserElement *CParser::MissingBracket(CParserElement *pElement) {
  Report(PARSER_ERR_MISSING_BRACKET, "Closing bracket for start tag '%s' not found.",
         pElement->Text());
  delete pElement;
  return nullptr;
}

CParserAttribute *CParser::NewAttribute(CParserElement *pElement) {
  CParserAttribute *pAttribute = new (m_Arena) CParserAttribute();
  if (!pAttribute)
    Report(PARSER_ERR_OUT_OF_MEMORY, "Unable to create new attribute (element %s)",
           pElement->Text());
  return pAttribute;
}

// Starts just after the opening bracket. The name is held as a pointer and a length until
// NewElement, so a tag without a name allocates no element.
CParserElement *CParser::ParseStartTag(CParserElement *pParent, int &bIsEmpty) {
  bIsEmpty = 0;
  if (!GetToken(m_Token, 0)) {
    Report(PARSER_ERR_END_OF_BUFFER,
           "Unexpected end of buffer while searching for tag name.");
    return nullptr;
  }
  if (m_Token.Kind() != TOKEN_TEXT) {
    Report(PARSER_ERR_UNEXPECTED_TOKEN, "Expecting tag name - none found.");
    return nullptr;
  }
  const char *pName = nullptr;
  size_t nName = 0;
  if (!ReadNameRun(pName, nName))
    return nullptr;
  CParserElement *pElement = NewElement(pParent, pName, nName);
  if (!pElement)
    return nullptr;
  if (!ParseAttributes(pElement)) {
    delete pElement;
    return nullptr;
  }
  return FinishStartTag(pElement, bIsEmpty);
}

// Stops at the first token that is not text and leaves it in m_Token. A result of 1 therefore
// means the attributes are done, not that the tag was closed properly.
int CParser::ParseAttributes(CParserElement *pElement) {
  for (;;) {
    if (!GetToken(m_Token, 1))
      return 0;
    if (m_Token.Kind() != TOKEN_TEXT)
      return 1;
    CParserAttribute *pAttribute = NewAttribute(pElement);
    if (!pAttribute)
      return 0;
    // Set only where a value has been stored, so every failing branch falls through to the single
    // delete at the end of the loop.
    int bOk = 0;
    const char *pName = nullptr;
    size_t nName = 0;
    if (!ReadNameRun(pName, nName) || !NameText(pAttribute->TextString(), pName, nName)) {
      // the reader has reported, or memory ran out
    } else if (!GetToken(m_Token, 0)) {
      Report(PARSER_ERR_TOKEN, "Error while parsing attribute (element %s, name %s).",
             pElement->Text(), pAttribute->Text());
    } else if (m_Token.Kind() != TOKEN_EQUALS) {
      Report(PARSER_ERR_UNEXPECTED_TOKEN,
             "Unexpected token while parsing attribute (element %s, name %s).",
             pElement->Text(), pAttribute->Text());
    } else if (!GetToken(m_Token, 0)) {
      Report(PARSER_ERR_TOKEN, "Error while parsing attribute (element %s, name %s).",
             pElement->Text(), pAttribute->Text());
    } else if (m_Token.Kind() == TOKEN_TEXT) {
      // An unquoted value has to be an integer: a=5 stores the number 5, while a="5" stores text.
      int nValue = 0;
      if (ReadInteger(nValue)) {
        pAttribute->SetValue(nValue);
        bOk = 1;
      }
    } else if (m_Token.Kind() == TOKEN_DOUBLE_QUOTE ||
               m_Token.Kind() == TOKEN_SINGLE_QUOTE) {
      const char cQuote = m_Token.Kind() == TOKEN_DOUBLE_QUOTE ? '"' : '\'';
      if (ReadQuotedValue(pAttribute->ValueString(), cQuote)) {
        pAttribute->SetValueType(PARSER_VALUE_TEXT);
        bOk = 1;
      }
    } else {
      Report(PARSER_ERR_UNEXPECTED_TOKEN,
             "Unexpected token while parsing attribute (element %s, name %s).",
             pElement->Text(), pAttribute->Text());
    }
    // The order matters: a half-read attribute is never offered to the element. If AddAttribute
    // refuses, the attribute still belongs to this method and is deleted here.
    if (!bOk || !pElement->AddAttribute(pAttribute, m_Arena)) {
      delete pAttribute;
      return 0;
    }
  }
}

// Consumes the whole tag, closing bracket included, without comparing names. ContentStep can then
// ignore a tag with nothing left to skip.
int CParser::ParseEndTag(CParserElement * /*pParent*/, CQuickString &name) {
  if (!GetToken(m_Token, 1)) {
    Report(PARSER_ERR_TOKEN, "Unexpected end of buffer while parsing endtag.");
    return 0;
  }
  if (m_Token.Kind() != TOKEN_TEXT) {
    Report(PARSER_ERR_UNEXPECTED_TOKEN, "Missing end tag name.");
    return 0;
  }
  if (!ReadName(name))
    return 0;
  if (!GetToken(m_Token, 0) || m_Token.Kind() != TOKEN_TAG_CLOSE) {
    Report(PARSER_ERR_TOKEN, "Missing end bracket while parsing end tag '%s'.",
           name.GetText());
    return 0;
  }
  return 1;
}

// Reads up to the first occurrence of pszClose (at most three characters,
// none of them a line end), keeping what stands before it. bEmptyAtEnd: the
// buffer ending right at the start gives an empty node and no diagnostic.
CParserObject *CParser::ParseDelimited(CParserElement *pParent, int nType,
                                       const char *pszClose, const char *pszEndMessage,
                                       int bEmptyAtEnd) {
  if (!m_pBuf)
    return nullptr;
  // The scan moves m_pBuf and m_nColumn directly, so earlier undo steps would no longer match the
  // position.
  ForgetHistory();
  const size_t nClose = strlen(pszClose);
  const char cFirst = pszClose[0];
  // Only the very start counts: a buffer ending right after "<!--" gives an empty comment, but one
  // ending after "<!--x" is an error.
  if (*m_pBuf == '\0' && bEmptyAtEnd)
    return new (std::nothrow) CParserObject(pParent, nType, nullptr);
  CQuickString text;
  bool bOk = true;
  for (;;) {
    const char *p = m_pBuf;
    while (*p != cFirst && !MarkupCharIs(*p, MARKUP_CC_LINE_STOP))
      ++p;
    const size_t nRun = (size_t)(p - m_pBuf);
    if (nRun && !MarkupAppendRun(text, m_pBuf, nRun))
      bOk = false;
    m_nColumn += (int)nRun;
    m_pBuf = p;
    const char c = *p;
    if (c == '\0') {
      Report(PARSER_ERR_END_OF_BUFFER, "%s", pszEndMessage);
      return nullptr;
    }
    if (c == '\r' || c == '\n') {
      ConsumeLineEnd();
      if (!MarkupAppendChar(text, '\n'))
        bOk = false;
      continue;
    }
    // A failed match stores one character and moves on by one, so overlapping marks are found:
    // with "-->" to find, "a--->" keeps "a-". The comparison stops at the 0 byte and cannot run
    // past the buffer.
    if (strncmp(p, pszClose, nClose) == 0) {
      m_pBuf += nClose;
      m_nColumn += (int)nClose;
      break;
    }
    if (!MarkupAppendChar(text, c))
      bOk = false;
    ++m_pBuf;
    ++m_nColumn;
  }
  if (!bOk)
    return nullptr;
  CParserObject *pNode = new (std::nothrow) CParserObject(pParent, nType, nullptr);
  if (pNode)
    pNode->TextString() = static_cast<CQuickString &&>(text);
  return pNode;
}

CParserObject *CParser::ParseProcessingInstruction(CParserElement *pParent) {
  return ParseDelimited(pParent, PARSER_PI, "?>",
                        "Unexpected end of buffer while parsing processing instruction.",
                        1);
}

CParserObject *CParser::ParseComment(CParserElement *pParent) {
  return ParseDelimited(pParent, PARSER_COMMENT, "-->",
                        "Unexpected end of buffer while parsing comment.", 1);
}

// From "DOCTYPE" to the closing '>', which a '>' inside the bracketed
// internal subset does not end.
CParserObject *CParser::ParseDoctype(CParserElement *pParent) {
  CQuickString text;
  bool bOk = true;
  // 0: before '[', 1: inside the brackets, 2: after ']'.
  int nPart = 0;
  for (;;) {
    const char *p = m_pBuf;
    for (;; ++p) {
      const char c = *p;
      if (MarkupCharIs(c, MARKUP_CC_LINE_STOP))
        break;
      // In "DOCTYPE a [<!ELEMENT b ANY>]>" the '[' starts part 1, where the inner '>' is plain
      // text; the ']' starts part 2, and the last '>' ends the entry.
      if (nPart == 1 ? c == ']' : (c == '>' || (nPart == 0 && c == '[')))
        break;
    }
    const size_t nRun = (size_t)(p - m_pBuf);
    if (nRun && !MarkupAppendRun(text, m_pBuf, nRun))
      bOk = false;
    m_nColumn += (int)nRun;
    m_pBuf = p;
    const char c = *p;
    if (c == '\0') {
      Report(PARSER_ERR_END_OF_BUFFER,
             "Unexpected end of buffer while parsing DOCTYPE entry.");
      return nullptr;
    }
    if (c == '\r' || c == '\n') {
      ConsumeLineEnd();
      if (!MarkupAppendChar(text, '\n'))
        bOk = false;
      continue;
    }
    ++m_pBuf;
    ++m_nColumn;
    if (c == '>')
      break;
    if (!MarkupAppendChar(text, c))
      bOk = false;
    // Only '[' in part 0 or ']' in part 1 gets this far.
    nPart = nPart == 0 ? 1 : 2;
  }
  if (!bOk)
    return nullptr;
  CParserObject *pNode =
      new (std::nothrow) CParserObject(pParent, PARSER_MARKUP, nullptr);
  if (pNode)
    pNode->TextString() = static_cast<CQuickString &&>(text);
  return pNode;
}

CParserObject *CParser::ParseMarkup(CParserElement *pParent) {
  if (!m_pBuf)
    return nullptr;
  ForgetHistory();
  if (strncmp(m_pBuf, "DOCTYPE", 7) == 0)
    return ParseDoctype(pParent);
  // Must be tested before the general case, which would end "<![CDATA[a>b]]>" at its first '>'.
  // The opening mark is skipped, so the node holds just "a>b"; DOCTYPE, by contrast, stays in its
  // node's text.
  if (strncmp(m_pBuf, "[CDATA[", 7) == 0) {
    m_pBuf += 7;
    m_nColumn += 7;
    return ParseDelimited(pParent, PARSER_CDATA, "]]>",
                          "Unexpected end of buffer while CDATA.", 0);
  }
  return ParseDelimited(pParent, PARSER_MARKUP, ">",
                        "Unexpected end of buffer while parsing markup.", 0);
}

CParserObject *CParser::ParseText(CParserElement *pParent) {
  if (!m_pBuf)
    return nullptr;
  CParserObject *pNode = new (std::nothrow) CParserObject(pParent, PARSER_TEXT, nullptr);
  if (!pNode)
    return nullptr;
  ForgetHistory();
  CQuickString &text = pNode->TextString();
  bool bOk = true;
  for (;;) {
    const char *p = m_pBuf;
    while (!MarkupCharIs(*p, MARKUP_CC_TEXT_STOP))
      ++p;
    const size_t nRun = (size_t)(p - m_pBuf);
    if (nRun && !MarkupAppendRun(text, m_pBuf, nRun))
      bOk = false;
    m_nColumn += (int)nRun;
    m_pBuf = p;
    const char c = *p;
    // The '<' is left unread, for the next step to take as a token.
    if (c == '\0' || c == '<')
      break;
    if (c == '\r' || c == '\n') {
      ConsumeLineEnd();
      if (!MarkupAppendChar(text, '\n'))
        bOk = false;
      continue;
    }
    // An entity reference.
    ++m_pBuf;
    ++m_nColumn;
    // Decoded text goes straight into the node and is not scanned again, so an encoded '<' does
    // not end the run.
    if (!ParseEntity(text))
      bOk = false;
  }
  if (bOk) {
    // Text is entered after white space was skipped, so only a decoded
    // reference can lead with white space; the rare left trim reallocates.
    bOk = text.TrimRight() &&
          (!MarkupCharIs(text.GetText()[0], MARKUP_CC_SPACE) || text.TrimLeft());
  }
  if (!bOk) {
    delete pNode;
    return nullptr;
  }
  return pNode;
}
