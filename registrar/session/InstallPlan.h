// InstallPlan.h - one install request as its steps read it.
//
// The request's texts (absent when empty), the contents path split once,
// the DocCompilation record and the title entry record, and the collection
// once the default has been resolved. Both orders of steps share it
// (InstallSteps.cpp).
#pragma once

#include "registrar/model/ContentsPath.h"
#include "registrar/model/Records.h"
#include "registrar/session/SessionTypes.h"

struct CInstallPlan {
  CInstallPlan(const CInstallRequest &request, int nLanguageId);

  CInstallPlan(const CInstallPlan &) = delete;
  CInstallPlan &operator=(const CInstallPlan &) = delete;

  // Both help files: the hhcolreg.dat part is asked for.
  bool DatPart() const { return docComp.pszTitleLocation && docComp.pszIndexLocation; }
  // A contents path and a key: the .col part is asked for.
  bool ColPart() const { return entry.pszContents && entry.pszUniqueKey; }

  const CInstallRequest &request;
  const CContentsPath contents;
  CDocCompilation docComp;
  // Made once the key is known (Key step).
  CColEntry entry;
  int nColNum;
};
