// PluginCall.h - one call of a plug-in function: its arguments from the
// NSIS stack, the messages it shows and the result it pushes.
//
// Calling form: ShelverNsis::Function [/option [value]]... positional...
// Options come first; "/--" ends them, for a positional text that begins
// with "/". Exactly the function's positionals are popped, also on errors,
// so the script's stack stays as it was. The result goes on top: "ok" with
// the function's values under it, or "error" with one line under it: the
// operation's reason when it gives one, else the last message (a mistake in
// the call itself, which never reaches the library).
#pragma once

#include "installers/nsis/MessageSink.h"

#include <string>
#include <vector>

#ifdef UNICODE
typedef std::wstring TString;
#else
typedef std::string TString;
#endif

enum : unsigned {
  OPTION_COLLECTION = 1u << 0,    // /collection N (default -1)
  OPTION_BACKUP = 1u << 1,        // /backup
  OPTION_REBUILD_INDEX = 1u << 2, // /rebuildindex
  OPTION_VERSION = 1u << 3,       // /version N (default -1)
  OPTION_LOCATION_REF = 1u << 4,  // /locationref REF
  OPTION_TITLE = 1u << 5,         // /title T
  OPTION_VOLUME = 1u << 6,        // /volume V
  // Every function takes these.
  OPTION_LOG = 1u << 7,      // /log FILE
  OPTION_CALLBACK = 1u << 8, // /callback FUNCTION_ADDRESS
  OPTION_WAIT = 1u << 9,     // /wait SECONDS (default: the session's bound)
};

struct CPluginOptions {
  int nCollection = -1;
  bool bBackup = false;
  bool bRebuildIndex = false;
  int nVersion = -1;
  // Seconds to wait for another set-up's lock; -1: the session's default.
  int nWaitSeconds = -1;
  std::string locationRef, title, volume;
};

class CPluginCall {
public:
  CPluginCall(const char *pszFunction, HWND hwndParent, extra_parameters *pExtra);

  // Pops the options (of those in nAccepted) and nPositionals texts. On a
  // failure (a bad option, a missing argument, a text the ANSI code page
  // cannot hold) it has still popped them all, has shown why and answers
  // false; Fail() then pushes the result.
  // pNames names the positionals in refusals.
  bool PopArguments(unsigned nAccepted, int nPositionals, const char *const *pNames);

  const CPluginOptions &Options() const { return m_Options; }
  // The library's form: null for an absent ("") text.
  const char *Text(int nIndex) const;
  CMessageSink &Sink() { return m_Sink; }

  // A value pushed under "ok", in the order the script pops them.
  void AddValue(const std::string &ansi);
  // Pushes "ok" and the values, or "error" and the reason (the last
  // message when the reason is empty).
  void Succeed();
  void Fail(const std::string &reason = std::string());
  // Shows a failure of the plug-in's own, named after the function.
  void Refuse(const std::string &why);

private:
  bool PopOne(TString &out);
  bool ToAnsi(const TString &text, const char *pszWhat, std::string &out);
  bool ReadNumber(const TString &text, const char *pszOption, int &nOut);

  std::string m_Function;
  CMessageSink m_Sink;
  CPluginOptions m_Options;
  std::vector<std::string> m_Positionals;
  std::vector<std::string> m_Values;
  std::vector<TCHAR> m_Buffer;
};
