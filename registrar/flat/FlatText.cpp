// FlatText.cpp - conversions and caller buffers of the flat interface.
#include "registrar/flat/FlatText.h"

#include "foundation/Windows1252.h"

#ifdef _WIN32
#include "installers/common/AnsiText.h"
#endif

#include <cstdio>
#include <cstring>

namespace flat {

namespace {

typedef std::basic_string<ShelverWChar> WideString;

int Fill(const void *pData, size_t nUnits, size_t nUnitSize, void *pBuffer, int nSize,
         int *pnNeeded) {
  const size_t nNeeded = nUnits + 1;
  if (pnNeeded)
    *pnNeeded = static_cast<int>(nNeeded);
  if (nSize < 0 || (nSize > 0 && !pBuffer))
    return SHELVER_E_INVALID_ARGUMENT;
  if (static_cast<size_t>(nSize) < nNeeded) {
    if (nSize > 0)
      std::memset(pBuffer, 0, nUnitSize);
    return SHELVER_E_BUFFER_TOO_SMALL;
  }
  std::memcpy(pBuffer, pData, nUnits * nUnitSize);
  std::memset(static_cast<char *>(pBuffer) + nUnits * nUnitSize, 0, nUnitSize);
  return SHELVER_OK;
}

#ifndef _WIN32
size_t WideLength(const ShelverWChar *pszText) {
  size_t n = 0;
  while (pszText[n])
    ++n;
  return n;
}

std::string Refusal(uint32_t nCode, size_t nCharacter) {
  char szWhy[128];
  if (nCode == windows1252::kInvalidUtf8)
    std::snprintf(szWhy, sizeof szWhy, "a broken character sequence (character %zu)",
                  nCharacter);
  else
    std::snprintf(szWhy, sizeof szWhy,
                  "U+%04X (character %zu), which the ANSI code page 1252 cannot hold",
                  static_cast<unsigned>(nCode), nCharacter);
  return szWhy;
}
#endif

} // namespace

bool FromWide(const ShelverWChar *pszText, std::string &ansi, std::string &why) {
  ansi.clear();
  if (!pszText)
    return true;
#ifdef _WIN32
  return WideToAnsi(pszText, ansi, why);
#else
  const size_t n = WideLength(pszText);
  ansi.reserve(n);
  size_t nCharacter = 0;
  for (size_t i = 0; i < n; ++i) {
    ++nCharacter;
    uint32_t cp = pszText[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && pszText[i + 1] >= 0xDC00 &&
        pszText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (pszText[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = windows1252::kInvalidUtf8;
    }
    char c = 0;
    if (cp == windows1252::kInvalidUtf8 || !windows1252::FromUnicode(cp, c)) {
      ansi.clear();
      why = Refusal(cp, nCharacter);
      return false;
    }
    ansi += c;
  }
  return true;
#endif
}

bool FromNarrow(const char *pszText, std::string &ansi, std::string &why) {
  ansi.clear();
  if (!pszText)
    return true;
#ifdef _WIN32
  // Already the ANSI code page.
  (void)why;
  ansi = pszText;
  return true;
#else
  uint32_t nBad = 0;
  const std::string utf8(pszText);
  if (windows1252::FromUtf8(utf8, ansi, &nBad))
    return true;
  // ansi holds what came before the refused character: count its characters.
  why = Refusal(nBad, ansi.size() + 1);
  ansi.clear();
  return false;
#endif
}

std::basic_string<ShelverWChar> ToWide(const std::string &ansi) {
#ifdef _WIN32
  return AnsiToWide(ansi);
#else
  const std::u16string units = windows1252::ToUtf16(ansi);
  return WideString(units.begin(), units.end());
#endif
}

std::string ToNarrow(const std::string &ansi) {
#ifdef _WIN32
  return ansi;
#else
  return windows1252::ToUtf8(ansi);
#endif
}

int PutWide(const std::string &ansi, ShelverWChar *pszBuffer, int nSize, int *pnNeeded) {
  const WideString wide = ToWide(ansi);
  return Fill(wide.data(), wide.size(), sizeof(ShelverWChar), pszBuffer, nSize, pnNeeded);
}

int PutNarrow(const std::string &ansi, char *pszBuffer, int nSize, int *pnNeeded) {
  const std::string narrow = ToNarrow(ansi);
  return Fill(narrow.data(), narrow.size(), 1, pszBuffer, nSize, pnNeeded);
}

int WideSize(const std::string &ansi) {
  return static_cast<int>(ToWide(ansi).size() + 1);
}

int NarrowSize(const std::string &ansi) {
  return static_cast<int>(ToNarrow(ansi).size() + 1);
}

} // namespace flat
