// OperationDocuments.h - the two file models for the span of one operation.
//
// An operation declares one right after taking the operation lock, so that
// it ends before the lock is released: while it lives, each model parses an
// unchanged file once (ParseRecord.h); when the outermost one ends, the
// models keep nothing of what they read, as the library keeps no state
// between operations.
#pragma once

#include "registrar/model/CollectionFile.h"
#include "registrar/model/RegistryFile.h"

class COperationDocuments {
public:
  COperationDocuments(CColRegFile &datFile, CColFile &colFile)
      : m_DatFile(datFile), m_ColFile(colFile) {
    m_DatFile.BeginOperation();
    m_ColFile.BeginOperation();
  }
  ~COperationDocuments() {
    m_ColFile.EndOperation();
    m_DatFile.EndOperation();
  }

  COperationDocuments(const COperationDocuments &) = delete;
  COperationDocuments &operator=(const COperationDocuments &) = delete;

private:
  CColRegFile &m_DatFile;
  CColFile &m_ColFile;
};
