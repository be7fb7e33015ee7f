// CommandLine.cpp - the subcommands' option tables and the parser.
#include "host/CommandLine.h"

#include "host/Commands.h"
#include "host/Loader.h"
#include "host/SurveyCommands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by several commands so that the option reads the same in each. These definitions stand
// above kCommandTable because the table copies them while it is being initialised.
const COptionDef kCollection = {"collection", OPTION_COLLECTION, "N",
                                "collection number (default: the default collection)"};
// A null value name marks an option without a value; CommandHelp then prints no placeholder after
// it.
const COptionDef kBackup = {
    "backup", OPTION_FLAG, nullptr,
    "copy the .col file and hhcolreg.dat to \"Copy of\" backups first"};
const COptionDef kRebuild = {"rebuild-index", OPTION_FLAG, nullptr,
                             "delete the collection's .chw index first"};

// This one table drives parsing, the checks and the help text. A row holds the name, summary,
// usage, options, number of FILE arguments and function to run. The number is exact when 0 or
// more, and -1 means at least one. A true at the end of an option makes it required. Two-word
// names are spelled with a single space, as ParseCommandWord joins them.
const std::vector<CCommandDef> kCommandTable = {
    {"install",
     "register a title: its DocCompilation in hhcolreg.dat, its entry in the .col file",
     "--contents PATH [--chm FILE --chi FILE] [options]",
     {{"contents", OPTION_KEY, "PATH",
       "folder titles from the outermost, separated by \\", true},
      {"chm", OPTION_TEXT, "FILE", "path of the title's .chm file"},
      {"chi", OPTION_TEXT, "FILE", "path of the title's .chi file"},
      {"key", OPTION_KEY, "GUID", "the title's unique key (default: a new one)"},
      {"location-ref", OPTION_TEXT, "REF", "the Location the title refers to"},
      {"title-version", OPTION_NUMBER, "N", "the title's version (default: none)"},
      kCollection,
      kBackup,
      kRebuild},
     0,
     RunInstall},
    {"remove",
     "remove a title from one collection or from all of them",
     "--key GUID [--contents PATH] [--collection N | --all] [options]",
     {{"key", OPTION_KEY, "GUID", "the title's unique key", true},
      {"contents", OPTION_KEY, "PATH",
       "where its .col entry is (default: where the entry of the key stands)"},
      kCollection,
      {"all", OPTION_FLAG, nullptr, "remove it from every collection"},
      {"strict", OPTION_FLAG, nullptr, "fail (exit 1) when the title is not registered"},
      kBackup,
      kRebuild},
     0,
     RunRemove},
    {"check",
     "check for a title: by key in hhcolreg.dat, or by contents path in the .col file",
     "--key GUID [--collection N] | --contents PATH [--key GUID] [--collection N]",
     {{"key", OPTION_KEY, "GUID", "the title's unique key"},
      {"contents", OPTION_KEY, "PATH",
       "check the .col file for this path (with --key: for the title entry under it)"},
      kCollection},
     0,
     RunCheck},
    {"location install",
     "add a Location entry to hhcolreg.dat, or update it",
     "--ref REF --title-location FILE [--title TEXT] [--volume LABEL] [options]",
     {{"ref", OPTION_KEY, "REF", "the Location's name", true},
      {"title", OPTION_TEXT, "TEXT", "the Location's title (default: kept)"},
      {"title-location", OPTION_TEXT, "FILE", "a file path in the Location's folder",
       true},
      {"volume", OPTION_TEXT, "LABEL", "the volume label (default: kept)"},
      kCollection,
      kBackup,
      kRebuild},
     0,
     RunLocationInstall},
    {"location check",
     "check for a Location entry",
     "--ref REF",
     {{"ref", OPTION_KEY, "REF", "the Location's name", true}},
     0,
     RunLocationCheck},
    {"location remove",
     "remove a Location entry that no title refers to",
     "--ref REF",
     {{"ref", OPTION_KEY, "REF", "the Location's name", true}},
     0,
     RunLocationRemove},
    {"info",
     "show the help directory, the registry file and the collections",
     "",
     {},
     0,
     RunInfo},
    {"lint",
     "check hhcolreg.dat or .col files: markup and structure",
     "FILE... (- for standard input)",
     {},
     -1,
     RunLint},
    {"fmt",
     "write a file back in the library's own layout",
     "FILE [--check | --in-place]",
     {{"check", OPTION_FLAG, nullptr,
       "print the changes as a unified diff; exit 1 when there are any"},
      {"in-place", OPTION_FLAG, nullptr,
       "replace FILE (atomically) instead of printing"}},
     1,
     RunFmt},
    // Survey: read-only except doctor --fix.
    {"list",
     "list every registered title: key, files, and its place in each collection",
     "[--collection N]",
     {{"collection", OPTION_COLLECTION, "N", "only the titles of this collection"}},
     0,
     RunList},
    {"tree",
     "show a collection's table of contents",
     "[--collection N]",
     {kCollection},
     0,
     RunTree},
    {"doctor",
     "find titles registered only in part, missing files, unused Locations",
     "[--fix]",
     {{"fix", OPTION_FLAG, nullptr,
       "mend what the library's operations can (backups first)"}},
     0,
     RunDoctor},
};

