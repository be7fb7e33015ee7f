// Tree.h - the document tree of a markup file.
//
// Three node classes: CParserObject (the base, used as is for text, comments,
// CDATA sections, declarations and processing instructions), CParserAttribute
// and CParserElement. An element owns its children and attributes; adding a
// node hands ownership to the element. Lookups take the first match in
// document order; the file models compare names without regard to case.
#pragma once

#include "foundation/QuickString.h"
#include "markup/Arena.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// Node kinds (m_nType).
enum {
  PARSER_NONE = -1,
  PARSER_ATTRIBUTE = 0,
  PARSER_CDATA = 1,
  PARSER_COMMENT = 2,
  PARSER_ELEMENT = 3,
  PARSER_MARKUP = 4,
  PARSER_TEXT = 5,
  PARSER_PI = 6
};

// Attribute value types (m_nValueType of an attribute).
enum { PARSER_VALUE_NONE = -1, PARSER_VALUE_TEXT = 0, PARSER_VALUE_INT = 1 };

class CParserElement;

// The children or the attributes of an element, in document order. The
// list itself is one pointer (most elements of these files have children or
// attributes, not both): the count and capacity sit in a small header just
// before the items, and an empty list has no array at all. Arrays made
// during a parse come from the parser's arena and are marked in the header
// so that nothing frees them; growth after the parse takes the heap.
template <class T> class CNodeList {
public:
  CNodeList() : m_pItems(nullptr) {}
  ~CNodeList() { FreeItems(); }
  CNodeList(const CNodeList &) = delete;
  CNodeList &operator=(const CNodeList &) = delete;

  size_t size() const { return m_pItems ? Head()->nCount : 0; }
  T *operator[](size_t i) const { return m_pItems[i]; }
  T *const *begin() const { return m_pItems; }
  T *const *end() const { return m_pItems ? m_pItems + Head()->nCount : nullptr; }

  // Appends p (new room from pArena when given); false, and the list
  // unchanged, when memory runs out.
  bool Add(T *p, CMarkupArena *pArena = nullptr) {
    const uint32_t nCount = Count();
    if (nCount == Capacity() && !Grow(nCount + 1, pArena))
      return false;
    m_pItems[nCount] = p;
    Head()->nCount = nCount + 1;
    return true;
  }
  // Appends n items at once; an empty list takes an array of exactly n.
  bool AddAll(T *const *pItems, size_t n, CMarkupArena *pArena) {
    const uint32_t nCount = Count();
    if (n > kMaxCapacity - nCount)
      return false;
    if (nCount + n > Capacity() && !Grow(nCount + (uint32_t)n, pArena))
      return false;
    memcpy(m_pItems + nCount, pItems, n * sizeof(T *));
    Head()->nCount = nCount + (uint32_t)n;
    return true;
  }
  bool Insert(size_t nIndex, T *p) {
    const uint32_t nCount = Count();
    if (nCount == Capacity() && !Grow(nCount + 1, nullptr))
      return false;
    memmove(m_pItems + nIndex + 1, m_pItems + nIndex, (nCount - nIndex) * sizeof(T *));
    m_pItems[nIndex] = p;
    Head()->nCount = nCount + 1;
    return true;
  }
  void Erase(size_t nIndex) {
    const uint32_t nCount = Count();
    memmove(m_pItems + nIndex, m_pItems + nIndex + 1,
            (nCount - nIndex - 1) * sizeof(T *));
    Head()->nCount = nCount - 1;
  }
  void clear() {
    FreeItems();
    m_pItems = nullptr;
  }

private:
  enum : uint32_t { kInArena = 0x80000000u, kMaxCapacity = 0x10000000u };
  // 8 bytes, so that the items after it keep their alignment.
  struct CHead {
    uint32_t nCount;
    // The capacity, with kInArena for an array of the arena.
    uint32_t nCapacityBits;
  };

  CHead *Head() const { return reinterpret_cast<CHead *>(m_pItems) - 1; }
  uint32_t Count() const { return m_pItems ? Head()->nCount : 0; }
  uint32_t Capacity() const { return m_pItems ? Head()->nCapacityBits & ~kInArena : 0; }
  void FreeItems() {
    if (m_pItems && !(Head()->nCapacityBits & kInArena))
      MarkupFreeArray(Head());
  }
  // Room for at least nNeed items.
  bool Grow(uint32_t nNeed, CMarkupArena *pArena) {
    if (nNeed > kMaxCapacity)
      return false;
    // Most elements of these files are leaves with one attribute; an empty
    // list in the arena takes just what it needs.
    const uint32_t nOld = Capacity();
    const uint32_t nCount = Count();
    uint32_t nCapacity = nOld ? nOld * 2 : (pArena ? nNeed : 4);
    if (nCapacity < nNeed)
      nCapacity = nNeed;
    if (nCapacity > kMaxCapacity)
      nCapacity = kMaxCapacity;
    const size_t nBytes = sizeof(CHead) + nCapacity * sizeof(T *);
    void *pNew = pArena ? pArena->AllocateArray(nBytes) : MarkupHeapArray(nBytes);
    if (!pNew)
      return false;
    CHead *pHead = static_cast<CHead *>(pNew);
    T **pItems = reinterpret_cast<T **>(pHead + 1);
    if (nCount)
      memcpy(pItems, m_pItems, nCount * sizeof(T *));
    FreeItems();
    pHead->nCount = nCount;
    pHead->nCapacityBits = nCapacity | (pArena ? kInArena : 0u);
    m_pItems = pItems;
    return true;
  }

  // Null, or the first item, just past the array's head.
  T **m_pItems;
};

