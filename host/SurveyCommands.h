// SurveyCommands.h - list, tree and doctor: what is registered, read with
// our own parser from the files the library's discovery names.
#pragma once

#include "host/CommandLine.h"
#include "host/Report.h"

int RunList(const CCommandLine &line, CReport &report);
int RunTree(const CCommandLine &line, CReport &report);
int RunDoctor(const CCommandLine &line, CReport &report);