// The one-letter forms of the options every command takes.
const char *LongForm(const std::string &arg) {
  // Compares the whole argument, so letters cannot be joined: "-qv" gives null here and ParseWord
  // then rejects it as unknown.
  if (arg == "-h")
    return "--help";
  if (arg == "-q")
    return "--quiet";
  if (arg == "-v")
    return "--verbose";
  return nullptr;
}

// The options every command takes, before or after the command's name.
enum EGlobalAction {
  GLOBAL_STOP,   // --help, --version: nothing after it matters
  GLOBAL_SWITCH, // a mode
  GLOBAL_PREFIX, // a folder
  GLOBAL_WAIT,   // seconds
};

struct CGlobalOption {
  const char *pszName;
  EGlobalAction action;
  // The member of CCommandLine that the option switches on. It also records that the option was
  // given, which is how ParseGlobalOption notices a repeat.
  bool CCommandLine::*pbSet;
};

const CGlobalOption kGlobalOptions[] = {
    {"help", GLOBAL_STOP, &CCommandLine::bHelp},
    {"version", GLOBAL_STOP, &CCommandLine::bVersion},
    {"quiet", GLOBAL_SWITCH, &CCommandLine::bQuiet},
    {"verbose", GLOBAL_SWITCH, &CCommandLine::bVerbose},
    {"json", GLOBAL_SWITCH, &CCommandLine::bJson},
    {"prefix", GLOBAL_PREFIX, &CCommandLine::bHasPrefix},
    {"wait", GLOBAL_WAIT, &CCommandLine::bHasWait},
};

// Checks between options of one command, after all of them were read.
enum ERuleKind {
  RULE_EITHER,    // one of the two is required
  RULE_TOGETHER,  // both or neither
  RULE_EXCLUSIVE, // not both
};

// Names are compared as text with those in kCommandTable, so renaming a command or an option there
// means changing its rule here.
struct CRule {
  const char *pszCommand;
  ERuleKind kind;
  const char *pszFirst, *pszSecond;
  const char *pszText; // after "COMMAND: "
};

const CRule kRules[] = {
    {"install", RULE_TOGETHER, "chm", "chi", "--chm and --chi go together"},
    {"remove", RULE_EXCLUSIVE, "collection", "all",
     "--collection and --all exclude each other"},
    {"check", RULE_EITHER, "key", "contents", "--key or --contents is required"},
    {"fmt", RULE_EXCLUSIVE, "check", "in-place",
     "--check and --in-place exclude each other"},
};

