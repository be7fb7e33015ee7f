// ValueLeaves.cpp - the value leaves of hhcolreg.dat and .col entries.
#include "registrar/model/ValueLeaves.h"

// Finds, appends and rewrites child elements that keep their datum in a "value" attribute. The Set
// functions look the leaf up through FirstChildElement and fall back on the matching Add function
// when it is missing, so among duplicates only the first changes. The Add functions append without
// looking and dereference the parent, so Add and Set both need a non-null one.
CParserElement *FirstChildElement(const CParserElement *pParent, const char *pszName) {
  return pParent ? pParent->FindElement(pszName, 0) : nullptr;
}

int AddTextLeaf(CParserElement *pParent, const char *pszName, const char *pszText) {
  CParserElement *pLeaf = pParent->AddElement(pszName);
  return pLeaf && pLeaf->AddAttribute("value", pszText ? pszText : "") ? 1 : 0;
}

int AddIntLeaf(CParserElement *pParent, const char *pszName, int nValue) {
  CParserElement *pLeaf = pParent->AddElement(pszName);
  return pLeaf && pLeaf->AddAttribute("value", nValue) ? 1 : 0;
}

int SetTextLeaf(CParserElement *pParent, const char *pszName, const char *pszText) {
  CParserElement *pLeaf = FirstChildElement(pParent, pszName);
  if (!pLeaf)
    return AddTextLeaf(pParent, pszName, pszText);
  // Rewriting the attribute in place keeps a single value on the leaf.
  if (CParserAttribute *pValue = pLeaf->FindAttribute("value", 0)) {
    pValue->SetValue(pszText ? pszText : "");
    return 1;
  }
  return pLeaf->AddAttribute("value", pszText ? pszText : "") ? 1 : 0;
}

int SetIntLeaf(CParserElement *pParent, const char *pszName, int nValue) {
  CParserElement *pLeaf = FirstChildElement(pParent, pszName);
  if (!pLeaf)
    return AddIntLeaf(pParent, pszName, nValue);
  if (CParserAttribute *pValue = pLeaf->FindAttribute("value", 0)) {
    pValue->SetValue(nValue);
    return 1;
  }
  return pLeaf->AddAttribute("value", nValue) ? 1 : 0;
}
