// AnsiText.cpp - exact conversion between UTF-16 and the ANSI code page.
#include "installers/common/AnsiText.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// UTF-8 and UTF-7 as the ANSI code page take no best-fit flag and report no
// default character; every scalar value converts, only broken surrogates fail.
bool IsUtfCodePage(UINT nCodePage) {
  return nCodePage == CP_UTF8 || nCodePage == CP_UTF7;
}

// Converts n characters; answers the bytes written (0 when the text cannot
// be held exactly). pOut null asks for the length only.
int ConvertExactly(UINT nCodePage, const wchar_t *pText, int n, char *pOut, int nRoom) {
  if (n == 0)
    return 0;
  if (IsUtfCodePage(nCodePage))
    return WideCharToMultiByte(nCodePage, nCodePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0,
                               pText, n, pOut, nRoom, nullptr, nullptr);
  BOOL bUsedDefault = FALSE;
  int nBytes = WideCharToMultiByte(nCodePage, WC_NO_BEST_FIT_CHARS, pText, n, pOut, nRoom,
                                   nullptr, &bUsedDefault);
  return bUsedDefault ? 0 : nBytes;
}

// The first character (one UTF-16 unit, or a surrogate pair) that cannot be
// held, described for the refusal.
std::string DescribeFirstRefused(UINT nCodePage, const wchar_t *pText, int n) {
  for (int i = 0; i < n;) {
    int nUnits = (pText[i] >= 0xD800 && pText[i] <= 0xDBFF && i + 1 < n &&
                  pText[i + 1] >= 0xDC00 && pText[i + 1] <= 0xDFFF)
                     ? 2
                     : 1;
    if (ConvertExactly(nCodePage, pText + i, nUnits, nullptr, 0) == 0) {
      unsigned long nCode = pText[i];
      if (nUnits == 2)
        nCode = 0x10000 + ((nCode - 0xD800) << 10) + (pText[i + 1] - 0xDC00);
      char szWhy[128];
      std::snprintf(szWhy, sizeof szWhy,
                    "U+%04lX (character %d), which the ANSI code page %u cannot hold",
                    nCode, i + 1, nCodePage);
      return szWhy;
    }
    i += nUnits;
  }
  return "a character the ANSI code page " + std::to_string(nCodePage) + " cannot hold";
}

} // namespace

bool WideToAnsi(const wchar_t *pszText, std::string &out, std::string &why) {
  out.clear();
  const UINT nCodePage = GetACP();
  const int n = static_cast<int>(std::wcslen(pszText));
  if (n == 0)
    return true;
  int nBytes = ConvertExactly(nCodePage, pszText, n, nullptr, 0);
  if (nBytes > 0) {
    out.resize(static_cast<size_t>(nBytes));
    nBytes = ConvertExactly(nCodePage, pszText, n, &out[0], nBytes);
  }
  if (nBytes <= 0) {
    out.clear();
    why = DescribeFirstRefused(nCodePage, pszText, n);
    return false;
  }
  out.resize(static_cast<size_t>(nBytes));
  return true;
}

std::wstring AnsiToWide(const std::string &text) {
  if (text.empty())
    return std::wstring();
  const int n = static_cast<int>(text.size());
  int nUnits = MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0);
  std::wstring out(static_cast<size_t>(nUnits > 0 ? nUnits : 0), L'\0');
  if (nUnits > 0)
    MultiByteToWideChar(CP_ACP, 0, text.data(), n, &out[0], nUnits);
  return out;
}
#endif