// An option's text as the library takes it: false with the reason when it
// holds a character the library's code page cannot hold.
bool ConvertValue(const std::string &where, const std::string &name,
                  const std::string &value, std::string &ansi, std::string &error) {
  std::string badChar;
  unsigned long nCodePoint = 0;
  // Two kinds of failure come back. An empty badChar means the argument could not be decoded at
  // all; otherwise it is the character that has no place in the code page.
  if (ArgumentToAnsi(value, ansi, badChar, nCodePoint))
    return true;
  if (badChar.empty()) {
    error = where + "--" + name + " is not text of this locale's encoding";
    return false;
  }
  char szCode[16];
  // Pads to at least four hex digits, the usual way to write a code point: 0x3B1 becomes U+03B1
  // and 0x1F600 becomes U+1F600.
  std::snprintf(szCode, sizeof(szCode), "U+%04lX", nCodePoint);
  // The reason is printed as it is: badChar is in the terminal's encoding.
  error = where + "--" + name + ": '" + badChar + "' (" + szCode +
          ") cannot be written in Windows-1252, the code page of HTML Help's files";
  return false;
}

// An exact, case-sensitive match. The pointer leads into the static table, so it can be kept in
// CCommandLine without being owned.
const CCommandDef *FindCommand(const std::string &name) {
  for (const CCommandDef &command : CommandTable())
    if (name == command.pszName)
      return &command;
  return nullptr;
}

const COptionDef *FindOption(const CCommandDef *pCommand, const std::string &name) {
  // Before the command's name has been read there are no command options, so "--key X remove"
  // fails at --key while "--json remove" is accepted.
  if (!pCommand)
    return nullptr;
  for (const COptionDef &option : pCommand->options)
    if (name == option.pszName)
      return &option;
  return nullptr;
}

const CGlobalOption *FindGlobalOption(const std::string &name) {
  for (const CGlobalOption &option : kGlobalOptions)
    if (name == option.pszName)
      return &option;
  return nullptr;
}

// " (did you mean 'X'?)" for the closest candidate, or "".
std::string Suggestion(const std::string &word,
                       const std::vector<std::string> &candidates, const char *pszLead) {
  // ClosestWord answers an empty string when nothing is near enough, and then the error carries no
  // hint.
  std::string closest = ClosestWord(word, candidates);
  return closest.empty() ? std::string()
                         : " (did you mean '" + std::string(pszLead) + closest + "'?)";
}

std::string UnknownCommand(const std::string &name) {
  // Two-word names are candidates as well, so "location instal" leads to "location install".
  std::vector<std::string> names;
  for (const CCommandDef &command : CommandTable())
    names.push_back(command.pszName);
  return "unknown command '" + name + "'" + Suggestion(name, names, "");
}

std::string UnknownOption(const CCommandLine &line, const std::string &where,
                          const std::string &name) {
  // Offers the options valid at this point: the global ones and, once a command was read, its own.
  std::vector<std::string> names;
  for (const CGlobalOption &option : kGlobalOptions)
    names.push_back(option.pszName);
  if (line.pCommand)
    for (const COptionDef &option : line.pCommand->options)
      names.push_back(option.pszName);
  return where + "unknown option '--" + name + "'" + Suggestion(name, names, "--");
}

bool Given(const CCommandLine &line, const char *pszName) {
  // Options with a value and flags are stored apart, and a rule may pair one of each, as remove
  // does with --collection and --all.
  return line.Has(pszName) || line.Flag(pszName);
}

bool CheckRule(const CCommandLine &line, const CRule &rule, std::string &error) {
  const bool bFirst = Given(line, rule.pszFirst), bSecond = Given(line, rule.pszSecond);
  // EITHER breaks when neither is given, TOGETHER when exactly one is, EXCLUSIVE when both are.
  // With --chm alone the install rule compares true with false and so breaks.
  const bool bBroken = rule.kind == RULE_EITHER     ? !bFirst && !bSecond
                       : rule.kind == RULE_TOGETHER ? bFirst != bSecond
                                                    : bFirst && bSecond;
  if (bBroken)
    error = std::string(rule.pszCommand) + ": " + rule.pszText;
  return !bBroken;
}

