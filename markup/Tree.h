// Tree.h - the document tree of a markup file.
//
// Three node classes: CParserObject (the base, used as is for text, comments,
// CDATA sections, declarations and processing instructions), CParserAttribute
// and CParserElement. An element owns its children and attributes; adding a
// node hands ownership to the element. Lookups take the first match in
// document order; the file models compare names without regard to case.
#pragma once

#include "foundation/QuickString.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class CMarkupArena;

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

class CParserObject {
public:
  CParserObject();
  CParserObject(CParserObject *pParent, int nType, const char *pszText);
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
  CQuickString m_Text;
  int32_t m_nType;
  CParserObject *m_pParent;
  int32_t m_nValueType;
};

class CParserAttribute : public CParserObject {
public:
  CParserAttribute();
  ~CParserAttribute() override;

  // The value as text. For an integer or an empty value the text lives in
  // one buffer shared by every attribute, valid until the next Value().
  const char *Value() const;
  int IntValue() const;
  CParserAttribute *SetValue(const char *pszText);
  CParserAttribute *SetValue(int nValue);
  int IsValue(const char *pszText, int bCaseSensitive = 0) const;

  CQuickString &ValueString() { return m_Value; }

protected:
  CQuickString m_Value;
  int32_t m_nValue;
};

class CParserElement : public CParserObject {
public:
  CParserElement();
  CParserElement(CParserObject *pParent, const char *pszName);
  ~CParserElement() override;

  int ObjectCount() const { return (int)m_Objects.size(); }
  CParserObject *Object(int i) const { return m_Objects[(size_t)i]; }
  int AttributeCount() const { return (int)m_Attributes.size(); }
  CParserAttribute *Attribute(int i) const { return m_Attributes[(size_t)i]; }

  CParserObject *AddObject(CParserObject *pNode);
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

protected:
  std::vector<CParserObject *> m_Objects;
  std::vector<CParserAttribute *> m_Attributes;
};
