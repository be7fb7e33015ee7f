// RegistryLookup.cpp - hhcolreg.dat read whole for the command's questions.
#include "host/RegistryLookup.h"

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

bool CRegistryLookup::RegisteredIn(const std::string &key, int nCollection) const {
  const CRegisteredTitle *pTitle = m_Model.Title(key);
  if (!pTitle)
    return false;
  for (const CTitleHistory &history : pTitle->histories)
    if (history.bHasCollection && history.nCollection == nCollection)
      return true;
  return false;
}

std::string CRegistryLookup::CollectionsOf(const std::string &key) const {
  std::string numbers;
  const CRegisteredTitle *pTitle = m_Model.Title(key);
  if (!pTitle)
    return "none";
  for (const CTitleHistory &history : pTitle->histories)
    if (history.bHasCollection)
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(history.nCollection);
  return numbers.empty() ? "none" : numbers;
}
