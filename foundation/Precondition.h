// Precondition.h - reports of failed precondition checks.
//
// A failed check never ends the process: it writes one line naming the
// expression and its source file to the debug output, and the caller goes
// on as its own rules say.
#pragma once

void ReportPrecondition(const char *pszExpression, const char *pszSource);

// Evaluates to the condition, reporting it when it fails.
#define PRECONDITION(expr, source)                                                       \
  ((expr) ? true : (ReportPrecondition(#expr, source), false))