// fmt's checks that concern standard input and output.
bool CheckFmt(const CCommandLine &line, std::string &error) {
  // This runs before CheckPositionals, so the list may still be empty or too long; the size test
  // keeps the index in range.
  if (line.Flag("in-place") && line.positionals.size() == 1 &&
      line.positionals[0] == "-") {
    error = "fmt: --in-place needs a file, not standard input";
    return false;
  }
  if (line.bJson && !line.Flag("check") && !line.Flag("in-place")) {
    error = "fmt: --json needs --check or --in-place (the document goes to stdout)";
    return false;
  }
  return true;
}

bool CheckPositionals(CCommandLine &line, std::string &error) {
  const std::string name = line.pCommand->pszName;
  const int nWanted = line.pCommand->nPositionals;
  const size_t nGiven = line.positionals.size();
  // With -1 one argument or more will do, otherwise the count must match. So "lint" alone lacks
  // its FILE, "list x" has an unexpected argument, and "fmt a b" has one FILE too many.
  if (nWanted < 0 ? nGiven > 0 : static_cast<int>(nGiven) == nWanted)
    return true;
  // The usage line helps when the argument was left out. With no arguments given, reaching this
  // point means the command wants at least one.
  line.bShowUsage = nGiven == 0;
  if (nGiven == 0)
    error = name + ": FILE is required";
  else if (nWanted == 0)
    error = name + ": unexpected argument '" + line.positionals[0] + "'";
  else
    error = name + ": only one FILE";
  return false;
}

// Checks that only hold between options, after all of them were read.
bool CheckCombinations(CCommandLine &line, std::string &error) {
  // Counts the modes that are on, so that any two of them together are caught.
  if ((line.bQuiet ? 1 : 0) + (line.bVerbose ? 1 : 0) + (line.bJson ? 1 : 0) > 1) {
    error = "--quiet, --verbose and --json exclude each other";
    return false;
  }
  // Needs pCommand to be set; ParseCommandLine makes sure of that before calling.
  const std::string name = line.pCommand->pszName;
  // The first missing option in table order is reported. Has looks for a value, so bRequired
  // belongs on options that take one, not on flags.
  for (const COptionDef &option : line.pCommand->options)
    if (option.bRequired && !line.Has(option.pszName)) {
      error = name + ": --" + option.pszName + " is required";
      line.bShowUsage = true;
      return false;
    }
  for (const CRule &rule : kRules)
    if (name == rule.pszCommand && !CheckRule(line, rule, error)) {
      // Usage is shown when something is missing; for options that conflict the error text already
      // names both.
      line.bShowUsage = rule.kind == RULE_EITHER;
      return false;
    }
  if (name == "fmt" && !CheckFmt(line, error))
    return false;
  return CheckPositionals(line, error);
}

// The state of one parse: the arguments and where it stands in them.
struct CArguments {
  int argc;
  const char *const *argv;
  // Index of the argument being read. A function that takes a further argument moves it on to that
  // one, and the loop's own step then passes it. Setting it to argc ends the parse.
  int i;
  // Set by a "--" argument; from then on everything is a word, even with a leading dash.
  bool bOptionsEnded;
};

// help [COMMAND]: the text of one command, or of them all.
bool ParseHelpWord(CArguments &args, CCommandLine &line, std::string &error) {
  line.bHelp = true;
  std::string topic;
  // Joins all the remaining words, so "help location install" looks up "location install". An
  // option after the topic becomes part of the name and is not found.
  for (int j = args.i + 1; j < args.argc; ++j)
    topic += std::string(topic.empty() ? "" : " ") + args.argv[j];
  args.i = args.argc;
  // Leaves pCommand null, for which CommandHelp writes the general text that lists every command.
  if (topic.empty() || topic == "location")
    return true;
  line.pCommand = FindCommand(topic);
  if (!line.pCommand)
    error = "help: unknown command '" + topic + "'";
  return line.pCommand != nullptr;
}

