// LocationOps.cpp - the Location operations: InstallLocation, CheckLocation,
// RemoveLocation.
//
// They touch hhcolreg.dat only (InstallLocation also runs the file
// preparation of its collection). Each holds the machine-wide operation lock
// from before its first load until after its last save, so that parallel
// set-ups do not overwrite each other's changes.
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/model/OperationDocuments.h"

// Adds, looks up and removes Location entries in the document that DiscoverHelpEnvironment hands
// back, leaving the matching and editing to m_ColRegFile. A change exists only in memory until the
// Save that follows it, so each earlier return leaves the entries on disk as they were. The answer
// is 1 or 0, with the reason sent through ReportMessage. The lock is the first local in each
// operation, so it is destroyed last, after the documents object.
int CHelpRegistrar::InstallLocation(const char *pszLocationRef, const char *pszTitle,
                                    const char *pszTitleLocation, const char *pszVolume,
                                    int nColNum, int bBackup, int bRebuildIndex) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  CLocation location(nColNum, pszLocationRef, pszTitleLocation, pszTitle, pszVolume);
  if (!location.pszLocationRef || !location.pszTitleLocation) {
    ReportMessage(
        "No Location entry added - please supply LocationRef and TitleLocation");
    return 0;
  }
  if (nColNum < 0) {
    nColNum = GetDefaultCollection();
    // The location was built with the host's number, so the default has to be copied into it as
    // well.
    location.nColNum = nColNum;
    // The look-up itself can answer a negative number; without a collection there is nothing to
    // prepare or register under.
    if (nColNum < 0) {
      ReportMessage("Unable to find default collection number");
      return 0;
    }
    ReportMessage("Using default collection number (%d)", nColNum);
  }

  // Runs before the entry is touched, so a requested backup holds the earlier state, and a failed
  // one ends the operation. Even with both flags 0 it fails when the collection has no folder,
  // base name or file name.
  if (!PrepareFiles(nColNum, bBackup, bRebuildIndex))
    return 0;
  CParserElement *pRoot = DiscoverHelpEnvironment();
  if (!pRoot) {
    ReportMessage("Unable to Install Location");
    return 0;
  }

  // An entry that is already there is updated, so installing the same Location again does not
  // append a second one.
  CParserElement *pEntry = m_ColRegFile.FindLocation(pRoot, &location);
  int bChanged = pEntry ? m_ColRegFile.UpdateLocation(pEntry, &location)
                        : m_ColRegFile.AddLocation(pRoot, &location);
  if (!bChanged) {
    ReportMessage("Unable to modify %s", m_szColRegFileName);
    return 0;
  }
  if (!m_ColRegFile.Save(GetColRegFilePath())) {
    ReportMessage("Unable to write %s", m_szColRegFileName);
    return 0;
  }
  return 1;
}

int CHelpRegistrar::CheckLocation(const char *pszLocationRef) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  // Tested before discovery, so a call without a reference loads nothing.
  if (!AbsentIfEmpty(pszLocationRef)) {
    ReportMessage("No Location entry added - please supply LocationRef and TitleLocation "
                  "and Collection");
    return 0;
  }
  DumpOptions("CheckLocation", nullptr, nullptr, nullptr, nullptr, pszLocationRef, -1, -1,
              0, 0);
  CParserElement *pRoot = DiscoverHelpEnvironment();
  if (!pRoot) {
    ReportMessage("Unable to Install help contents");
    return 0;
  }

  // Only the reference is filled in: the host gives no other data to match on.
  CLocation location(-1, pszLocationRef, nullptr, nullptr, nullptr);
  if (m_ColRegFile.FindLocation(pRoot, &location)) {
    ReportMessage("Location entry found for supplied LocationRef");
    return 1;
  }
  ReportMessage("No Location entry found for supplied LocationRef");
  return 0;
}

int CHelpRegistrar::RemoveLocation(const char *pszLocationRef) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  if (!AbsentIfEmpty(pszLocationRef)) {
    ReportMessage("No Location entry added - please supply LocationRef and TitleLocation "
                  "and Collection");
    return 0;
  }
  DumpOptions("RemoveLocation", nullptr, nullptr, nullptr, nullptr, pszLocationRef, -1,
              -1, 0, 0);
  CParserElement *pRoot = DiscoverHelpEnvironment();
  if (!pRoot) {
    ReportMessage("Unable to Install help contents");
    return 0;
  }

  // Found, not in use, taken from its parent: the entry routine's steps.
  if (!m_ColRegFile.DeleteLocation(pRoot, pszLocationRef))
    return 0;
  ReportMessage("Location removed");

  // So far only the document in memory has changed. When this write fails the answer is 0,
  // although the removal has already been reported.
  if (!m_ColRegFile.Save(GetColRegFilePath())) {
    ReportMessage("Unable to write %s", m_szColRegFileName);
    return 0;
  }
  return 1;
}
