// Documents.cpp - hhcolreg.dat-shaped documents for the benchmark.
#include "bench/Documents.h"

#include "markup/Parser.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Both overloads build one child element that carries its data in a "value" attribute; the
// argument's type picks the text or the integer form.
void AddValue(CParserElement *pParent, const char *pszName, const char *pszText) {
  pParent->AddElement(pszName)->AddAttribute("value", pszText);
}

void AddValue(CParserElement *pParent, const char *pszName, int nValue) {
  pParent->AddElement(pszName)->AddAttribute("value", nValue);
}

// One location (a disc) for every 100 titles; titles of the first name
// one, the others none, as set-ups mostly leave it empty.
std::string LocationName(int n) { return "VENDOR" + std::to_string(n) + "-DISC"; }

} // namespace

// The first group is a constant plus n, so different numbers give different keys. Title 1 gets
// {6F1C2A11-3B4D-4E5F-8A9B-00000C1D2E46}: 38 characters, which fit the buffer with the closing
// null.
std::string TitleKey(int n) {
  char szKey[40];
  snprintf(szKey, sizeof szKey, "{%08X-3B4D-4E5F-8A9B-%012X}", 0x6F1C2A10u + (unsigned)n,
           0x0C1D2E3Fu + (unsigned)n * 7u);
  return szKey;
}

// A hundred titles share a vendor folder: title 250 with "chm" gives C:\Program Files\Vendor
// 2\Help\title000250.chm.
std::string TitleFile(int n, const char *pszExtension) {
  char szPath[128];
  snprintf(szPath, sizeof szPath, "C:\\Program Files\\Vendor %d\\Help\\title%06d.%s",
           n / 100, n, pszExtension);
  return szPath;
}

std::string MakeRegistryDocument(int nTitles) {
  CParser parser;
  CParserElement *pRoot = parser.Root();
  // Added before the root gets any element, because an XML declaration must stand at the very
  // start.
  pRoot->AddObject(new CParserObject(pRoot, PARSER_PI, "xml version=\"1.0\""));
  CParserElement *pInfo = pRoot->AddElement("XML")->AddElement("HTMLHelpDocInfo");
  CParserElement *pCollections = pInfo->AddElement("Collections");
  const struct {
    int nColNum;
    const char *pszPath;
  } aCollections[] = {{1, "C:\\ProgramData\\Microsoft\\HTML Help\\MSDNEX.col"},
                      {3, "C:\\ProgramData\\Microsoft\\HTML Help\\MSDNTOOLS.col"}};
  for (const auto &collection : aCollections) {
    CParserElement *pCollection = pCollections->AddElement("Collection");
    AddValue(pCollection, "ColNum", collection.nColNum);
    AddValue(pCollection, "ColName", collection.pszPath);
  }
  CParserElement *pDocs = pInfo->AddElement("DocCompilations");
  for (int n = 0; n < nTitles; ++n) {
    CParserElement *pDoc = pDocs->AddElement("DocCompilation");
    AddValue(pDoc, "DocCompId", TitleKey(n).c_str());
    AddValue(pDoc, "DocCompLanguage", 1033);
    CParserElement *pHistory = pDoc->AddElement("LocationHistory");
    // Every fourth title goes to collection 1, the rest to 3. MakeCollectionDocument skips titles
    // by the same test, so change both together.
    AddValue(pHistory, "ColNum", n % 4 == 0 ? 1 : 3);
    AddValue(pHistory, "TitleLocation", TitleFile(n, "chm").c_str());
    AddValue(pHistory, "IndexLocation", TitleFile(n, "chi").c_str());
    // Title 200 refers to VENDOR2-DISC, the LocName that the loop over locations below writes for
    // n = 2. The temporary string lives until the call returns.
    AddValue(pHistory, "LocationRef", n % 100 == 0 ? LocationName(n / 100).c_str() : "");
    AddValue(pHistory, "Version", 1 + n % 3);
  }
  CParserElement *pLocations = pInfo->AddElement("Locations");
  // Rounds up, so that each reference above has its location: 250 titles refer to discs 0, 1 and 2
  // and get 3 locations. No titles give none.
  for (int n = 0; n < (nTitles + 99) / 100; ++n) {
    CParserElement *pLocation = pLocations->AddElement("Location");
    AddValue(pLocation, "LocColNum", n % 4 == 0 ? 1 : 3);
    AddValue(pLocation, "LocName", LocationName(n).c_str());
    AddValue(pLocation, "TitleString", ("Vendor " + std::to_string(n) + " Disc").c_str());
    AddValue(pLocation, "LocPath", ("D:\\Vendor " + std::to_string(n) + "\\").c_str());
    AddValue(pLocation, "Volume", ("VENDOR" + std::to_string(n) + "_1").c_str());
  }
  CMarkupOutput out;
  if (!parser.WriteDocument(out)) {
    fprintf(stderr, "bench: the generated document could not be written\n");
    exit(1);
  }
  return std::string(out.Data(), out.Size());
}