// The command's name: one word, or "location" and the next.
bool ParseCommandWord(CArguments &args, CCommandLine &line, std::string &error) {
  std::string name = args.argv[args.i];
  if (name == "location") {
    if (args.i + 1 < args.argc && std::strcmp(args.argv[args.i + 1], "--help") == 0) {
      line.bHelp = true; // the whole command's help lists all three
      args.i = args.argc;
      return true;
    }
    if (args.i + 1 >= args.argc) {
      error = "location: install, check or remove is required";
      return false;
    }
    // Takes the second word as part of the name, giving "location check" for the table lookup.
    name += std::string(" ") + args.argv[++args.i];
  }
  line.pCommand = FindCommand(name);
  if (!line.pCommand)
    error = UnknownCommand(name);
  return line.pCommand != nullptr;
}

// The value of an option: after '=', or the next argument.
bool ReadValue(CArguments &args, const std::string &where, const std::string &name,
               bool bInline, std::string &value, std::string &error) {
  // The caller has already stored the part after '='. It may be empty, and "--title=" is thus a
  // given but empty value.
  if (bInline)
    return true;
  if (args.i + 1 >= args.argc) {
    error = where + "--" + name + " needs a value";
    return false;
  }
  // Taken straight from argv whatever it looks like, so "--title-version -1" works and a value of
  // "-v" is not expanded to --verbose.
  value = args.argv[++args.i];
  return true;
}

bool ParseGlobalOption(CArguments &args, const CGlobalOption &option, CCommandLine &line,
                       const std::string &where, bool bInline, std::string value,
                       std::string &error) {
  const std::string name = option.pszName;
  // Checked before the value is read, so on a system without Wine prefixes the user learns that
  // first.
  if (option.action == GLOBAL_PREFIX && !SystemHasWinePrefix()) {
    error = "--prefix is available on Linux only";
    return false;
  }
  const bool bTakesValue = option.action == GLOBAL_PREFIX || option.action == GLOBAL_WAIT;
  if (!bTakesValue && bInline) {
    error = where + "--" + name + " takes no value";
    return false;
  }
  // A stop option needs no test for repeats: the first one ends the parse.
  if (option.action != GLOBAL_STOP && line.*option.pbSet) {
    error = "--" + name + " given twice";
    return false;
  }
  // Set before the value is checked, which does no harm because a bad value fails the whole parse.
  line.*option.pbSet = true;
  if (option.action == GLOBAL_STOP)
    args.i = args.argc;
  if (!bTakesValue)
    return true;
  // The empty prefix keeps the command's name out of the message, as --prefix and --wait belong to
  // no command.
  if (!ReadValue(args, "", name, bInline, value, error))
    return false;
  if (option.action == GLOBAL_WAIT) {
    // The session counts milliseconds in an int.
    int nSeconds = -1;
    // The limit is 2147483: that many seconds is 2147483000 ms, which still fits in an int, while
    // one second more would overflow.
    if (!ParseNumber(value, nSeconds) || nSeconds < 0 || nSeconds > INT_MAX / 1000) {
      error = "--wait needs a number of seconds from 0 to " +
              std::to_string(INT_MAX / 1000) + ", not '" + value + "'";
      return false;
    }
    line.nWaitSeconds = nSeconds;
    return true;
  }
  // Reached with "--prefix=" or an empty argument, as from an unset shell variable in quotes.
  if (value.empty()) {
    error = "--prefix needs a folder";
    return false;
  }
  line.prefix = value;
  return true;
}

