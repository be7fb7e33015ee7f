// CommandLine.cpp - the subcommands' option tables and the parser.
#include "host/CommandLine.h"

#include "host/Commands.h"
#include "host/Loader.h"
#include "host/SurveyCommands.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by several commands, so that their help texts agree. The list command has an entry of its
// own, because there the option narrows the output and has no default collection.
const COptionDef kCollection = {"collection", OPTION_NUMBER, "N",
                                "collection number (default: the default collection)"};
const COptionDef kBackup = {
    "backup", OPTION_FLAG, nullptr,
    "copy the .col file and hhcolreg.dat to \"Copy of\" backups first"};
const COptionDef kRebuild = {"rebuild-index", OPTION_FLAG, nullptr,
                             "delete the collection's .chw index first"};

// The number before each Run function is the count of FILE arguments: 0 for none, 1 for exactly
// one, -1 for one or more. An OPTION_KEY value must not be empty, while an OPTION_TEXT value may
// be. CommandHelp prints commands and options in the order given here.
std::vector<CCommandDef> BuildCommandTable() {
  return {
      {"install",
       "register a title: its DocCompilation in hhcolreg.dat, its entry in the .col file",
       "--contents PATH [--chm FILE --chi FILE] [options]",
       {{"contents", OPTION_KEY, "PATH",
         "folder titles from the outermost, separated by \\"},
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
       {{"key", OPTION_KEY, "GUID", "the title's unique key"},
        {"contents", OPTION_KEY, "PATH",
         "where its .col entry is (default: where the entry of the key stands)"},
        kCollection,
        {"all", OPTION_FLAG, nullptr, "remove it from every collection"},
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
       {{"ref", OPTION_KEY, "REF", "the Location's name"},
        {"title", OPTION_TEXT, "TEXT", "the Location's title"},
        {"title-location", OPTION_TEXT, "FILE", "a file path in the Location's folder"},
        {"volume", OPTION_TEXT, "LABEL", "the volume label"},
        kCollection,
        kBackup,
        kRebuild},
       0,
       RunLocationInstall},
      {"location check",
       "check for a Location entry",
       "--ref REF",
       {{"ref", OPTION_KEY, "REF", "the Location's name"}},
       0,
       RunLocationCheck},
      {"location remove",
       "remove a Location entry that no title refers to",
       "--ref REF",
       {{"ref", OPTION_KEY, "REF", "the Location's name"}},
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
       {{"collection", OPTION_NUMBER, "N", "only the titles of this collection"}},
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
}

// The one-letter forms of the options every command takes.
const char *LongForm(const std::string &arg) {
  // Only a whole argument matches, so letters cannot be joined: "-qv" gives null here and ends as
  // an unknown option.
  if (arg == "-h")
    return "--help";
  if (arg == "-q")
    return "--quiet";
  if (arg == "-v")
    return "--verbose";
  return nullptr;
}

// An option's text as the library takes it: false with the reason when it
// holds a character the library's code page cannot hold.
bool ConvertValue(const std::string &where, const std::string &name,
                  const std::string &value, std::string &ansi, std::string &error) {
  std::string badChar;
  unsigned long nCodePoint = 0;
  if (ArgumentToAnsi(value, ansi, badChar, nCodePoint))
    return true;
  // An empty badChar means the text could not be decoded at all. Otherwise one character was read
  // but has no place in the code page, and nCodePoint tells which.
  if (badChar.empty()) {
    error = where + "--" + name + " is not text of this locale's encoding";
    return false;
  }
  // At least four hex digits are printed, so 0x416 becomes "U+0416".
  char szCode[16];
  std::snprintf(szCode, sizeof(szCode), "U+%04lX", nCodePoint);
  // The reason is printed as it is: badChar is in the terminal's encoding.
  error = where + "--" + name + ": '" + badChar + "' (" + szCode +
          ") cannot be written in Windows-1252, the code page of HTML Help's files";
  return false;
}

// The name must match exactly, in the same letter case. Two-word commands are looked up with one
// space between the words. The result points into the static table, so it stays valid.
const CCommandDef *FindCommand(const std::string &name) {
  for (const CCommandDef &command : CommandTable())
    if (name == command.pszName)
      return &command;
  return nullptr;
}

// Null for pCommand is the state before the command name was read. No command option is known
// then, so "--key X remove" fails while "--quiet remove" works.
const COptionDef *FindOption(const CCommandDef *pCommand, const std::string &name) {
  if (!pCommand)
    return nullptr;
  for (const COptionDef &option : pCommand->options)
    if (name == option.pszName)
      return &option;
  return nullptr;
}

// Checks that only hold between options, after all of them were read.
bool CheckCombinations(const CCommandLine &line, std::string &error) {
  // Repeating one of these switches is harmless, since each only sets its bool. Two different ones
  // add up to 2 and are refused.
  if ((line.bQuiet ? 1 : 0) + (line.bVerbose ? 1 : 0) + (line.bJson ? 1 : 0) > 1) {
    error = "--quiet, --verbose and --json exclude each other";
    return false;
  }
  const std::string name = line.pCommand->pszName;
  if (name == "install") {
    if (!line.Has("contents")) {
      error = "install: --contents is required";
      return false;
    }
    // Unequal only when exactly one of the two was given. Both or neither pass.
    if (line.Has("chm") != line.Has("chi")) {
      error = "install: --chm and --chi go together";
      return false;
    }
  } else if (name == "remove") {
    if (!line.Has("key")) {
      error = "remove: --key is required";
      return false;
    }
    if (line.Has("collection") && line.Flag("all")) {
      error = "remove: --collection and --all exclude each other";
      return false;
    }
  } else if (name == "check") {
    if (!line.Has("key") && !line.Has("contents")) {
      error = "check: --key or --contents is required";
      return false;
    }
  } else if (name.compare(0, 9, "location ") == 0) {
    // The nine characters include the space, so this one branch serves all three location
    // commands.
    if (!line.Has("ref")) {
      error = name + ": --ref is required";
      return false;
    }
  } else if (name == "fmt") {
    if (line.Flag("check") && line.Flag("in-place")) {
      error = "fmt: --check and --in-place exclude each other";
      return false;
    }
    // The size is tested before element 0 is read, because the number of FILE arguments is only
    // checked further down.
    if (line.Flag("in-place") && line.positionals.size() == 1 &&
        line.positionals[0] == "-") {
      error = "fmt: --in-place needs a file, not standard input";
      return false;
    }
    if (line.bJson && !line.Flag("check") && !line.Flag("in-place")) {
      error = "fmt: --json needs --check or --in-place (the document goes to stdout)";
      return false;
    }
  }
  if (line.pCommand->nPositionals < 0) { // one or more
    if (line.positionals.empty()) {
      error = name + ": FILE is required";
      return false;
    }
  } else if (static_cast<int>(line.positionals.size()) != line.pCommand->nPositionals) {
    // With no FILE allowed, a mismatch means there is at least one argument, so element 0 exists
    // for the message.
    if (line.pCommand->nPositionals == 0)
      error = name + ": unexpected argument '" + line.positionals[0] + "'";
    else if (line.positionals.empty())
      error = name + ": FILE is required";
    else
      error = name + ": only one FILE";
    return false;
  }
  return true;
}

} // namespace

const std::vector<CCommandDef> &CommandTable() {
  // Built on the first call and never changed after it. The command and option pointers that the
  // parser hands out point into it.
  static const std::vector<CCommandDef> table = BuildCommandTable();
  return table;
}

// Null means the option was not given, and an empty string that it was given empty. The pointer is
// into the stored value, so it lasts only as long as that entry of the map.
const char *CCommandLine::Text(const char *pszName) const {
  auto it = values.find(pszName);
  return it == values.end() ? nullptr : it->second.c_str();
}

// The result of ParseNumber can be ignored: ParseCommandLine has already refused bad numbers, and
// on failure nValue keeps the default.
int CCommandLine::Number(const char *pszName, int nDefault) const {
  int nValue = nDefault;
  auto it = values.find(pszName);
  if (it != values.end())
    ParseNumber(it->second, nValue);
  return nValue;
}

// Takes a whole decimal number with an optional sign. nValue is written only on success.
bool ParseNumber(const std::string &text, int &nValue) {
  // strtoll would skip leading blanks by itself, so they are refused beforehand.
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
    return false;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for one of this call.
  errno = 0;
  char *pEnd = nullptr;
  long long nParsed = std::strtoll(text.c_str(), &pEnd, 10);
  // "12x" stops at the x and is refused. "3000000000" fits a long long but exceeds INT_MAX,
  // 2147483647, and is refused too.
  if (errno != 0 || *pEnd != '\0' || nParsed < INT_MIN || nParsed > INT_MAX)
    return false;
  nValue = static_cast<int>(nParsed);
  return true;
}

// Reads the arguments once from left to right. Help and version return true at once, without
// CheckCombinations and possibly with pCommand null, so the caller must look at bHelp and bVersion
// before using the command. False means error holds the reason.
bool ParseCommandLine(int argc, const char *const *argv, CCommandLine &line,
                      std::string &error) {
  bool bOptionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A value is taken further down by stepping i, so it does not pass through here: in "--title
    // -q" the text stays "-q".
    if (!bOptionsEnded && LongForm(arg))
      arg = LongForm(arg);
    // The length test keeps a bare "--" from counting as an option. It ends the options instead,
    // and what follows is taken as it stands.
    bool bIsOption = !bOptionsEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0;
    if (!bOptionsEnded && arg == "--") {
      bOptionsEnded = true;
      continue;
    }
    if (!bIsOption) {
      // A lone "-" passes as a positional argument, which the commands use for standard input.
      // After "--" a FILE may also begin with a dash.
      if (!bOptionsEnded && arg.size() > 1 && arg[0] == '-') {
        error = "unknown option '" + arg + "'";
        return false;
      }
      // The first argument that is not an option names the command, and later ones are
      // positionals.
      if (!line.pCommand) {
        std::string name = arg;
        if (arg == "help") {
          // help [COMMAND]: the text of one command, or of them all.
          line.bHelp = true;
          std::string topic;
          // The rest of the line is joined with spaces to match the table's names: "help location
          // check" looks up "location check".
          for (int j = i + 1; j < argc; ++j)
            topic += std::string(topic.empty() ? "" : " ") + argv[j];
          // "location" alone is no entry of the table, so it gets the general text, with pCommand
          // left null.
          if (topic.empty() || topic == "location")
            return true;
          line.pCommand = FindCommand(topic);
          if (!line.pCommand) {
            error = "help: unknown command '" + topic + "'";
            return false;
          }
          return true;
        }
        if (arg == "location") {
          if (i + 1 < argc && std::strcmp(argv[i + 1], "--help") == 0) {
            line.bHelp = true; // the whole command's help lists all three
            return true;
          }
          if (i + 1 >= argc) {
            error = "location: install, check or remove is required";
            return false;
          }
          // Takes the second word as part of the name and steps over it, so that it is not read
          // again as a positional argument.
          name += std::string(" ") + argv[++i];
        }
        line.pCommand = FindCommand(name);
        if (!line.pCommand) {
          error = "unknown command '" + name + "'";
          return false;
        }
        continue;
      }
      line.positionals.push_back(arg);
      continue;
    }

    // --name or --name=value
    std::string name = arg.substr(2);
    std::string value;
    bool bInlineValue = false;
    // Only the first equals sign splits, so "--title=a=b" gives the value "a=b". bInlineValue
    // keeps "--title=", an empty value, apart from "--title", whose value is the next argument.
    size_t nEquals = name.find('=');
    if (nEquals != std::string::npos) {
      value = name.substr(nEquals + 1);
      name.erase(nEquals);
      bInlineValue = true;
    }
    const std::string where =
        line.pCommand ? std::string(line.pCommand->pszName) + ": " : "";
    // The command's own options are looked up first. The options common to all commands are tried
    // only when that finds nothing.
    const COptionDef *pOption = FindOption(line.pCommand, name);
    if (!pOption) {
      // Stopping here lets "remove --help" succeed although the required --key is missing.
      if (name == "help" || name == "version") {
        if (bInlineValue) {
          error = where + "--" + name + " takes no value";
          return false;
        }
        (name == "help" ? line.bHelp : line.bVersion) = true;
        return true; // nothing after it matters
      }
      if (name == "quiet" || name == "verbose" || name == "json") {
        if (bInlineValue) {
          error = where + "--" + name + " takes no value";
          return false;
        }
        (name == "quiet"     ? line.bQuiet
         : name == "verbose" ? line.bVerbose
                             : line.bJson) = true;
        continue;
      }
      // If given more than once, the last folder counts, unlike a command's own options, which are
      // refused the second time. The path is kept as typed and does not go through ConvertValue.
      if (name == "prefix") {
        if (!SystemHasWinePrefix()) {
          error = "--prefix is available on Linux only";
          return false;
        }
        if (!bInlineValue) {
          if (i + 1 >= argc) {
            error = "--prefix needs a value";
            return false;
          }
          value = argv[++i];
        }
        if (value.empty()) {
          error = "--prefix needs a folder";
          return false;
        }
        line.bHasPrefix = true;
        line.prefix = value;
        continue;
      }
      error = where + "unknown option '--" + name + "'";
      return false;
    }
    if (pOption->kind == OPTION_FLAG) {
      if (bInlineValue) {
        error = where + "--" + name + " takes no value";
        return false;
      }
      // Flags and values are kept in separate maps, so each kind has its own test for a repeated
      // option.
      if (line.flags.count(name)) {
        error = where + "--" + name + " given twice";
        return false;
      }
      line.flags[name] = true;
      continue;
    }
    if (!bInlineValue) {
      if (i + 1 >= argc) {
        error = where + "--" + name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, even when it begins with dashes.
      value = argv[++i];
    }
    if (line.values.count(name)) {
      error = where + "--" + name + " given twice";
      return false;
    }
    // An empty OPTION_TEXT value is let through, and Text then returns an empty string instead of
    // null.
    if (pOption->kind == OPTION_KEY && value.empty()) {
      error = where + "--" + name + " must not be empty";
      return false;
    }
    int nIgnored = 0;
    // The number is only checked here. It is stored as text and parsed again by
    // CCommandLine::Number.
    if (pOption->kind == OPTION_NUMBER && !ParseNumber(value, nIgnored)) {
      error = where + "--" + name + " needs a number, not '" + value + "'";
      return false;
    }
    std::string ansi = value;
    // A checked number holds only digits and perhaps a sign, so it needs no conversion. Other
    // values are stored in the library's code page, not the terminal's encoding.
    if (pOption->kind != OPTION_NUMBER && !ConvertValue(where, name, value, ansi, error))
      return false;
    line.values[name] = ansi;
  }
  // Reached, for example, when only "--quiet" was given. The test must come before
  // CheckCombinations, which reads pCommand without looking for null.
  if (!line.pCommand) {
    error = "a command is required";
    return false;
  }
  return CheckCombinations(line, error);
}

// With null it gives the general text listing every command, otherwise the text of that one
// command. --prefix is mentioned only on systems where the parser accepts it.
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
      // Pads the name to 18 columns: "list" gets 14 spaces and "location install" 2. A longer name
      // would still get one space.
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
    text += "  -h, --help        this text; 'shelver help COMMAND' for a command\n"
            "  --version         the program's version\n\n"
            "By default an operation prints what it changed, and a failure one line\n"
            "on standard error saying why.\n\n"
            "Exit status: 0 success or found, 1 failure or not found, 2 usage error.\n";
    return text;
  }
  text = std::string("usage: shelver ") + pCommand->pszName;
  // The usage string is empty for a command without arguments, such as info, and no trailing space
  // is added then.
  if (*pCommand->pszUsage)
    text += std::string(" ") + pCommand->pszUsage;
  text += std::string("\n\n") + pCommand->pszSummary + "\n";
  if (!pCommand->options.empty()) {
    text += "\nOptions:\n";
    for (const COptionDef &option : pCommand->options) {
      std::string form = std::string("--") + option.pszName;
      if (option.pszValueName)
        form += std::string(" ") + option.pszValueName;
      // The summaries line up at 22 columns here: "--contents PATH" has 15 characters and gets 7
      // spaces, "--title-location FILE" has 21 and gets 1.
      text += "  " + form + std::string(form.size() < 22 ? 22 - form.size() : 1, ' ') +
              option.pszHelp + "\n";
    }
  }
  text += "\nAlso: -q, -v, --json" +
          std::string(SystemHasWinePrefix() ? ", --prefix DIR" : "") +
          " (see 'shelver --help').\n";
  return text;
}