class CParserObject {
public:
  // The constructors and the parser's appends are inline: a parse makes
  // and adds nodes by the million.
  CParserObject() : m_pParent(nullptr), m_nType(PARSER_NONE), m_nValueType(0) {}
  CParserObject(CParserObject *pParent, int nType, const char *pszText)
      : m_pParent(pParent), m_nType(nType), m_nValueType(0) {
    // A null text leaves the string as constructed: empty.
    if (pszText)
      m_Text.Assign(pszText);
  }
  virtual ~CParserObject();

  CParserObject(const CParserObject &) = delete;
  CParserObject &operator=(const CParserObject &) = delete;

  // Nodes come from the heap, or from a parser's arena with
  // new (arena) (null when memory runs out). Deleting either kind is
  // right: an arena node's memory goes back with the arena's blocks.
  static void *operator new(size_t nSize);
  static void *operator new(size_t nSize, const std::nothrow_t &) noexcept;
  static void *operator new(size_t nSize, CMarkupArena &arena) noexcept;
  static void operator delete(void *p) noexcept;
  static void operator delete(void *p, const std::nothrow_t &) noexcept;
  static void operator delete(void *p, CMarkupArena &arena) noexcept;

  const char *Text() const { return m_Text.GetText(); }
  int SetText(const char *pszText);
  int IsText(const char *pszText, int bCaseSensitive = 0) const;

  int Type() const { return m_nType; }
  int SetType(int nType) { return m_nType = nType; }
  CParserObject *SetParent(CParserObject *pParent) {
    m_pParent = pParent;
    return this;
  }
  CParserObject *Parent() const { return m_pParent; }
  CParserElement *ParentElement() const;
  int ValueType() const { return m_nValueType; }
  int SetValueType(int nValueType) { return m_nValueType = nValueType; }

  // The parser fills names and texts in place (no extra copy).
  CQuickString &TextString() { return m_Text; }

protected:
  // The two 32-bit fields last, side by side: no padding in any node.
  CQuickString m_Text;
  CParserObject *m_pParent;
  int32_t m_nType;
  int32_t m_nValueType;
};

class CParserAttribute : public CParserObject {
public:
  CParserAttribute() : m_nValue(0) {
    m_nType = PARSER_ATTRIBUTE;
    m_nValueType = PARSER_VALUE_NONE;
  }
  ~CParserAttribute() override;

  // The value as text. For an integer or an empty value the text lives in
  // one buffer shared by every attribute, valid until the next Value().
  const char *Value() const;
  int IntValue() const;
  CParserAttribute *SetValue(const char *pszText);
  CParserAttribute *SetValue(int nValue);
  int IsValue(const char *pszText, int bCaseSensitive = 0) const;

  CQuickString &ValueString() { return m_Value; }

  // What the destructor releases, for a node the parser made in its arena
  // (see DeleteObjects): its storage goes with the arena.
  void ReleaseParsed();

protected:
  CQuickString m_Value;
  int32_t m_nValue;
};

class CParserElement : public CParserObject {
public:
  CParserElement() { m_nType = PARSER_ELEMENT; }
  CParserElement(CParserObject *pParent, const char *pszName)
      : CParserObject(pParent, PARSER_ELEMENT, pszName) {}
  ~CParserElement() override;

  int ObjectCount() const { return (int)m_Objects.size(); }
  CParserObject *Object(int i) const { return m_Objects[(size_t)i]; }
  int AttributeCount() const { return (int)m_Attributes.size(); }
  CParserAttribute *Attribute(int i) const { return m_Attributes[(size_t)i]; }

  CParserObject *AddObject(CParserObject *pNode);
  // AddObject and AddAttribute for the parser, whose lists grow in its
  // arena.
  CParserObject *AddObject(CParserObject *pNode, CMarkupArena &arena) {
    if (!pNode || !m_Objects.Add(pNode, &arena))
      return nullptr;
    pNode->SetParent(this);
    return pNode;
  }
  // Appends n nodes at once (the parser's, whose children wait until their
  // element's content ends); false, and nothing added, when memory runs out.
  bool AddChildren(CParserObject *const *ppNodes, size_t n, CMarkupArena &arena) {
    if (!m_Objects.AddAll(ppNodes, n, &arena))
      return false;
    for (size_t i = 0; i < n; ++i)
      ppNodes[i]->SetParent(this);
    return true;
  }
  CParserAttribute *AddAttribute(CParserAttribute *pAttribute, CMarkupArena &arena) {
    if (!pAttribute || !m_Attributes.Add(pAttribute, &arena))
      return nullptr;
    pAttribute->SetParent(this);
    return pAttribute;
  }
  CParserElement *AddElement(const char *pszName);
  CParserObject *InsertObject(int nIndex, CParserObject *pNode);
  CParserElement *InsertElement(int nIndex, const char *pszName);
  CParserObject *MoveObject(int nIndex, CParserObject *pNode);
  int DeleteObject(int nIndex);
  int DeleteObject(CParserObject *pNode);
  void DeleteObjects();

  CParserAttribute *AddAttribute(CParserAttribute *pAttribute);
  CParserAttribute *AddAttribute(const char *pszName, const char *pszText);
  CParserAttribute *AddAttribute(const char *pszName, int nValue);
  void DeleteAttributes();
  void DeleteAll();

  CParserElement *FindElement(const char *pszPath, int bCaseSensitive = 0) const;
  CParserAttribute *FindAttribute(const char *pszName, int bCaseSensitive = 0) const;
  CParserAttribute *FindAttributeText(const char *pszName, const char *pszText,
                                      int bCaseSensitive = 0) const;
  CParserAttribute *FindAttributeInt(const char *pszName, int nValue,
                                     int bCaseSensitive = 0) const;

  void ReleaseParsed();

protected:
  CNodeList<CParserObject> m_Objects;
  CNodeList<CParserAttribute> m_Attributes;
};
