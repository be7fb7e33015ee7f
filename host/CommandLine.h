// CommandLine.h - the command's arguments, checked before anything runs.
//
// Each subcommand has a table of the options it takes. Parsing checks them
// all (unknown options, missing values, numbers, empty keys, options that
// exclude each other) so that a usage error never leaves anything half done.
#pragma once

#include "host/Report.h"

#include <map>
#include <string>
#include <vector>

struct CCommandLine;
// Runs one subcommand; answers the exit status.
typedef int (*CommandRunFn)(const CCommandLine &line, CReport &report);

enum EOptionKind {
  OPTION_FLAG,       // no value
  OPTION_TEXT,       // any text, empty allowed
  OPTION_KEY,        // a non-empty text
  OPTION_NUMBER,     // a 32-bit signed decimal number
  OPTION_COLLECTION, // a collection number: a decimal number, 0 or more
};

struct COptionDef {
  const char *pszName; // without the leading "--"
  EOptionKind kind;
  const char *pszValueName; // for the help text
  const char *pszHelp;
  bool bRequired = false; // missing: a usage error with the usage line
};

struct CCommandDef {
  const char *pszName;    // "install", "location install", ...
  const char *pszSummary; // one line
  const char *pszUsage;   // arguments after the name
  std::vector<COptionDef> options;
  int nPositionals; // exact number of file arguments; -1: one or more
  CommandRunFn pfnRun;
};

struct CCommandLine {
  const CCommandDef *pCommand = nullptr;
  std::map<std::string, std::string> values; // option name -> value
  std::map<std::string, bool> flags;
  std::vector<std::string> positionals;
  bool bQuiet = false;   // -q, --quiet
  bool bVerbose = false; // -v, --verbose
  bool bJson = false;
  bool bHelp = false;    // -h, --help, help [COMMAND] (for pCommand, or all)
  bool bVersion = false; // --version
  bool bHasPrefix = false;
  std::string prefix;
  // --wait SECONDS for another set-up's lock; -1: the library's default.
  bool bHasWait = false;
  int nWaitSeconds = -1;
  // Set with a usage error that the usage line of the command should follow.
  bool bShowUsage = false;

  bool Has(const char *pszName) const { return values.count(pszName) != 0; }
  bool Flag(const char *pszName) const { return flags.count(pszName) != 0; }
  // The option's text, or null when absent (the library's "absent").
  const char *Text(const char *pszName) const;
  int Number(const char *pszName, int nDefault) const;
  EOutputMode Mode() const {
    return bJson      ? OUTPUT_JSON
           : bQuiet   ? OUTPUT_QUIET
           : bVerbose ? OUTPUT_VERBOSE
                      : OUTPUT_NORMAL;
  }
};

// Every subcommand, in the order the help lists them.
const std::vector<CCommandDef> &CommandTable();

// Parses argv[1..]. False on a usage error, with a one-line reason. Text
// values arrive converted to the library's ANSI code page.
bool ParseCommandLine(int argc, const char *const *argv, CCommandLine &line,
                      std::string &error);

// A --chm, --chi or --title-location given as a host path (Linux): made the
// Windows path of the prefix's drive C: when it lies inside the prefix;
// false with the reason (a usage error) otherwise. After the prefix is set.
bool ResolveHostPathOptions(CCommandLine &line, std::string &error);

// A 32-bit signed decimal number, the whole text; false otherwise.
bool ParseNumber(const std::string &text, int &nValue);

std::string CommandHelp(const CCommandDef *pCommand);
// "usage: shelver NAME ARGS"
std::string CommandUsage(const CCommandDef &command);
// The closest of candidates to a mistyped word, or "" when none is close.
std::string ClosestWord(const std::string &word,
                        const std::vector<std::string> &candidates);
