// SharedSteps.cpp - steps that both orders and most operations take in the
// same words: discovery, the default collection, the preparation,
// hhcolreg.dat's save, a remove's key and a look-up's answer.
#include "registrar/session/SessionRun.h"

#include <string>

// Runs the steps several operations share and turns each failure into part of the outcome: usually
// a line for the message callback, then a reason and a sentence through Fail. The steps that
// return a value give false or null only once the failure is recorded, so a caller just stops
// there.
CParserElement *CSessionRun::DiscoverOrFail(const char *pszFailure) {
  CHelpRegistrar &reg = m_Registrar;
  CParserElement *pRoot = reg.DiscoverHelpEnvironment();
  // Noted before the result is tested, so that a failed discovery also leaves its facts in the
  // outcome.
  NoteEnvironment();
  if (pRoot)
    return pRoot;
  reg.ReportMessage("%s", pszFailure);
  Fail(SessionReason::NoEnvironment,
       "The collection registry could not be read; see the messages before this one.");
  return nullptr;
}

// nColNum is both input and answer: 0 or above passes through untouched and is not looked up here,
// while a negative number is replaced by the default collection's.
bool CSessionRun::ResolveDefaultCollection(int &nColNum) {
  CHelpRegistrar &reg = m_Registrar;
  if (nColNum >= 0)
    return true;
  nColNum = reg.GetDefaultCollection();
  if (nColNum < 0) {
    reg.ReportMessage("Unable to find default collection number");
    NoteEnvironment();
    Fail(SessionReason::NoSuchCollection,
         "There is no default collection (no MSDN collection in the collection "
         "registry); name a collection.");
    return false;
  }
  reg.ReportMessage("Using default collection number (%d)", nColNum);
  return true;
}

bool CSessionRun::PrepareOrFail(int nColNum, bool bBackup, bool bRebuildIndex) {
  CHelpRegistrar &reg = m_Registrar;
  if (reg.PrepareFiles(nColNum, bBackup, bRebuildIndex, &m_Outcome))
    return true;
  // The preparation may have made the discovery.
  NoteEnvironment();
  // The cause is worked out afterwards: a number with no folder is an unknown collection, and
  // whatever else failed is reported as the backup.
  if (!reg.GetCollectionFolder(nColNum))
    Fail(SessionReason::NoSuchCollection,
         "Collection " + std::to_string(nColNum) + " is not in the collection registry.");
  else
    Fail(SessionReason::BackupFailed,
         "A requested backup could not be made; see the messages before this one.");
  return false;
}

void CSessionRun::DatUnwritable() {
  CHelpRegistrar &reg = m_Registrar;
  const CSessionFile &file =
      FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  reg.ReportMessage("Unable to write %s", reg.m_szColRegFileName);
  FailOn(file.path, SessionReason::FileUnwritable,
         "Could not write " + file.path + "; check that it is not read-only or in use.");
}

bool CSessionRun::SaveDatNow() {
  CHelpRegistrar &reg = m_Registrar;
  if (!reg.m_ColRegFile.Save(reg.GetColRegFilePath())) {
    DatUnwritable();
    return false;
  }
  // The fate changes only after a successful save; a failed one leaves it as it was.
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath).fate =
      SessionFileFate::Changed;
  return true;
}

bool CSessionRun::RemoveKeyGiven(const char *pszUniqueKey) {
  if (!pszUniqueKey) {
    m_Registrar.ReportMessage("No GUID specified");
    Fail(SessionReason::RefusedInput, "Give the unique key of the title to remove.");
    return false;
  }
  m_Outcome.uniqueKey = pszUniqueKey;
  return true;
}

void CSessionRun::AnswerFound(bool bFound, const char *pszFound, const char *pszNotFound,
                              const char *pszSentence) {
  // Goes through "%s" so that a percent sign in the text is not taken as a format.
  m_Registrar.ReportMessage("%s", bFound ? pszFound : pszNotFound);
  if (bFound)
    Succeed();
  else
    Fail(SessionReason::NotFound, pszSentence);
}
