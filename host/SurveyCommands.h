// SurveyCommands.h - list, tree and doctor: what is registered, read once
// with our own parser from the files discovery's rules name.
#pragma once

#include "host/CommandLine.h"
#include "host/Report.h"

int RunList(const CCommandLine &line, CReport &report);
int RunTree(const CCommandLine &line, CReport &report);
int RunDoctor(const CCommandLine &line, CReport &report);
