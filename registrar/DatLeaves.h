// DatLeaves.h - the leaf elements of hhcolreg.dat entries.
//
// Every datum of a DocCompilation or Location sits in the "value" attribute
// of a leaf element of its own; these read, add and set such leaves.
#pragma once

#include "markup/Parser.h"

// The first child element named pszName (case-insensitive), or null. A
// direct scan rather than FindElement: it runs once per entry while a whole
// section is searched, so it should not copy the name into path fields.
CParserElement *FirstChildElement(const CParserElement *pParent, const char *pszName);

// Appends a leaf element whose value is a text (absent text: empty value).
int AddTextLeaf(CParserElement *pParent, const char *pszName, const char *pszText);
int AddIntLeaf(CParserElement *pParent, const char *pszName, int nValue);

// Sets the value of the first child named pszName, giving it a value
// attribute when it has none, or appends the child when there is none.
int SetTextLeaf(CParserElement *pParent, const char *pszName, const char *pszText);
int SetIntLeaf(CParserElement *pParent, const char *pszName, int nValue);