// Why value is no good for a numeric option, or "".
std::string NumberProblem(const CCommandLine &line, const COptionDef &option,
                          const std::string &where, const std::string &value) {
  int nValue = 0;
  if (!ParseNumber(value, nValue))
    return where + "--" + option.pszName + " needs a number, not '" + value + "'";
  // Negative numbers are refused for collections alone; a plain number such as --title-version may
  // be below 0.
  if (option.kind != OPTION_COLLECTION || nValue >= 0)
    return std::string();
  // The hint about --all is added when the command has that option, so "remove --collection -1"
  // gets it and "tree --collection -1" does not.
  return where + "--" + option.pszName + " needs a collection number (0 or more), not '" +
         value + "'" +
         (FindOption(line.pCommand, "all") ? "; every collection is --all" : "");
}

bool ParseCommandOption(CArguments &args, const COptionDef &option, CCommandLine &line,
                        const std::string &where, bool bInline, std::string value,
                        std::string &error) {
  const std::string name = option.pszName;
  if (option.kind == OPTION_FLAG) {
    // A flag has two ways to fail, a value after '=' or a repeat. The repeat is looked up before
    // the next statement marks the flag as given.
    error = bInline                  ? where + "--" + name + " takes no value"
            : line.flags.count(name) ? where + "--" + name + " given twice"
                                     : std::string();
    line.flags[name] = true;
    return error.empty();
  }
  if (!ReadValue(args, where, name, bInline, value, error))
    return false;
  // Without this test a later value would silently replace the earlier one in the map.
  if (line.values.count(name)) {
    error = where + "--" + name + " given twice";
    return false;
  }
  // An empty key or contents path names nothing and is refused. For OPTION_TEXT an empty value is
  // kept, and Text then answers "" instead of the null of an option not given.
  if (option.kind == OPTION_KEY && value.empty()) {
    error = where + "--" + name + " must not be empty";
    return false;
  }
  const bool bNumeric = option.kind == OPTION_NUMBER || option.kind == OPTION_COLLECTION;
  error = bNumeric ? NumberProblem(line, option, where, value) : std::string();
  if (!error.empty())
    return false;
  // A number has passed ParseNumber and is plain ASCII, so it is stored as typed. Other text is
  // converted, so line.values holds Windows-1252 and not the terminal's encoding.
  std::string ansi = value;
  if (!bNumeric && !ConvertValue(where, name, value, ansi, error))
    return false;
  line.values[name] = ansi;
  return true;
}

// --name or --name=value, of the command or of every command.
bool ParseOption(CArguments &args, CCommandLine &line, const std::string &arg,
                 std::string &error) {
  std::string name = arg.substr(2);
  std::string value;
  // Splits at the first '=', so "--title=a=b" gives the name "title" and the value "a=b". The
  // value is copied out before the name is cut.
  const size_t nEquals = name.find('=');
  const bool bInline = nEquals != std::string::npos;
  if (bInline) {
    value = name.substr(nEquals + 1);
    name.erase(nEquals);
  }
  // Error texts name the command once it is known; before that they start with the option itself.
  const std::string where =
      line.pCommand ? std::string(line.pCommand->pszName) + ": " : "";
  // The command's own options are looked up first, so one that shared its name with a global
  // option would hide it.
  if (const COptionDef *pOption = FindOption(line.pCommand, name))
    return ParseCommandOption(args, *pOption, line, where, bInline, value, error);
  if (const CGlobalOption *pGlobal = FindGlobalOption(name))
    return ParseGlobalOption(args, *pGlobal, line, where, bInline, value, error);
  error = UnknownOption(line, where, name);
  return false;
}

// A word that is not an option: help, the command's name, or a FILE.
bool ParseWord(CArguments &args, CCommandLine &line, const std::string &arg,
               std::string &error) {
  // Options with two dashes went to ParseOption, so this catches the likes of "-x". A lone "-"
  // passes as a word, since it stands for standard input, and after "--" even "-x" is a FILE.
  if (!args.bOptionsEnded && arg.size() > 1 && arg[0] == '-') {
    error = "unknown option '" + arg + "'";
    return false;
  }
  // Once the command is known, further words are kept as typed, "help" included. CheckPositionals
  // judges their number at the end, when the options are known too.
  if (line.pCommand) {
    line.positionals.push_back(arg);
    return true;
  }
  if (arg == "help")
    return ParseHelpWord(args, line, error);
  return ParseCommandWord(args, line, error);
}

} // namespace

