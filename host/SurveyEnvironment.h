// SurveyEnvironment.h - the help environment of the survey commands, read
// once: discovery's rules (registrar/discovery/HelpFolder.h and the
// collections table of registrar/model/CollectionRows.h) applied to our
// own parse of hhcolreg.dat, which keeps the positions the findings need.
#pragma once

#include "host/BoundRegistrar.h"
#include "host/Report.h"
#include "host/survey/Environment.h"

// Finds hhcolreg.dat where the library's discovery finds it, reads and
// parses it once, and fills environment from that parse (the help folder,
// the file's name, the default collection, the collections table) and the
// .col files of the table; false after reporting why, in the words used
// for the library's discovery. Parser diagnostics go to the report under
// the file's path. Reads under whatever lock the caller holds.
bool OpenSurveyedEnvironment(CReport &report, CSurveyedEnvironment &environment);

// Why the library's discovery (which has just failed) found no help
// environment: where it ended, as its accessors say, and our own read of
// the file there.
std::string LibraryDiscoveryReason(const CRegistrarEntries &call, void *pRegistrar);

// "1, 3": the numbers of the collections the library knows.
std::string CollectionNumbers(const CSurveyedEnvironment &environment);