std::string MakeCollectionDocument(int nTitles) {
  CParser parser;
  CParserElement *pRoot = parser.Root();
  CParserElement *pCollection =
      pRoot->AddElement("XML")->AddElement("HTMLHelpCollection");
  AddValue(pCollection, "MasterLangId", 1033);
  AddValue(pCollection, "SampleLocation", "");
  CParserElement *pFolders = pCollection->AddElement("Folders");
  // Rounds up like the location count: 250 titles make vendors 0 to 2, and the bound on n in the
  // inner loop stops the last one at title 249.
  for (int nVendor = 0; nVendor * 100 < nTitles; ++nVendor) {
    CParserElement *pVendor = pFolders->AddElement("Folder");
    AddValue(pVendor, "TitleString", ("Vendor " + std::to_string(nVendor)).c_str());
    AddValue(pVendor, "FolderOrder", nVendor + 1);
    CParserElement *pReference = pVendor->AddElement("Folder");
    AddValue(pReference, "TitleString", "Reference");
    AddValue(pReference, "FolderOrder", 1);
    int nOrder = 0;
    for (int n = nVendor * 100; n < nTitles && n < (nVendor + 1) * 100; ++n) {
      if (n % 4 == 0) // collection 1's
        continue;
      CParserElement *pEntry = pReference->AddElement("Folder");
      AddValue(pEntry, "TitleString", ("=" + TitleKey(n)).c_str());
      // Counted only for titles that are kept, so the order has no gaps: under vendor 0, titles 1,
      // 2, 3 and 5 get 1, 2, 3 and 4.
      AddValue(pEntry, "FolderOrder", ++nOrder);
      AddValue(pEntry, "LangId", 1033);
    }
  }
  CMarkupOutput out;
  if (!parser.WriteDocument(out)) {
    fprintf(stderr, "bench: the generated collection could not be written\n");
    exit(1);
  }
  return std::string(out.Data(), out.Size());
}

// With 100 titles to a vendor, dividing by 200 picks the middle one: 50000 titles have vendors 0
// to 499, and this names Vendor 250. The folder exists from one title up.
std::string InstallContents(int nTitles) {
  return "Vendor " + std::to_string(nTitles / 200) + "\\Reference";
}

std::string QuoteIntegers(const std::string &text) {
  std::string quoted;
  quoted.reserve(text.size() + text.size() / 16);
  const char *p = text.data();
  const char *pEnd = p + text.size();
  while (p < pEnd) {
    const char c = *p++;
    quoted += c;
    // Only a digit or minus right after the equals sign starts a number, so value=1033 becomes
    // value="1033" while value="x" passes unchanged. The scan does not track quotes, so the input
    // must have no equals sign followed by a digit or minus inside a quoted text. The end is
    // tested before p is read.
    if (c != '=' || p == pEnd || !((*p >= '0' && *p <= '9') || *p == '-'))
      continue;
    const char *pNumber = p;
    while (p < pEnd && ((*p >= '0' && *p <= '9') || *p == '-'))
      ++p;
    quoted += '"';
    quoted.append(pNumber, (size_t)(p - pNumber));
    quoted += '"';
  }
  return quoted;
}
