// The fast run scanners of the reader against a reference parser that reads
// one character at a time through GetChar and UngetChars, the rule that
// defines every position: on many small generated inputs both must build the
// same tree and raise the same diagnostics at the same lines and columns.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Feeds generated markup to two parsers and compares the text that describes each outcome.
// CReferenceParser overrides the parse steps of CParser, so recursion from ParseContent stays on
// the Ref readers and their GetChar and UngetChars calls. RefGetToken consumes punctuation but
// gives text back, stores the kind in m_Token, and the caller picks the next reader from that
// kind. The read position and m_Token are the state shared by the steps, so a step may be called
// only where its opening token has just been read. A failing step returns 0, false or null, and
// its callers unwind while deleting what they have not attached yet.
bool IsSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// A dot or a byte above 0x7F is not a name character and does not end a name either, so `x.y`
// makes RefReadName report 105 at the dot.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == ':' || c == '_' || c == '-';
}

// Every reader and construct written out character by character; the
// grammar steps are the plain rules with these readers underneath.
class CReferenceParser : public CParser {
public:
  CReferenceParser() : CParser(PARSER_MODE_GENERAL) {}
  // Leaves the first non-space character unread. False means that the end came first.
  bool RefSkipWhiteSpace() {
    for (;;) {
      const char c = GetChar(1, 0);
      if (c == m_cEnd)
        return false;
      if (!IsSpace(c)) {
        UngetChars(1);
        return true;
      }
    }
  }

  // nBack counts the characters to return. Recognised punctuation stays consumed, while plain text
  // is handed back whole so that the name, integer or text reader starts at its first character.
  // If only white space is left, the function returns before m_Token is reset, so the previous
  // kind remains.
  bool RefGetToken(int bReport) {
    if (!RefSkipWhiteSpace())
      return false;
    m_Token.SetKind(TOKEN_NONE);
    const char c = GetChar(1, bReport);
    int nKind = TOKEN_TEXT;
    int nBack = 1;
    if (c == '<') {
      const char c2 = GetChar(1, bReport);
      if (c2 == m_cEnd)
        return false;
      nBack = 0;
      if (c2 == '?') {
        nKind = TOKEN_PI;
      } else if (c2 == '/') {
        nKind = TOKEN_END_TAG;
      } else if (c2 == '!') {
        nKind = TOKEN_MARKUP;
        const char c3 = GetChar(1, bReport);
        // The fourth character is read only after a first '-'. For `<!-x` two characters go back
        // and markup starts at `-x`; for `<!D` one goes back and it starts at `D`.
        if (c3 == '-' && GetChar(1, bReport) == '-')
          nKind = TOKEN_COMMENT;
        else
          nBack = c3 == '-' ? 2 : 1;
      } else {
        nKind = TOKEN_START_TAG;
        // The character after '<' belongs to the name and goes back. ParseStartTag asks for a
        // fresh token, which skips spaces, so `< a>` is accepted as well.
        nBack = 1;
      }
    } else if (c == '>') {
      nKind = TOKEN_TAG_CLOSE, nBack = 0;
    } else if (c == '/') {
      const char c2 = GetChar(1, bReport);
      if (c2 == m_cEnd)
        return false;
      if (c2 == '>')
        nKind = TOKEN_EMPTY_TAG_CLOSE, nBack = 0;
      else
        nBack = 2;
    } else if (c == '=') {
      nKind = TOKEN_EQUALS, nBack = 0;
    } else if (c == '"') {
      nKind = TOKEN_DOUBLE_QUOTE, nBack = 0;
    } else if (c == '\'') {
      nKind = TOKEN_SINGLE_QUOTE, nBack = 0;
    } else if (c == '-') {
      // Only the full `-->` is a token. `-5` returns two characters and `--x` three, so an
      // attribute value of `-5` arrives as text with its sign still unread for RefReadInteger.
      if (GetChar(1, bReport) != '-')
        nBack = 2;
      else if (GetChar(1, bReport) == '>')
        nKind = TOKEN_COMMENT_CLOSE, nBack = 0;
      else
        nBack = 3;
    }
    UngetChars(nBack);
    m_Token.SetKind(nKind);
    return true;
  }

