// Tree.cpp - nodes of the document tree: objects, attributes, elements.
#include "markup/Tree.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

namespace {

// Integer and empty attribute values are handed out from this one buffer,
// valid until the next Value() call on any attribute.
char s_szValueText[16];

// An empty own name matches nothing, not even an empty search text, so a node without a name
// cannot be found by passing "".
int NamesEqual(const char *pszOwn, const char *pszText, int bCaseSensitive) {
  if (!pszText || !*pszOwn)
    return 0;
  // Names mostly match byte for byte (an end tag and its start tag): the
  // plain comparison settles those at once.
  if (strcmp(pszOwn, pszText) == 0)
    return 1;
  // Reached only when the bytes differ, which already settles a case-sensitive comparison as
  // unequal.
  return !bCaseSensitive && QuickCompareNoCase(pszOwn, pszText) == 0;
}

} // namespace

// --- CParserObject ---------------------------------------------------------

CParserObject::~CParserObject() {}

int CParserObject::SetText(const char *pszText) { return m_Text.Assign(pszText); }

int CParserObject::IsText(const char *pszText, int bCaseSensitive) const {
  return NamesEqual(m_Text.GetText(), pszText, bCaseSensitive);
}

// The node kind stands in for a runtime type check before the cast, so PARSER_ELEMENT may be set
// only on a real CParserElement.
CParserElement *CParserObject::ParentElement() const {
  if (m_pParent && m_pParent->Type() == PARSER_ELEMENT)
    return static_cast<CParserElement *>(m_pParent);
  return nullptr;
}

// --- CParserAttribute ------------------------------------------------------

CParserAttribute::~CParserAttribute() {}

const char *CParserAttribute::Value() const {
  if (m_nValueType == PARSER_VALUE_INT) {
    // The longest result, "-2147483648", takes 11 characters and a terminator, which fits the 16
    // bytes.
    snprintf(s_szValueText, sizeof s_szValueText, "%d", (int)m_nValue);
    return s_szValueText;
  }
  if (m_Value.IsEmpty()) {
    // This also blanks an integer text handed out earlier, since both share the buffer. A caller
    // that needs two values at once must copy the first.
    s_szValueText[0] = '\0';
    return s_szValueText;
  }
  return m_Value.GetText();
}

// Text is not converted: an attribute holding the text "12" gives 0 here.
int CParserAttribute::IntValue() const {
  return m_nValueType == PARSER_VALUE_INT ? (int)m_nValue : 0;
}

CParserAttribute *CParserAttribute::SetValue(const char *pszText) {
  m_Value.Assign(pszText);
  // The old integer stays in m_nValue, but Value and IntValue look at the type first and no longer
  // read it.
  m_nValueType = PARSER_VALUE_TEXT;
  return this;
}

CParserAttribute *CParserAttribute::SetValue(int nValue) {
  if (m_nValueType == PARSER_VALUE_TEXT)
    m_Value.Empty();
  m_nValue = nValue;
  m_nValueType = PARSER_VALUE_INT;
  return this;
}

// An integer value matches no text, not even its own digits, and an empty text value does not
// match "", because NamesEqual refuses an empty left side.
int CParserAttribute::IsValue(const char *pszText, int bCaseSensitive) const {
  if (m_nValueType != PARSER_VALUE_TEXT)
    return 0;
  return NamesEqual(m_Value.GetText(), pszText, bCaseSensitive);
}

// --- CParserElement --------------------------------------------------------

CParserElement::~CParserElement() { DeleteAll(); }

// Appending can only fail when memory runs out; the node then stays with
// the caller, who still owns it.
CParserObject *CParserElement::AddObject(CParserObject *pNode) {
  if (!pNode || !Objects().Add(pNode))
    return nullptr;
  // The parent is set only after the append succeeds, so a refused node keeps the parent it had.
  // The node must not still be in another element's list, since both owners would delete it.
  pNode->SetParent(this);
  return pNode;
}

CParserElement *CParserElement::AddElement(const char *pszName) {
  CParserElement *pElement = new (std::nothrow) CParserElement(this, pszName);
  if (!pElement)
    return nullptr;
  if (!AddObject(pElement)) {
    // The failed append left ownership here, so the new element is deleted before returning.
    delete pElement;
    return nullptr;
  }
  return pElement;
}

