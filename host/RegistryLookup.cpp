// RegistryLookup.cpp - hhcolreg.dat read whole for the command's questions.
#include "host/RegistryLookup.h"

// Parses the file and, only when that succeeds, builds from its root the model that Location scans
// in order; a failed read or parse leaves that model untouched.
bool CRegistryLookup::Read(const std::string &registryPath) {
  if (!m_Document.ReadFile(registryPath) || !m_Document.Parse(nullptr, nullptr))
    return false;
  ReadRegistryModel(m_Document.Root(), m_Model);
  return true;
}

const CRegisteredLocation *CRegistryLookup::Location(const std::string &name) const {
  for (const CRegisteredLocation &location : m_Model.locations)
    if (location.bHasName && SameName(location.name, name))
      return &location;
  return nullptr;
}