  // Stops in front of a delimiter and leaves it for the next token. A delimiter in first place
  // gives true with an empty name, as with `/x`, which RefGetToken classes as text. On failure the
  // name is emptied, so no partial name gets out.
  bool RefReadName(CQuickString &name) {
    name.Empty();
    for (;;) {
      const char c = GetChar(1, 0);
      if (IsNameChar(c)) {
        name.AppendChar(c);
        continue;
      }
      if (c == m_cEnd) {
        Report(102, "Unexpected end of buffer while name.");
      } else if (c == '>' || c == '/' || c == '=' || IsSpace(c)) {
        UngetChars(1);
        return true;
      } else {
        Report(105, "Illegal character (%c) encountered while parsing name.", c);
      }
      name.Empty();
      return false;
    }
  }

  // No digits count as 0: `v=abc` sets v to 0 and leaves `abc` to be read as the next attribute
  // name. Digits that run into the end of the buffer fail with 102 even when the number itself is
  // complete.
  bool RefReadInteger(int &nValue) {
    char c = GetChar(1, 0);
    int nSign = 1;
    if (c == '-' || c == '+') {
      nSign = c == '-' ? -1 : 1;
      c = GetChar(1, 0);
    }
    std::string digits;
    for (; c >= '0' && c <= '9'; c = GetChar(1, 0))
      digits += c;
    if (c == m_cEnd) {
      Report(102, "Unexpected end of buffer while parsing integer.");
      return false;
    }
    // The terminator goes back before the range check, so the reader stands right after the last
    // digit when 109 is raised. Collecting digits as text keeps a long number from overflowing on
    // the way: 9999999999 is refused here, -2147483648 passes.
    UngetChars(1);
    const long double dValue =
        nSign * std::strtold(digits.empty() ? "0" : digits.c_str(), nullptr);
    if (dValue > 2147483647.0L || dValue < -2147483648.0L) {
      Report(109, "Integer value out of range.");
      return false;
    }
    nValue = (int)dValue;
    return true;
  }

  // Only the quote that opened the string closes it, so `'a"b'` yields `a"b`. Line breaks and
  // angle brackets are kept, and entities are not decoded.
  bool RefReadQuotedString(CQuickString &text, char cQuote) {
    text.Empty();
    for (;;) {
      const char c = GetChar(1, 0);
      if (c == cQuote)
        return true;
      if (c == m_cEnd) {
        Report(102, "Unexpected end of buffer while parsing string.");
        text.Empty();
        return false;
      }
      text.AppendChar(c);
    }
  }

  // Returns 1 when the end tag of pParent has been consumed or, at depth 0, when the input runs
  // out; 0 abandons the whole parse. A new element stays detached until its content has succeeded,
  // which is why the failure paths delete it themselves.
  int ParseContent(CParserElement *pParent, int nDepth) override {
    for (;;) {
      if (!RefGetToken(0))
        break;
      CParserObject *pNode = nullptr;
      const int nKind = m_Token.Kind();
      if (nKind == TOKEN_START_TAG) {
        int bIsEmpty = 0;
        CParserElement *pElement = ParseStartTag(pParent, bIsEmpty);
        if (!pElement)
          return 0;
        if (!bIsEmpty) {
          // Checked before recursing, so the limit bounds the call stack too. A self-closed
          // element does not recurse and is accepted at the limit.
          if (nDepth >= PARSER_MAX_DEPTH) {
            Report(106, "Element nesting too deep.");
            delete pElement;
            return 0;
          }
          if (!ParseContent(pElement, nDepth + 1)) {
            delete pElement;
            return 0;
          }
        }
        pNode = pElement;
      } else if (nKind == TOKEN_END_TAG) {
        CQuickString name;
        if (!ParseEndTag(pParent, name))
          return 0;
        if (nDepth == 0) {
          // At the root there is nothing to close, so a stray end tag is reported and parsing goes
          // on, unlike a mismatched one deeper down.
          Report(201, "Unexpected end tag '%s'.", name.GetText());
          continue;
        }
        // Without the case flag the comparison ignores case, so `</A >` closes `<a>`.
        if (pParent->IsText(name.GetText()))
          return 1;
        Report(107, "Expecting end tag '%s'. Found end tag '%s' instead.",
               pParent->Text(), name.GetText());
        return 0;
      } else if (nKind == TOKEN_PI) {
        pNode = ParseProcessingInstruction(pParent);
      } else if (nKind == TOKEN_MARKUP) {
        pNode = ParseMarkup(pParent);
      } else if (nKind == TOKEN_COMMENT) {
        pNode = ParseComment(pParent);
      } else if (nKind == TOKEN_TEXT || nKind == TOKEN_DOUBLE_QUOTE ||
                 nKind == TOKEN_SINGLE_QUOTE) {
        // The token reader consumed the quote; it goes back because here it is the first character
        // of the text.
        if (nKind != TOKEN_TEXT)
          UngetChars(1);
        pNode = ParseText(pParent);
      } else {
        // Content that begins with `>`, `=`, `/>` or `-->` ends up here. Later in a text run the
        // same characters are plain text, since ParseText reads on to the next '<' without asking
        // for tokens.
        Report(106, "Unexpected token.");
        return 0;
      }
      if (!pNode)
        return 0;
      pParent->AddObject(pNode);
    }
    if (nDepth == 0)
      return 1;
    Report(107, "Missing end tag '%s'.", pParent->Text());
    return 0;
  }

