// HelpDocument.cpp - reading, parsing and the small lookups of both files.
#include "host/survey/HelpDocument.h"

#include "foundation/QuickString.h"

// Holds the bytes of one help file, parses them into a tree and answers small questions about it.
// ReadFile or SetBytes comes first, then Parse, and Kind and the child lookups work on the tree
// that Parse built. The lookups take a null parent and pass the failure on, so callers can chain
// them without checks between.
bool CHelpDocument::ReadFile(const std::string &path) {
  size_t nSize = 0;
  char *pData = CParser::ReadFileToBuffer(path.c_str(), &nSize);
  if (!pData)
    return false;
  m_Bytes.assign(pData, nSize);
  CParser::FreeFileBuffer(pData);
  return true;
}

bool CHelpDocument::Parse(ParserReportCallback pfnReport, void *pUserData) {
  m_Parser.SetReportCallback(pfnReport, pUserData);
  m_bParsed = m_Parser.ParseText(m_Bytes.c_str()) != 0;
  return m_bParsed;
}

EHelpFileKind CHelpDocument::Kind() {
  // Discovery takes a file whose first element is XML; the child below it
  // tells the two kinds apart (a .col file's Folders may stand right under
  // XML, which the library's lenient path lookup still finds).
  const CParserElement *pXml = FirstElementChild(Root());
  if (!pXml || !pXml->IsText("XML"))
    return HELP_FILE_NEITHER;
  // The registry test comes first, so an XML element that holds both HTMLHelpDocInfo and Folders
  // counts as a registry file.
  if (ChildElement(pXml, "HTMLHelpDocInfo"))
    return HELP_FILE_REGISTRY;
  if (ChildElement(pXml, "HTMLHelpCollection") || ChildElement(pXml, "Folders"))
    return HELP_FILE_COLLECTION;
  return HELP_FILE_NEITHER;
}

const CParserElement *FirstElementChild(const CParserElement *pParent) {
  if (!pParent)
    return nullptr;
  for (int i = 0; i < pParent->ObjectCount(); ++i)
    if (pParent->Object(i)->Type() == PARSER_ELEMENT)
      return static_cast<const CParserElement *>(pParent->Object(i));
  return nullptr;
}

const CParserElement *ChildElement(const CParserElement *pParent, const char *pszName) {
  return pParent ? pParent->FindElement(pszName) : nullptr;
}

bool ChildText(const CParserElement *pParent, const char *pszName, std::string &text) {
  const CParserElement *pChild = ChildElement(pParent, pszName);
  const CParserAttribute *pValue = pChild ? pChild->FindAttribute("value") : nullptr;
  // text is written only on success. A caller may therefore set a default, ignore the result and
  // still find its default when the child is missing or holds an integer.
  if (!pValue || pValue->ValueType() != PARSER_VALUE_TEXT)
    return false;
  text = pValue->Value();
  return true;
}

bool ChildInteger(const CParserElement *pParent, const char *pszName, int &nValue) {
  const CParserElement *pChild = ChildElement(pParent, pszName);
  const CParserAttribute *pValue = pChild ? pChild->FindAttribute("value") : nullptr;
  if (!pValue || pValue->ValueType() != PARSER_VALUE_INT)
    return false;
  nValue = pValue->IntValue();
  return true;
}

bool SameName(const std::string &a, const std::string &b) {
  return QuickCompareNoCase(a.c_str(), b.c_str()) == 0;
}

std::string FoldedName(const std::string &text) {
  std::string folded(text);
  // The cast to unsigned char keeps bytes from 128 up from turning into negative numbers where
  // char is signed.
  for (char &c : folded)
    c = static_cast<char>(QuickFoldCase(static_cast<unsigned char>(c)));
  return folded;
}
