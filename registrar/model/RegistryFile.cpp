// RegistryFile.cpp - loading the document of hhcolreg.dat.
#include "registrar/model/RegistryFile.h"

#include "foundation/Precondition.h"
#include "registrar/model/SourceName.h"

// A failed load and a document without objects both give null, and only the second sets
// *pbNoDocument; it is cleared first, so a caller may read it after either outcome.
CParserElement *CColRegFile::Load(const char *pszPath, bool *pbNoDocument) {
  if (pbNoDocument)
    *pbNoDocument = false;
  if (!m_DatRecord.Load(pszPath)) {
    m_Sink.ReportMessage("Unable to parse DAT file");
    return nullptr;
  }
  CParserElement *pRoot = m_DatParser.Root();
  if (pRoot->ObjectCount() == 0) {
    if (pbNoDocument)
      *pbNoDocument = true;
    m_Sink.ReportMessage("DAT file not parsed correctly");
    return nullptr;
  }
  // Object(0) exists here because an empty root has already returned.
  if (!pRoot->Object(0)->IsText("XML", 0))
    ReportPrecondition("m_DatParser.Root()->Object(0)->IsText(\"XML\")", RUVURARI_SOURCE);
  return pRoot;
}