  CParserElement *ParseStartTag(CParserElement *pParent, int &bIsEmpty) override {
    bIsEmpty = 0;
    if (!RefGetToken(0)) {
      Report(102, "Unexpected end of buffer while searching for tag name.");
      return nullptr;
    }
    if (m_Token.Kind() != TOKEN_TEXT) {
      Report(106, "Expecting tag name - none found.");
      return nullptr;
    }
    CQuickString name;
    if (!RefReadName(name))
      return nullptr;
    CParserElement *pElement = new CParserElement(pParent, name.GetText());
    // ParseAttributes leaves the token that stopped it in m_Token, and that token decides between
    // an open tag, an empty one and error 110. Nothing may read another token in between.
    if (ParseAttributes(pElement)) {
      if (m_Token.Kind() == TOKEN_TAG_CLOSE || m_Token.Kind() == TOKEN_EMPTY_TAG_CLOSE) {
        bIsEmpty = m_Token.Kind() == TOKEN_EMPTY_TAG_CLOSE;
        return pElement;
      }
      Report(110, "Closing bracket for start tag '%s' not found.", pElement->Text());
    }
    delete pElement;
    return nullptr;
  }

  // The first token that is not text ends the list with success, whatever it is; judging it is
  // left to ParseStartTag. An attribute is owned here until AddAttribute takes it.
  int ParseAttributes(CParserElement *pElement) override {
    for (;;) {
      if (!RefGetToken(1))
        return 0;
      if (m_Token.Kind() != TOKEN_TEXT)
        return 1;
      CParserAttribute *pAttribute = new CParserAttribute();
      if (!AttributeBody(pElement, pAttribute)) {
        delete pAttribute;
        return 0;
      }
      pElement->AddAttribute(pAttribute);
    }
  }

  bool AttributeBody(CParserElement *pElement, CParserAttribute *pAttribute) {
    if (!RefReadName(pAttribute->TextString()))
      return false;
    const char *pszElement = pElement->Text();
    const char *pszName = pAttribute->Text();
    // Step 0 demands '=' and step 1 a value. For ` v=1` the equals sign passes step 0 without
    // matching a branch, then the text token in step 1 goes to RefReadInteger. Any other token
    // leaves the loop for the 106 report.
    for (int nStep = 0; nStep < 2; ++nStep) {
      if (!RefGetToken(0)) {
        Report(104, "Error while parsing attribute (element %s, name %s).", pszElement,
               pszName);
        return false;
      }
      if (nStep == 0 && m_Token.Kind() != TOKEN_EQUALS)
        break;
      if (nStep == 1 && m_Token.Kind() == TOKEN_TEXT) {
        int nValue = 0;
        if (!RefReadInteger(nValue))
          return false;
        pAttribute->SetValue(nValue);
        return true;
      }
      if (nStep == 1 && (m_Token.Kind() == TOKEN_DOUBLE_QUOTE ||
                         m_Token.Kind() == TOKEN_SINGLE_QUOTE)) {
        CQuickString text;
        if (!RefReadQuotedString(text, m_Token.Kind() == TOKEN_DOUBLE_QUOTE ? '"' : '\''))
          return false;
        pAttribute->SetValue(text.GetText());
        return true;
      }
    }
    Report(106, "Unexpected token while parsing attribute (element %s, name %s).",
           pszElement, pszName);
    return false;
  }

