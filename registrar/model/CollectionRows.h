// CollectionRows.h - the rules of one row of the collections table, read
// from a Collection element of hhcolreg.dat, and of the default collection.
//
// The collections table (CollectionTable.cpp), discovery's accessors and
// the read-only view of hhcolreg.dat (RegistryFileView.h) all follow these,
// so that each answers as the others do.
#pragma once

#include "markup/Tree.h"
#include "registrar/model/CollectionPathCheck.h"
#include "registrar/model/ReportSink.h"
#include "shelver/HelpRegistrar.h"

#include <cstdint>
#include <string>

// Why an MSDN collection is left out of the table: its .col path, or a
// path formed from it (its index file, its "Copy of" backup), may not be
// opened (CollectionPathCheck.h).
struct CCollectionRowRefusal {
  bool bRefused = false;
  // Its ColNum integer, when it has one.
  bool bHasNumber = false;
  int nNumber = -1;
  // Which path: "path", "index file path" or "backup path".
  const char *pszWhich = "";
  std::string path;
  CCollectionPathVerdict verdict;

  // The line that reports it: "Collection 7 refused: its path \"...\"
  // holds a \"..\" segment", the path shown by ShownCollectionPath.
  std::string Message() const;
};

// Fills row from a Collection element: 0 when the table passes it over (no
// ColName text, or not an MSDN collection file, or refused for its paths:
// then *pRefusal says why), else 1. *pbHasColNum says whether it has a
// ColNum element at all: only such rows take a title from the registry.
// The row's title is its path until then.
int ReadCollectionRow(const CParserElement *pCollection, CCollectionInfo &row,
                      bool *pbHasColNum, CCollectionRowRefusal *pRefusal = nullptr);

// The default collection of a table: the highest number among the rows
// whose base name holds "MSDN" in any letter case; -1 without one.
int DefaultCollectionOf(const CCollectionInfo *pRows, int nRows);

// The collections table of a parsed hhcolreg.dat, as discovery builds it:
// the rows of the Collections section that pass ReadCollectionRow, in
// document order, each row with a ColNum given its display title from the
// registry. pTable gets the rows (freed with std::free). 1 when it was read
// (it may be empty); 0 when the document has no Collections section (said
// to the sink) or memory ran out. A refused row is said to the sink.
int ReadCollectionTable(const CParserElement *pRoot, CReportSink &sink,
                        CCollectionInfo *&pTable, int32_t &nTableRows);
