// StructureLint.h - is a parsed file a sound hhcolreg.dat or .col file?
//
// Findings carry codes of their own beside the parser's (101-110, 201):
// 400-449 are errors (the library would misread or refuse the file),
// 450-499 warnings (the library reads it, but not as a person would expect).
#pragma once

#include "host/survey/HelpDocument.h"

#include <string>
#include <vector>

enum {
  LINT_NOT_A_HELP_FILE = 400,
  LINT_MISSING_SECTION = 401,
  LINT_MISSING_ELEMENT = 402,
  LINT_NOT_AN_INTEGER = 403,
  LINT_NOT_A_TEXT = 404,
  LINT_DUPLICATE_KEY = 405,
  LINT_DUPLICATE_COLLECTION = 406,
  LINT_ENTRY_WITH_FOLDERS = 407,
  LINT_EMPTY_KEY = 408,
  LINT_DUPLICATE_HISTORY = 451,
  LINT_UNLISTED_COLLECTION = 452,
  LINT_DUPLICATE_LOCATION = 453,
  LINT_NO_HISTORY = 454,
  LINT_NO_FOLDER_ORDER = 455,
  LINT_DUPLICATE_FOLDER = 456,
  LINT_BACKSLASH_IN_TITLE = 457,
  LINT_ENTRY_WITHOUT_KEY = 458,
  LINT_DUPLICATE_ENTRY = 459
};

bool IsLintError(int nCode);

struct CLintFinding {
  int nCode;
  int nLine;
  int nColumn;
  std::string text;
};

// The findings about the structure of a parsed document, in document
// order; the kind comes from its root (a file of neither kind gives 400).
void LintStructure(CHelpDocument &document, std::vector<CLintFinding> &findings);
