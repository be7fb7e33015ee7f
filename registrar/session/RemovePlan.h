// RemovePlan.h - the collections an all-or-nothing remove works on.
#pragma once

#include <string>
#include <vector>

class CColWork;

// One collection of the remove, as the preflight found it.
struct CRemoveRow {
  // The row's number as the table holds it (-1: its entry had none, and
  // its cleanings stand for the default collection).
  int nColNum = -1;
  CColWork *pWork = nullptr; // held .col file; null without a contents path
  // The contents path its entry is removed from; empty: the .col file is
  // not touched.
  std::string contents;
};

typedef std::vector<CRemoveRow> CRemoveRows;
