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
class CParserObject;

// The children and the attributes of an element, each in document order,
// behind one pointer (the tree holds elements by the million, most of them
// leaves with one attribute): one array holds the children's slots, then
// the attributes', after a head with the two counts and capacities; an
// element with neither has no array at all, and an element whose only
// entry is one attribute holds that attribute in the pointer itself. An
// array's address carries a set low bit to tell it from a node (nodes and
// arrays are at least 8-byte aligned); the first change that needs more
// than the one attribute makes the array. Arrays made during a parse come
// from the parser's arena and are marked in the head so that nothing frees
// them; growth after the parse takes the heap. List 0 is the children,
// list 1 the attributes.
class CNodeLists {
public:
  CNodeLists() : m_pBits(nullptr) {}
  ~CNodeLists() { Free(); }
  CNodeLists(const CNodeLists &) = delete;
  CNodeLists &operator=(const CNodeLists &) = delete;

  uint32_t Count(int k) const {
    if (IsArray())
      return Head()->anCount[k];
    return m_pBits && k == 1 ? 1u : 0u;
  }
  // The first slot of list k (null when the list has no room).
  CParserObject *const *Slots(int k) const {
    if (IsArray())
      return First() + (k ? Capacity(0) : 0);
    return m_pBits && k == 1 ? &m_pBits : nullptr;
  }

  // Appends p to list k (new room from pArena when given); false, and the
  // list unchanged, when memory runs out.
  bool Add(int k, CParserObject *p, CMarkupArena *pArena) {
    if (!m_pBits && k == 1) {
      m_pBits = p;
      return true;
    }
    if (!m_pBits && pArena)
      return AddFirst(k, &p, 1, *pArena);
    const uint32_t nCount = Count(k);
    if (nCount == Capacity(k) && !Grow(k, nCount + 1, pArena))
      return false;
    MutableSlots(k)[nCount] = p;
    Head()->anCount[k] = nCount + 1;
    return true;
  }
  // Appends n items at once; an empty list takes room for exactly n.
  bool AddAll(int k, CParserObject *const *pItems, size_t n, CMarkupArena *pArena) {
    const uint32_t nCount = Count(k);
    if (n == 0)
      return true;
    if (n == 1)
      return Add(k, pItems[0], pArena);
    if (!m_pBits && pArena && n <= kMaxCapacity)
      return AddFirst(k, pItems, n, *pArena);
    if (n > kMaxCapacity - nCount)
      return false;
    if (nCount + n > Capacity(k) && !Grow(k, nCount + (uint32_t)n, pArena))
      return false;
    memcpy(MutableSlots(k) + nCount, pItems, n * sizeof(CParserObject *));
    Head()->anCount[k] = nCount + (uint32_t)n;
    return true;
  }
  bool Insert(int k, size_t nIndex, CParserObject *p) {
    if (!m_pBits && k == 1) {
      m_pBits = p;
      return true;
    }
    const uint32_t nCount = Count(k);
    if (nCount == Capacity(k) && !Grow(k, nCount + 1, nullptr))
      return false;
    CParserObject **pSlots = MutableSlots(k);
    memmove(pSlots + nIndex + 1, pSlots + nIndex,
            (nCount - nIndex) * sizeof(CParserObject *));
    pSlots[nIndex] = p;
    Head()->anCount[k] = nCount + 1;
    return true;
  }
  void Erase(int k, size_t nIndex) {
    if (!IsArray()) {
      m_pBits = nullptr;
      return;
    }
    const uint32_t nCount = Count(k);
    CParserObject **pSlots = MutableSlots(k);
    memmove(pSlots + nIndex, pSlots + nIndex + 1,
            (nCount - nIndex - 1) * sizeof(CParserObject *));
    Head()->anCount[k] = nCount - 1;
  }
  // Empties list k; the array goes once both lists are empty.
  void Clear(int k) {
    if (!IsArray()) {
      if (k == 1)
        m_pBits = nullptr;
      return;
    }
    Head()->anCount[k] = 0;
    if (Head()->anCount[1 - k] == 0) {
      Free();
      m_pBits = nullptr;
    }
  }

private:
  enum : uint32_t { kInArena = 0x80000000u, kMaxCapacity = 0x10000000u };
  // 16 bytes, so that the slots after it keep their alignment.
  struct CHead {
    uint32_t anCount[2];
    // The capacities; the first with kInArena for an array of the arena.
    uint32_t anCapacityBits[2];
  };