const std::vector<CCommandDef> &CommandTable() { return kCommandTable; }

// Null means the option was not given, which differs from an empty value. The pointer belongs to
// the map entry and becomes invalid when that value is changed.
const char *CCommandLine::Text(const char *pszName) const {
  auto it = values.find(pszName);
  return it == values.end() ? nullptr : it->second.c_str();
}

int CCommandLine::Number(const char *pszName, int nDefault) const {
  int nValue = nDefault;
  auto it = values.find(pszName);
  // The result of ParseNumber can be ignored: it leaves nValue untouched on failure, so the
  // default would stand.
  if (it != values.end())
    ParseNumber(it->second, nValue);
  return nValue;
}

bool ParseNumber(const std::string &text, int &nValue) {
  // Both cases would slip past strtoll: it skips leading white space, and for an empty text it
  // stops at the terminator with a result of 0.
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
    return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char *pEnd = nullptr;
  long long nParsed = std::strtoll(text.c_str(), &pEnd, 10);
  // Refuses a number too large for long long, trailing characters as in "12a", a sign without
  // digits, and values outside int: 2147483648 parses but is above INT_MAX. nValue is written on
  // success only.
  if (errno != 0 || *pEnd != '\0' || nParsed < INT_MIN || nParsed > INT_MAX)
    return false;
  nValue = static_cast<int>(nParsed);
  return true;
}

std::string ClosestWord(const std::string &word,
                        const std::vector<std::string> &candidates) {
  // Edit distance (insert, delete, replace, swap of neighbours); close is at
  // most 2, and less than half the word.
  std::string best;
  // A candidate's distance must stay below this. It starts at 2 for a word of one or two letters
  // and at 3 for longer ones, then drops with each better match.
  size_t nBest = std::min<size_t>(3, (word.size() + 1) / 2 + 1);
  for (const std::string &candidate : candidates) {
    const size_t n = word.size(), m = candidate.size();
    // d[i][j] is the distance between the first i letters of word and the first j of candidate.
    // Row and column 0 compare with an empty text, where each letter costs one step.
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i)
      d[i][0] = i;
    for (size_t j = 0; j <= m; ++j)
      d[0][j] = j;
    for (size_t i = 1; i <= n; ++i)
      for (size_t j = 1; j <= m; ++j) {
        const size_t nCost = word[i - 1] == candidate[j - 1] ? 0 : 1;
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nCost});
        // Two neighbouring letters in swapped order cost one step, not two, so "isntall" is at
        // distance 1 from "install".
        if (i > 1 && j > 1 && word[i - 1] == candidate[j - 2] &&
            word[i - 2] == candidate[j - 1])
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    // The comparison is strict, so of equally close candidates the first in the list is kept.
    if (d[n][m] < nBest) {
      nBest = d[n][m];
      best = candidate;
    }
  }
  return best;
}

bool ParseCommandLine(int argc, const char *const *argv, CCommandLine &line,
                      std::string &error) {
  // Starts at 1 because argv[0] is the program's name.
  CArguments args = {argc, argv, 1, false};
  for (; args.i < argc; ++args.i) {
    std::string arg = argv[args.i];
    if (!args.bOptionsEnded && LongForm(arg))
      arg = LongForm(arg);
    // Dropped from the arguments the first time; a second "--" is an ordinary word.
    if (!args.bOptionsEnded && arg == "--") {
      args.bOptionsEnded = true;
      continue;
    }
    // The size test leaves at least one character after the dashes, which ParseOption relies on
    // when it strips them.
    const bool bIsOption =
        !args.bOptionsEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0;
    if (!(bIsOption ? ParseOption(args, line, arg, error)
                    : ParseWord(args, line, arg, error)))
      return false;
  }
  // Returns before the checks, so "install --help" works without --contents. pCommand may still be
  // null here, as it is after "shelver --version".
  if (line.bHelp || line.bVersion)
    return true;
  if (!line.pCommand) {
    error = "a command is required";
    return false;
  }
  return CheckCombinations(line, error);
}