  // Starts after `</` and checks the form only; ParseContent compares the name with the open
  // element. Spaces are allowed on both sides of the name.
  int ParseEndTag(CParserElement *, CQuickString &name) override {
    if (!RefGetToken(1)) {
      Report(104, "Unexpected end of buffer while parsing endtag.");
      return 0;
    }
    if (m_Token.Kind() != TOKEN_TEXT) {
      Report(106, "Missing end tag name.");
      return 0;
    }
    if (!RefReadName(name))
      return 0;
    if (!RefGetToken(0) || m_Token.Kind() != TOKEN_TAG_CLOSE) {
      Report(104, "Missing end bracket while parsing end tag '%s'.", name.GetText());
      return 0;
    }
    return 1;
  }

  CParserObject *ParseProcessingInstruction(CParserElement *pParent) override {
    CQuickString text;
    // A window of two characters: cNext becomes c on the next turn, so `a?>` appends `a` and stops
    // on the pair. With nothing at all after `<?` the loop is skipped and an empty node results,
    // whereas an end after one or more characters reports 102.
    for (char c = GetChar(1, 0); c != m_cEnd;) {
      const char cNext = GetChar(1, 0);
      if (cNext == m_cEnd) {
        Report(102, "Unexpected end of buffer while parsing processing instruction.");
        return nullptr;
      }
      if (c == '?' && cNext == '>')
        break;
      text.AppendChar(c);
      c = cNext;
    }
    return new CParserObject(pParent, PARSER_PI, text.GetText());
  }

  // The window of three characters of comments and CDATA sections.
  CParserObject *Windowed(CParserElement *pParent, int nType, const char *pszClose,
                          const char *pszEndMessage, bool bEmptyAtEnd) {
    CQuickString text;
    char c = GetChar(1, 0);
    if (c == m_cEnd && !bEmptyAtEnd) {
      Report(102, "%s", pszEndMessage);
      return nullptr;
    }
    while (c != m_cEnd) {
      const char c2 = GetChar(1, 0);
      const char c3 = GetChar(1, 0);
      if (c2 == m_cEnd || c3 == m_cEnd) {
        Report(102, "%s", pszEndMessage);
        return nullptr;
      }
      if (c == pszClose[0] && c2 == pszClose[1] && c3 == pszClose[2])
        break;
      // Three characters are examined but the window moves by one: c2 becomes c, and c3 goes back
      // to be read again as the next c2. For `x-->` the first turn keeps `x` and the second
      // matches the close, leaving all three of its characters consumed.
      text.AppendChar(c);
      c = c2;
      UngetChars(1);
    }
    return new CParserObject(pParent, nType, text.GetText());
  }

  CParserObject *ParseComment(CParserElement *pParent) override {
    return Windowed(pParent, PARSER_COMMENT, "-->",
                    "Unexpected end of buffer while parsing comment.", true);
  }

