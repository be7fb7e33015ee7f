// CollectionFile.cpp - loading the document of a .col file.
#include "registrar/model/CollectionFile.h"

#include "foundation/Precondition.h"
#include "registrar/model/SourceName.h"

// Loads through m_ColRecord, which is bound to m_ColParser, and then takes the root from that
// parser; of the two failures only the one with an empty root sets *pbNoDocument.
CParserElement *CColFile::Load(const char *pszPath, bool *pbNoDocument) {
  if (pbNoDocument)
    *pbNoDocument = false;
  if (!m_ColRecord.Load(pszPath)) {
    m_Sink.ReportMessage("Unable to parse COL file - %s", pszPath);
    return nullptr;
  }
  CParserElement *pRoot = m_ColParser.Root();
  if (pRoot->ObjectCount() == 0) {
    if (pbNoDocument)
      *pbNoDocument = true;
    m_Sink.ReportMessage("COL file not parsed correctly");
    return nullptr;
  }
  // Object(0) exists here because the empty root has already returned.
  if (!pRoot->Object(0)->IsText("XML", 0))
    ReportPrecondition("m_ColParser.Root()->Object(0)->IsText(\"XML\")", RUVURARI_SOURCE);
  return pRoot;
}