CParserObject *CParserElement::InsertObject(int nIndex, CParserObject *pNode) {
  if (!pNode)
    return nullptr;
  // The index is clamped because the list's Insert does not check it, and a larger one would wrap
  // the count of slots to move. With 3 children, -5 inserts at the front and 10 appends at 3.
  if (nIndex < 0)
    nIndex = 0;
  if (nIndex > ObjectCount())
    nIndex = ObjectCount();
  if (!Objects().Insert((size_t)nIndex, pNode))
    return nullptr;
  pNode->SetParent(this);
  return pNode;
}

CParserElement *CParserElement::InsertElement(int nIndex, const char *pszName) {
  CParserElement *pElement = new (std::nothrow) CParserElement(this, pszName);
  if (!pElement)
    return nullptr;
  if (!InsertObject(nIndex, pElement)) {
    delete pElement;
    return nullptr;
  }
  return pElement;
}

// The index counts positions after the node has been taken out: moving A to 2 in A B C D gives B C
// A D. The slot freed by the erase is still there, so putting a child back needs no new memory. A
// node that is not a child here is simply inserted.
CParserObject *CParserElement::MoveObject(int nIndex, CParserObject *pNode) {
  if (!pNode)
    return nullptr;
  for (size_t i = 0; i < Objects().size(); ++i) {
    if (Objects()[i] == pNode) {
      Objects().Erase(i);
      break;
    }
  }
  return InsertObject(nIndex, pNode);
}

int CParserElement::DeleteObject(int nIndex) {
  if (nIndex < 0 || nIndex >= ObjectCount())
    return 0;
  CParserObject *pNode = Objects()[(size_t)nIndex];
  // The slot goes first, so the list does not hold a dead pointer while the destructor runs.
  Objects().Erase((size_t)nIndex);
  delete pNode;
  return 1;
}

// Matches by address among the direct children only; a node found deeper or elsewhere is left
// alone and gives 0.
int CParserElement::DeleteObject(CParserObject *pNode) {
  if (!pNode)
    return 0;
  for (size_t i = 0; i < Objects().size(); ++i) {
    if (Objects()[i] == pNode)
      return DeleteObject((int)i);
  }
  return 0;
}

// A parse makes nodes by the million in its arena, of these two classes
// only; taking them apart without the virtual destructor and deleting call
// of each made the teardown of a large tree a third of the cost of reading
// it again. What is released here is what their destructors release: the
// children and attributes, then the texts they own (a borrowed text and an
// arena array need nothing). Any other node is deleted as usual.
static bool IsParsedElement(const CParserObject *pNode) {
  // typeid of the dereferenced node gives its dynamic type, so an object of a class derived from
  // CParserElement does not match and gets its own destructor.
  return CMarkupArena::IsArenaNode(pNode) && typeid(*pNode) == typeid(CParserElement);
}

static bool IsParsedAttribute(const CParserAttribute *pAttribute) {
  return CMarkupArena::IsArenaNode(pAttribute) &&
         typeid(*pAttribute) == typeid(CParserAttribute);
}

// DeleteAll comes back here for each parsed child element, so the calls nest as deep as the tree
// does.
void CParserElement::ReleaseParsed() {
  DeleteAll();
  m_Text.Empty();
}

void CParserAttribute::ReleaseParsed() {
  m_Value.Empty();
  m_Text.Empty();
}

void CParserElement::DeleteObjects() {
  for (CParserObject *pNode : Objects()) {
    if (IsParsedElement(pNode))
      static_cast<CParserElement *>(pNode)->ReleaseParsed();
    else
      delete pNode;
  }
  // Until this call the slots still hold the addresses of released nodes. If attributes remain,
  // only the count drops to 0, because both lists share one array.
  Objects().clear();
}

// Names are not checked for duplicates; FindAttribute returns the first added. On an element with
// no children or attributes the pointer goes straight into the list's own field, which needs no
// memory.
CParserAttribute *CParserElement::AddAttribute(CParserAttribute *pAttribute) {
  if (!pAttribute || !Attributes().Add(pAttribute))
    return nullptr;
  pAttribute->SetParent(this);
  return pAttribute;
}

CParserAttribute *CParserElement::AddAttribute(const char *pszName, const char *pszText) {
  CParserAttribute *pAttribute = new (std::nothrow) CParserAttribute();
  if (!pAttribute)
    return nullptr;
  // The append comes last, so a failure at any step leaves the element unchanged and the attribute
  // still owned here. The value is assigned directly because SetValue does not return the result
  // of the assignment.
  if (!pAttribute->SetText(pszName) || !pAttribute->ValueString().Assign(pszText) ||
      !AddAttribute(pAttribute)) {
    delete pAttribute;
    return nullptr;
  }
  // The constructor left the type at PARSER_VALUE_NONE, which IsValue and FindAttributeText would
  // pass over.
  pAttribute->SetValueType(PARSER_VALUE_TEXT);
  return pAttribute;
}