  CParserObject *ParseMarkup(CParserElement *pParent) override {
    CQuickString text;
    // The keyword is only peeked at, and case matters. The CDATA prefix is then consumed through
    // GetChar so that the position advances with it, while DOCTYPE stays unread and becomes part
    // of the node's text.
    if (strncmp(m_pBuf, "[CDATA[", 7) == 0) {
      GetChar(7, 0);
      return Windowed(pParent, PARSER_CDATA, "]]>",
                      "Unexpected end of buffer while CDATA.", false);
    }
    const bool bDoctype = strncmp(m_pBuf, "DOCTYPE", 7) == 0;
    // 0 is before the '[' of a DOCTYPE, 1 inside the brackets, 2 after the ']'. A '>' does not
    // close the entry in part 1, so `DOCTYPE a [<b>]>` gives the text `DOCTYPE a [<b>]`.
    int nPart = 0;
    for (;;) {
      const char c = GetChar(1, 0);
      if (c == m_cEnd) {
        Report(102, bDoctype ? "Unexpected end of buffer while parsing DOCTYPE entry."
                             : "Unexpected end of buffer while parsing markup.");
        return nullptr;
      }
      if (c == '>' && nPart != 1)
        break;
      text.AppendChar(c);
      if (bDoctype && ((nPart == 0 && c == '[') || (nPart == 1 && c == ']')))
        ++nPart;
    }
    return new CParserObject(pParent, PARSER_MARKUP, text.GetText());
  }

  CParserObject *ParseText(CParserElement *pParent) override {
    CQuickString text;
    for (;;) {
      const char c = GetChar(1, 0);
      if (c == m_cEnd)
        break;
      if (c == '<') {
        UngetChars(1);
        break;
      }
      if (c != '&') {
        text.AppendChar(c);
        continue;
      }
      CQuickString name;
      char cEnd = GetChar(1, 0);
      // The name runs to ';', '<', white space or the end. For `&amp x` the space stops it: 108 is
      // reported, `&amp` is kept as written, and the space goes back to be read as ordinary text.
      // A '<' given back in the same way ends the text run on the next turn.
      for (; cEnd != m_cEnd && cEnd != '<' && cEnd != ';' && !IsSpace(cEnd);
           cEnd = GetChar(1, 0))
        name.AppendChar(cEnd);
      if (cEnd == ';') {
        const char *pszReplacement = DecodeEntity(name.GetText());
        if (pszReplacement) {
          text.Append(pszReplacement);
          continue;
        }
        Report(108, "Bad character entity '&%s;' encountered.", name.GetText());
        text.AppendChar('&');
        text.Append(name.GetText());
        text.AppendChar(';');
        continue;
      }
      Report(108, "Missing ';' on character entity '&%s'.", name.GetText());
      text.AppendChar('&');
      text.Append(name.GetText());
      UngetChars(1);
    }
    text.Trim();
    return new CParserObject(pParent, PARSER_TEXT, text.GetText());
  }
};

// A fresh parser for each input keeps the tree, position and diagnostics of one case out of the
// next.
template <class Parser> std::string Outcome(const std::string &input) {
  Parser parser;
  return DescribeParse(parser, input);
}

TEST(ReferenceReader, FastScannersAgreeWithReadingOneCharacterAtATime) {
  static const char *const kPieces[] = {
      "<",
      ">",
      "/",
      "!",
      "?",
      "-",
      "=",
      "\"",
      "'",
      " ",
      "\t",
      "\r",
      "\n",
      "\r\n",
      "\r\r",
      "a",
      "B1",
      "x-y",
      ".",
      "\xE9",
      "&",
      ";",
      "#",
      "#x4",
      "amp",
      "lt;",
      "[",
      "]",
      "]]>",
      "-->",
      "<!--",
      "<?",
      "?>",
      "<!",
      "<![CDATA[",
      "<!DOCTYPE ",
      "<a>",
      "</a>",
      "<b",
      " v=1",
      " w='q'",
      " z=\"",
      "/>",
      "</A >",
      "&#65;",
      "&gt;",
      "&nbsp;",
      "12",
      " v=9999999999",
      " v=-2147483648",
  };
  // The fixed seed makes the generator repeat its sequence, so a failing case comes back on the
  // next run. The assertion stops at the first mismatch and prints its input.
  std::mt19937 random(20261222u);
  for (int nCase = 0; nCase < 20000; ++nCase) {
    const std::string input = RandomPieces(random, kPieces, 24);
    const std::string fast = Outcome<CParser>(input);
    const std::string reference = Outcome<CReferenceParser>(input);
    ASSERT_EQ(reference, fast) << "input: " << input;
  }
}

} // namespace
