// PluginCall.cpp - arguments, conversions and results of one plug-in call.
#include "installers/nsis/PluginCall.h"

#include "installers/common/AnsiText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Results go back in the installer's own character type: a Unicode build converts them here, an
// ANSI build passes them through unchanged.
TString Widen(const std::string &ansi) {
#ifdef UNICODE
  return AnsiToWide(ansi);
#else
  return ansi;
#endif
}

// Options by name, matched without regard to letter case as NSIS does.
struct COptionName {
  const TCHAR *pszName;
  unsigned nBit;
};
const COptionName kOptionNames[] = {
    {TEXT("/collection"), OPTION_COLLECTION},
    {TEXT("/backup"), OPTION_BACKUP},
    {TEXT("/rebuildindex"), OPTION_REBUILD_INDEX},
    {TEXT("/version"), OPTION_VERSION},
    {TEXT("/locationref"), OPTION_LOCATION_REF},
    {TEXT("/title"), OPTION_TITLE},
    {TEXT("/volume"), OPTION_VOLUME},
    {TEXT("/log"), OPTION_LOG},
    {TEXT("/callback"), OPTION_CALLBACK},
    {TEXT("/wait"), OPTION_WAIT},
};

// The whole text must match, so "/Backup" is found and "/back" is not. 0 can mean "no option"
// because each table entry has a nonzero bit.
unsigned FindOption(const TString &text) {
  for (const COptionName &option : kOptionNames)
    if (lstrcmpi(text.c_str(), option.pszName) == 0)
      return option.nBit;
  return 0;
}

// Whatever is not listed here pops a further text as its value, so a new flag without a value must
// be added or it would swallow the next argument.
bool TakesValue(unsigned nBit) {
  return nBit != OPTION_BACKUP && nBit != OPTION_REBUILD_INDEX;
}

} // namespace

// The buffer is sized from g_stringsize, which EXDLL_INIT sets, so that must run before a call
// object is built.
CPluginCall::CPluginCall(const char *pszFunction, HWND hwndParent,
                         extra_parameters *pExtra)
    : m_Function(std::string("ShelverNsis::") + pszFunction), m_Sink(hwndParent, pExtra),
      m_Buffer(g_stringsize + 1, 0) {}

bool CPluginCall::PopOne(TString &out) {
  if (popstringn(m_Buffer.data(), static_cast<int>(g_stringsize)) != 0)
    return false;
  // The extra element allocated by the constructor makes this index valid; it ends the text even
  // if the copy filled the buffer.
  m_Buffer[g_stringsize] = 0;
  out = m_Buffer.data();
  return true;
}

// Only a Unicode build can fail here; the refusal is already shown when this answers false, so
// callers need only pass the failure on.
bool CPluginCall::ToAnsi(const TString &text, const char *pszWhat, std::string &out) {
#ifdef UNICODE
  std::string why;
  if (!WideToAnsi(text.c_str(), out, why)) {
    Refuse(std::string("the ") + pszWhat + " text holds " + why + "; nothing was done");
    return false;
  }
  return true;
#else
  (void)pszWhat;
  out = text;
  return true;
#endif
}

bool CPluginCall::ReadNumber(const TString &text, const char *pszOption, int &nOut) {
  std::string ansi;
  if (!ToAnsi(text, pszOption, ansi))
    return false;
  // Digits with an optional minus sign, nothing around them.
  const bool bShaped =
      !ansi.empty() && (std::isdigit(static_cast<unsigned char>(ansi[0])) ||
                        (ansi[0] == '-' && ansi.size() > 1));
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would get a
  // good number refused.
  errno = 0;
  char *pEnd = nullptr;
  long long nValue = bShaped ? std::strtoll(ansi.c_str(), &pEnd, 10) : 0;
  // The shape test comes first because pEnd is still null when strtoll was skipped. "12x" stops at
  // "x"; "-x" passes the shape test but converts nothing, leaving pEnd on "-"; "3000000000" fits a
  // long long but exceeds INT_MAX.
  if (!bShaped || *pEnd || errno == ERANGE || nValue < INT_MIN || nValue > INT_MAX) {
    Refuse(std::string(pszOption) + " needs a decimal number, not '" + ansi + "'");
    return false;
  }
  nOut = static_cast<int>(nValue);
  return true;
}

