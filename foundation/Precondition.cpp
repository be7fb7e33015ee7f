// Precondition.cpp - the debug-output line of a failed precondition check.
#include "foundation/Precondition.h"

#include "platform/Platform.h"

#include <cstdio>

void ReportPrecondition(const char *pszExpression, const char *pszSource) {
  char szLine[512];
  std::snprintf(szLine, sizeof szLine, "Precondition failed: %s (%s)\n", pszExpression,
                pszSource);
  System().DebugOutput(szLine);
}
