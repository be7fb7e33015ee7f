// RegistryLookup.h - facts of hhcolreg.dat that no exported member answers.
//
// location install asks what a Location holds before it updates it.
// The file is read with the survey's parser and model, as list reads it.
#pragma once

#include "host/survey/HelpDocument.h"
#include "host/survey/RegistryModel.h"

#include <string>

class CRegistryLookup {
public:
  // False when the file cannot be read or does not parse.
  bool Read(const std::string &registryPath);
  // The first Location of that name (letter case ignored), or null.
  const CRegisteredLocation *Location(const std::string &name) const;

private:
  CHelpDocument m_Document;
  CRegistryModel m_Model;
};
