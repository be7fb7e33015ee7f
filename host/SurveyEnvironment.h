// SurveyEnvironment.h - the help environment read through the library's
// discovery: its accessors say where the files are, our parser reads them.
#pragma once

#include "host/BoundRegistrar.h"
#include "host/Report.h"
#include "host/survey/Environment.h"

// Fills environment from a registrar of the loaded library; false after
// reporting why (no help environment, hhcolreg.dat unreadable). Parser
// diagnostics go to the report under the file's path.
bool LoadSurveyedEnvironment(CBoundRegistrar &reg, CReport &report,
                             CSurveyedEnvironment &environment);

// Opens a registrar of the loaded library into reg, then fills environment
// from it; false after reporting why.
bool OpenSurveyedEnvironment(CBoundRegistrar &reg, CReport &report,
                             CSurveyedEnvironment &environment);

// Why the library's discovery (which has just failed) found no help
// environment: where it ended, as its accessors say, and our own read of
// the file there.
std::string LibraryDiscoveryReason(const CRegistrarEntries &call, void *pRegistrar);

// "1, 3": the numbers of the collections the library knows.
std::string CollectionNumbers(const CSurveyedEnvironment &environment);