std::string CommandUsage(const CCommandDef &command) {
  std::string text = std::string("usage: shelver ") + command.pszName;
  // info has an empty usage, and the test spares its line a trailing space.
  if (*command.pszUsage)
    text += std::string(" ") + command.pszUsage;
  return text;
}

std::string CommandHelp(const CCommandDef *pCommand) {
  std::string text;
  const std::string prefixForm = SystemHasWinePrefix() ? " [--prefix DIR]" : "";
  if (!pCommand) {
    text = "usage: shelver [-q | -v | --json]" + prefixForm +
           " COMMAND [ARGS]\n"
           "       shelver help [COMMAND]\n\n"
           "Registers compiled HTML Help titles with HTML Help collections.\n\n"
           "Commands:\n";
    for (const CCommandDef &command : CommandTable()) {
      std::string name = command.pszName;
      // Pads names to 18 columns, in line with the option list below: "install" gets 11 spaces and
      // "location install" gets 2. A name of 18 or more still gets one, which keeps the
      // subtraction from wrapping around.
      text += "  " + name + std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') +
              command.pszSummary + "\n";
    }
    text += "\nOptions for every command:\n"
            "  -q, --quiet       print nothing on success, only the reason of a failure\n"
            "  -v, --verbose     print every message of the library as it comes\n"
            "  --json            print one JSON object at the end instead\n";
    if (SystemHasWinePrefix())
      text += "  --prefix DIR      the Wine prefix to work on (default: $WINEPREFIX,\n"
              "                    else ~/.wine)\n";
    text += "  --wait SECONDS    how long install, remove and check wait for another\n"
            "                    set-up's lock (0: not at all; default 120)\n";
    text += "  -h, --help        this text; 'shelver help COMMAND' for a command\n"
            "  --version         the program's version\n\n"
            "By default an operation prints what it changed, and a failure one line\n"
            "on standard error saying why.\n\n"
            "Exit status: 0 success or found, 1 failure or not found, 2 usage error.\n";
    return text;
  }
  text = CommandUsage(*pCommand) + "\n\n" + pCommand->pszSummary + "\n";
  if (!pCommand->options.empty()) {
    text += "\nOptions:\n";
    for (const COptionDef &option : pCommand->options) {
      std::string form = std::string("--") + option.pszName;
      if (option.pszValueName)
        form += std::string(" ") + option.pszValueName;
      // The same padding to 22 columns: "--collection N" has 14 characters and gets 8 spaces,
      // "--title-location FILE" has 21 and gets 1.
      text += "  " + form + std::string(form.size() < 22 ? 22 - form.size() : 1, ' ') +
              option.pszHelp + "\n";
    }
  }
  text += "\nAlso: -q, -v, --json" +
          std::string(SystemHasWinePrefix() ? ", --prefix DIR" : "") +
          " (see 'shelver --help').\n";
  return text;
}

bool ResolveHostPathOptions(CCommandLine &line, std::string &error) {
  // Works on a line that ParseCommandLine has accepted. The three names belong to different
  // commands; those the current command lacks are simply not found in values.
  for (const char *pszName : {"chm", "chi", "title-location"}) {
    auto it = line.values.find(pszName);
    std::string windowsPath;
    if (it == line.values.end() || !IsHostPath(it->second, windowsPath))
      continue;
    // A host path with no Windows form comes back as an empty string; passing it on would register
    // a path that programs in the prefix could not open.
    if (windowsPath.empty()) {
      error = std::string(line.pCommand->pszName) + ": --" + pszName + " " + it->second +
              " is a host path outside the Wine prefix; give the title's Windows path";
      return false;
    }
    // Replaces the value in place, so a later call of Text answers the Windows path.
    it->second = windowsPath;
  }
  return true;
}