// Works in two passes over the stack: options first, then positionals. After a mistake it goes on
// popping but stores no more option values, and bGood keeps later mistakes from replacing the
// first one's message.
bool CPluginCall::PopArguments(unsigned nAccepted, int nPositionals,
                               const char *const *pNames) {
  nAccepted |= OPTION_LOG | OPTION_CALLBACK | OPTION_WAIT;
  bool bGood = true;
  unsigned nSeen = 0;
  TString arg;
  bool bHaveArg = PopOne(arg);
  // Options until the first text that is not one.
  while (bHaveArg && !arg.empty() && arg[0] == TEXT('/')) {
    if (arg == TEXT("/--")) {
      bHaveArg = PopOne(arg);
      break;
    }
    unsigned nBit = FindOption(arg);
    // Without positionals the first text that is no option of ours is the
    // script's own: it goes back on the stack below.
    if (!nBit && nPositionals == 0)
      break;
    std::string name;
    ToAnsi(arg, "option", name);
    if (!nBit || !(nAccepted & nBit)) {
      // A positional that begins with "/" must follow "/--".
      if (bGood)
        Refuse("unknown option " + name + " (\"/--\" ends the options)");
      bGood = false;
      bHaveArg = PopOne(arg);
      continue;
    }
    if (nSeen & nBit) {
      if (bGood)
        Refuse(name + " given twice");
      bGood = false;
    }
    nSeen |= nBit;
    TString value;
    // A failed pop means the stack is empty, so returning at once leaves nothing behind.
    if (TakesValue(nBit) && !PopOne(value)) {
      if (bGood)
        Refuse(name + " needs a value");
      return false;
    }
    if (bGood) {
      switch (nBit) {
      case OPTION_COLLECTION:
        // An explicit -1 is accepted and cannot be told from an option that was not given.
        bGood = ReadNumber(value, "/collection", m_Options.nCollection);
        break;
      case OPTION_VERSION:
        bGood = ReadNumber(value, "/version", m_Options.nVersion);
        break;
      case OPTION_WAIT:
        // The session counts milliseconds in an int.
        bGood = ReadNumber(value, "/wait", m_Options.nWaitSeconds);
        // The upper bound is 2147483 seconds: times 1000 that is 2147483000, which fits an int,
        // while 2147484 seconds would overflow when Run multiplies.
        if (bGood &&
            (m_Options.nWaitSeconds < 0 || m_Options.nWaitSeconds > INT_MAX / 1000)) {
          Refuse("/wait needs a number of seconds from 0 to " +
                 std::to_string(INT_MAX / 1000) + ", not '" +
                 std::to_string(m_Options.nWaitSeconds) + "'");
          bGood = false;
        }
        break;
      case OPTION_BACKUP:
        m_Options.bBackup = true;
        break;
      case OPTION_REBUILD_INDEX:
        m_Options.bRebuildIndex = true;
        break;
      case OPTION_LOCATION_REF:
        bGood = ToAnsi(value, "/locationref", m_Options.locationRef);
        break;
      case OPTION_TITLE:
        bGood = ToAnsi(value, "/title", m_Options.title);
        break;
      case OPTION_VOLUME:
        bGood = ToAnsi(value, "/volume", m_Options.volume);
        break;
      case OPTION_LOG:
        // The log opens as soon as the option is read, so it receives only messages that come
        // later; a refusal of an option placed before it is not in the file.
        if (value.empty() || !m_Sink.OpenLogFile(value.c_str())) {
          std::string path;
          ToAnsi(value, "/log file", path);
          Refuse("cannot open the log file '" + path + "'");
          bGood = false;
        }
        break;
      case OPTION_CALLBACK: {
        std::string address;
        int nAddress = 0;
        if (ToAnsi(value, "/callback", address))
          nAddress = std::atoi(address.c_str());
        if (nAddress <= 0) {
          Refuse("/callback needs a function address (GetFunctionAddress), not '" +
                 address + "'");
          bGood = false;
        }
        m_Sink.SetScriptCallback(nAddress);
        break;
      }
      }
    }
    bHaveArg = PopOne(arg);
  }

  for (int i = 0; i < nPositionals; ++i) {
    // The option loop stops with the first positional already in arg, so only the later ones are
    // popped here. An empty text also ends that loop and counts as a positional.
    if (i > 0)
      bHaveArg = PopOne(arg);
    if (!bHaveArg) {
      if (bGood)
        Refuse("needs " + std::to_string(nPositionals) + " argument" +
               (nPositionals == 1 ? "" : "s") + " after its options");
      return false;
    }
    std::string ansi;
    if (bGood && !ToAnsi(arg, pNames[i], ansi))
      bGood = false;
    // An entry is added even after a failure, empty if the text was not converted, which keeps the
    // popping and the indexes in step.
    m_Positionals.push_back(ansi);
  }
  // A function without positionals has popped one text too many, unless the
  // stack was empty: the first text after the options is the script's.
  if (nPositionals == 0 && bHaveArg)
    pushstring(arg.c_str());
  return bGood;
}

// The index is not checked: it must be below the number of positionals PopArguments was asked for,
// and that call must have succeeded. The pointer refers to text owned by this object.
const char *CPluginCall::Text(int nIndex) const {
  const std::string &text = m_Positionals[static_cast<size_t>(nIndex)];
  return text.empty() ? nullptr : text.c_str();
}

void CPluginCall::AddValue(const std::string &ansi) { m_Values.push_back(ansi); }

void CPluginCall::Succeed() {
  // The stack gives back the last push first, so values go on in reverse. For CheckCOL the key is
  // pushed, then the level, then "ok"; the script pops "ok", the level, the key.
  for (auto it = m_Values.rbegin(); it != m_Values.rend(); ++it)
    pushstring(Widen(*it).c_str());
  pushstring(TEXT("ok"));
}

// After a refused argument Run passes no reason, so the line pushed is the one Refuse just sent
// through the sink.
void CPluginCall::Fail(const std::string &reason) {
  pushstring(Widen(reason.empty() ? m_Sink.LastMessage() : reason).c_str());
  pushstring(TEXT("error"));
}

// Going through the sink both shows the line and makes it the last message, which Fail falls back
// on.
void CPluginCall::Refuse(const std::string &why) {
  m_Sink.Message(m_Function + ": " + why);
}