CParserAttribute *CParserElement::AddAttribute(const char *pszName, int nValue) {
  CParserAttribute *pAttribute = new (std::nothrow) CParserAttribute();
  if (!pAttribute)
    return nullptr;
  if (!pAttribute->SetText(pszName)) {
    delete pAttribute;
    return nullptr;
  }
  pAttribute->SetValue(nValue);
  if (!AddAttribute(pAttribute)) {
    delete pAttribute;
    return nullptr;
  }
  return pAttribute;
}

void CParserElement::DeleteAttributes() {
  for (CParserAttribute *pAttribute : Attributes()) {
    if (IsParsedAttribute(pAttribute))
      pAttribute->ReleaseParsed();
    else
      delete pAttribute;
  }
  // When the children are already gone, this also lets go of the shared array, freeing it if it
  // came from the heap.
  Attributes().clear();
}

// Leaves both lists empty, so the element can be filled again and a second call, such as the
// destructor's, finds nothing to do.
void CParserElement::DeleteAll() {
  DeleteObjects();
  DeleteAttributes();
}

CParserElement *CParserElement::FindElement(const char *pszPath,
                                            int bCaseSensitive) const {
  if (!pszPath || !*pszPath)
    return nullptr;
  // One name, the usual case in loops over entries: no path fields to copy.
  if (!std::strchr(pszPath, '\\')) {
    // The kind is tested because IsText compares whatever the node's text is, and a text or
    // comment node could hold the same word as an element's name.
    for (CParserObject *pChild : Objects())
      if (pChild->Type() == PARSER_ELEMENT && pChild->IsText(pszPath, bCaseSensitive))
        return static_cast<CParserElement *>(pChild);
    return nullptr;
  }
  const CQuickString path(pszPath);
  CQuickString segment = path.GetField(0, '\\');
  if (segment.IsEmpty())
    return nullptr;
  const CParserElement *pCurrent = this;
  CParserElement *pFound = nullptr;
  // Each field is looked up among the children of the element found before it, and the first empty
  // field ends the walk. The first match is final: if the first "a" has no "b", the path a\b gives
  // null even when a second "a" has one.
  for (int nField = 1; !segment.IsEmpty(); ++nField) {
    pFound = nullptr;
    for (CParserObject *pChild : pCurrent->Objects()) {
      if (pChild->Type() == PARSER_ELEMENT &&
          pChild->IsText(segment.GetText(), bCaseSensitive)) {
        pFound = static_cast<CParserElement *>(pChild);
        pCurrent = pFound;
        // The loop is still walking the children of the former pCurrent, so it must stop once the
        // search has moved down.
        break;
      }
    }
    segment = path.GetField(nField, '\\');
  }
  return pFound;
}

CParserAttribute *CParserElement::FindAttribute(const char *pszName,
                                                int bCaseSensitive) const {
  if (!pszName)
    return nullptr;
  for (CParserAttribute *pAttribute : Attributes()) {
    if (pAttribute->IsText(pszName, bCaseSensitive))
      return pAttribute;
  }
  return nullptr;
}

// An attribute with the right name but another value does not end the search, so a later duplicate
// can still match. The case flag applies to both name and value.
CParserAttribute *CParserElement::FindAttributeText(const char *pszName,
                                                    const char *pszText,
                                                    int bCaseSensitive) const {
  if (!pszName || !pszText)
    return nullptr;
  for (CParserAttribute *pAttribute : Attributes()) {
    if (pAttribute->ValueType() == PARSER_VALUE_TEXT &&
        pAttribute->IsText(pszName, bCaseSensitive) &&
        pAttribute->IsValue(pszText, bCaseSensitive))
      return pAttribute;
  }
  return nullptr;
}

CParserAttribute *CParserElement::FindAttributeInt(const char *pszName, int nValue,
                                                   int bCaseSensitive) const {
  if (!pszName)
    return nullptr;
  // The type test matters for 0: IntValue gives 0 for text too, so without it a text attribute
  // would match a search for 0.
  for (CParserAttribute *pAttribute : Attributes()) {
    if (pAttribute->ValueType() == PARSER_VALUE_INT &&
        pAttribute->IsText(pszName, bCaseSensitive) && pAttribute->IntValue() == nValue)
      return pAttribute;
  }
  return nullptr;
}
