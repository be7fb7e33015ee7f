// ValueLeaves.h - the value leaves of both file models.
//
// Every datum of a Collection, DocCompilation or Location in hhcolreg.dat,
// and of a Folder in a .col file, sits in the "value" attribute of a leaf
// element of its own; these find, add and set such leaves for both models.
#pragma once

#include "markup/Parser.h"

// The first child element named pszName (one name, case-insensitive), or
// null; null for a null parent.
CParserElement *FirstChildElement(const CParserElement *pParent, const char *pszName);

// Appends a leaf element whose value is a text (absent text: empty value).
int AddTextLeaf(CParserElement *pParent, const char *pszName, const char *pszText);
int AddIntLeaf(CParserElement *pParent, const char *pszName, int nValue);

// Sets the value of the first child named pszName, giving it a value
// attribute when it has none, or appends the child when there is none.
int SetTextLeaf(CParserElement *pParent, const char *pszName, const char *pszText);
int SetIntLeaf(CParserElement *pParent, const char *pszName, int nValue);