  bool IsArray() const { return (reinterpret_cast<uintptr_t>(m_pBits) & 1u) != 0; }
  CHead *Head() const {
    return reinterpret_cast<CHead *>(reinterpret_cast<uintptr_t>(m_pBits) - 1u);
  }
  void SetHead(CHead *pHead) {
    m_pBits = reinterpret_cast<CParserObject *>(reinterpret_cast<uintptr_t>(pHead) + 1u);
  }
  CParserObject **First() const { return reinterpret_cast<CParserObject **>(Head() + 1); }
  CParserObject **MutableSlots(int k) const { return First() + (k ? Capacity(0) : 0); }
  uint32_t Capacity(int k) const {
    if (IsArray())
      return Head()->anCapacityBits[k] & ~kInArena;
    return m_pBits && k == 1 ? 1u : 0u;
  }
  void Free() {
    if (IsArray() && !(Head()->anCapacityBits[0] & kInArena))
      MarkupFreeArray(Head());
  }
  // The parser's usual case, an element's first list: an array of exactly
  // the n items in the arena.
  bool AddFirst(int k, CParserObject *const *pItems, size_t n, CMarkupArena &arena) {
    CHead *pHead = static_cast<CHead *>(
        arena.AllocateArray(sizeof(CHead) + n * sizeof(CParserObject *)));
    if (!pHead)
      return false;
    pHead->anCount[k] = (uint32_t)n;
    pHead->anCount[1 - k] = 0;
    pHead->anCapacityBits[k] = (uint32_t)n;
    pHead->anCapacityBits[1 - k] = 0;
    pHead->anCapacityBits[0] |= kInArena;
    memcpy(pHead + 1, pItems, n * sizeof(CParserObject *));
    SetHead(pHead);
    return true;
  }
  // Room for at least nNeed items in list k; the other list keeps its room
  // (the one attribute held in the pointer moves into the array).
  bool Grow(int k, uint32_t nNeed, CMarkupArena *pArena) {
    if (nNeed > kMaxCapacity)
      return false;
    // An empty list in the arena takes just what it needs.
    const uint32_t nOld = Capacity(k);
    uint32_t anCapacity[2];
    uint32_t nCapacity = nOld ? nOld * 2 : (pArena ? nNeed : 4);
    if (nCapacity < nNeed)
      nCapacity = nNeed;
    if (nCapacity > kMaxCapacity)
      nCapacity = kMaxCapacity;
    anCapacity[k] = nCapacity;
    anCapacity[1 - k] = Capacity(1 - k);
    const size_t nBytes =
        sizeof(CHead) + ((size_t)anCapacity[0] + anCapacity[1]) * sizeof(CParserObject *);
    void *pNew = pArena ? pArena->AllocateArray(nBytes) : MarkupHeapArray(nBytes);
    if (!pNew)
      return false;
    CHead *pHead = static_cast<CHead *>(pNew);
    CParserObject **pFirst = reinterpret_cast<CParserObject **>(pHead + 1);
    const uint32_t anCount[2] = {Count(0), Count(1)};
    if (anCount[0])
      memcpy(pFirst, Slots(0), anCount[0] * sizeof(CParserObject *));
    if (anCount[1])
      memcpy(pFirst + anCapacity[0], Slots(1), anCount[1] * sizeof(CParserObject *));
    Free();
    pHead->anCount[0] = anCount[0];
    pHead->anCount[1] = anCount[1];
    pHead->anCapacityBits[0] = anCapacity[0] | (pArena ? kInArena : 0u);
    pHead->anCapacityBits[1] = anCapacity[1];
    SetHead(pHead);
    return true;
  }

  // Null, the one attribute, or an array's head with the low bit set.
  CParserObject *m_pBits;
};

// One of an element's two lists, as the element's members walk and change
// it: items of type T (the children or the attributes).
template <class T, int k> class CNodeListRef {
public:
  explicit CNodeListRef(CNodeLists &lists) : m_Lists(lists) {}

  class CIterator {
  public:
    explicit CIterator(CParserObject *const *p) : m_p(p) {}
    T *operator*() const { return static_cast<T *>(*m_p); }
    CIterator &operator++() {
      ++m_p;
      return *this;
    }
    bool operator!=(const CIterator &other) const { return m_p != other.m_p; }

  private:
    CParserObject *const *m_p;
  };

  size_t size() const { return m_Lists.Count(k); }
  T *operator[](size_t i) const { return static_cast<T *>(m_Lists.Slots(k)[i]); }
  CIterator begin() const { return CIterator(m_Lists.Slots(k)); }
  CIterator end() const {
    CParserObject *const *p = m_Lists.Slots(k);
    return CIterator(p ? p + m_Lists.Count(k) : nullptr);
  }
  bool Add(T *p, CMarkupArena *pArena = nullptr) { return m_Lists.Add(k, p, pArena); }
  bool AddAll(CParserObject *const *pItems, size_t n, CMarkupArena *pArena) {
    return m_Lists.AddAll(k, pItems, n, pArena);
  }
  bool Insert(size_t nIndex, T *p) { return m_Lists.Insert(k, nIndex, p); }
  void Erase(size_t nIndex) { m_Lists.Erase(k, nIndex); }
  void clear() { m_Lists.Clear(k); }

private:
  CNodeLists &m_Lists;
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

  int ObjectCount() const { return (int)Objects().size(); }
  CParserObject *Object(int i) const { return Objects()[(size_t)i]; }
  int AttributeCount() const { return (int)Attributes().size(); }
  CParserAttribute *Attribute(int i) const { return Attributes()[(size_t)i]; }

  CParserObject *AddObject(CParserObject *pNode);
  // AddObject and AddAttribute for the parser, whose lists grow in its
  // arena.
  CParserObject *AddObject(CParserObject *pNode, CMarkupArena &arena) {
    if (!pNode || !Objects().Add(pNode, &arena))
      return nullptr;
    pNode->SetParent(this);
    return pNode;
  }
  // Appends n nodes at once (the parser's, whose children wait until their
  // element's content ends); false, and nothing added, when memory runs out.
  bool AddChildren(CParserObject *const *ppNodes, size_t n, CMarkupArena &arena) {
    if (!Objects().AddAll(ppNodes, n, &arena))
      return false;
    for (size_t i = 0; i < n; ++i)
      ppNodes[i]->SetParent(this);
    return true;
  }
  CParserAttribute *AddAttribute(CParserAttribute *pAttribute, CMarkupArena &arena) {
    if (!pAttribute || !Attributes().Add(pAttribute, &arena))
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
  CNodeLists m_Lists;
  // The two lists of m_Lists, each as a list of its own.
  CNodeListRef<CParserObject, 0> Objects() const {
    return CNodeListRef<CParserObject, 0>(const_cast<CNodeLists &>(m_Lists));
  }
  CNodeListRef<CParserAttribute, 1> Attributes() const {
    return CNodeListRef<CParserAttribute, 1>(const_cast<CNodeLists &>(m_Lists));
  }
};
