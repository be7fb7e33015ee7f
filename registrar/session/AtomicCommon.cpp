// AtomicCommon.cpp - checks, the .col preflight and the saves with putting
// back, shared by the all-or-nothing install and remove.
#include "registrar/session/AtomicCommon.h"

#include "platform/Platform.h"

#include <cstring>
#include <new>

const char *TextFault(const char *pszText) {
  return pszText ? UnwritableValueFault(pszText, std::strlen(pszText)) : nullptr;
}

CColWork *CSessionRun::PreflightCol(CColWorks &works, int nColNum, const char *pszPath,
                                    const char *pszLabel) {
  CHelpRegistrar &reg = m_Registrar;
  FileOf(SessionFileKind::Collection, nColNum, pszPath);
  std::unique_ptr<CColWork> work(new (std::nothrow) CColWork(nColNum, pszPath));
  if (!work) {
    Fail(SessionReason::OutOfMemory, "Memory ran out; nothing was changed.");
    return nullptr;
  }
  if (!work->Load(reg.m_pfnParserCallback, reg.m_pParserUserData)) {
    const std::string path = Shown(pszPath);
    if (work->Reason() == SessionReason::FileUnreadable) {
      reg.ReportMessage("Unable to parse COL file - %s", path.c_str());
      reg.ReportMessage("%s", pszLabel);
      std::string sentence = "Could not read the collection file " + path;
      std::string error;
      if (System().SystemErrorText(work->ReadError(), error)) {
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r' ||
                                  error.back() == ' ' || error.back() == '.'))
          error.pop_back();
        if (!error.empty())
          sentence += " (" + error + ")";
      }
      FailOnCol(nColNum, pszPath ? pszPath : "", SessionReason::FileUnreadable,
                sentence + "; nothing was changed.");
    } else if (work->Reason() == SessionReason::OutOfMemory) {
      Fail(SessionReason::OutOfMemory, "Memory ran out; nothing was changed.");
    } else {
      reg.ReportMessage("COL file not parsed correctly - %s", path.c_str());
      reg.ReportMessage("%s", pszLabel);
      if (work->ParseErrors() == 0)
        NoteColShape(work->Document().Root());
      FailOnCol(nColNum, pszPath ? pszPath : "", SessionReason::FileNotParsed,
                "The collection file " + path +
                    " is not a collection file the registrar can read (empty, damaged or "
                    "in another encoding); nothing was changed.");
    }
    return nullptr;
  }
  works.push_back(std::move(work));
  return works.back().get();
}

bool CSessionRun::SaveCol(CColWorks &works, CColWork &work) {
  CHelpRegistrar &reg = m_Registrar;
  CSessionFile &file =
      FileOf(SessionFileKind::Collection, work.ColNum(), work.Path().c_str());
  bool bRefused = false;
  if (!work.Save(bRefused)) {
    reg.ReportMessage("Unable to write %s",
                      Shown(reg.GetCollectionFileName(work.ColNum())));
    if (bRefused)
      FailOnCol(work.ColNum(), work.Path(), SessionReason::RefusedInput,
                "A text cannot be written into " + work.Path() +
                    " so that it reads back the same (see the parser's report).");
    else
      FailOnCol(work.ColNum(), work.Path(), SessionReason::FileUnwritable,
                "Could not write " + work.Path() +
                    "; check that it is not read-only or in use.");
    PutBack(works, work.Path());
    return false;
  }
  work.bSaved = true;
  file.fate = SessionFileFate::Changed;
  return true;
}

bool CSessionRun::CommitDat(CColWorks &works, CStagedFile &staged) {
  CHelpRegistrar &reg = m_Registrar;
  CSessionFile &file = FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  if (!staged.Commit()) {
    DatUnwritable();
    PutBack(works, file.path);
    return false;
  }
  file.fate = SessionFileFate::Changed;
  return true;
}

void CSessionRun::PutBack(CColWorks &works, const std::string &failedPath) {
  CHelpRegistrar &reg = m_Registrar;
  CFiles &files = Files();
  for (auto it = works.rbegin(); it != works.rend(); ++it) {
    CColWork &work = **it;
    if (!work.bSaved)
      continue;
    CSessionFile &file =
        FileOf(SessionFileKind::Collection, work.ColNum(), work.Path().c_str());
    work.bSaved = false;
    if (files.ReplaceWholeFile(work.Path().c_str(), work.Original().data(),
                               work.Original().size())) {
      file.fate = SessionFileFate::PutBack;
      m_Outcome.bPutBack = true;
      reg.ReportMessage("%s put back as it was", work.Path().c_str());
      continue;
    }
    file.fate = SessionFileFate::NotPutBack;
    reg.ReportMessage("Unable to put back %s", work.Path().c_str());
    m_Outcome.halfSaved = work.Path();
    m_Outcome.halfFailed = failedPath;
    // The half state outranks the failure that led to it.
    m_Outcome.reason = SessionReason::HalfState;
    m_Outcome.sentence =
        "Half done: " + work.Path() + " holds the change but " + failedPath +
        " does not, and putting the first back failed; run the operation "
        "again or restore it from a backup.";
  }
}
