// RegFileWriter.h - a Wine registry file written out: the sections no change
// touched byte for byte, the changed ones again in Wine's own layout with a
// new stamp, an empty line before each as Wine puts it.
#pragma once

#include "platform/posix/RegTextValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A section a change has touched (or made), as lines.
struct RegChangedSection {
  std::string path;
  std::vector<RegLine> lines;
  bool dirty = false;
};

class CRegWriter {
public:
  // Starts with the file's header, its first nHeader bytes at pText, or
  // Wine's own when there are none and nSections follow. nGuess: the bytes
  // to make room for at once.
  CRegWriter(const char *pText, size_t nHeader, size_t nSections, size_t nGuess);

  // A section as read, its header line and its lines.
  void AppendAsRead(const char *p, size_t n) {
    BeforeSection();
    m_Out.append(p, n);
  }
  // A changed section, stamped with the given time.
  void AppendChanged(const RegChangedSection &s, int64_t nUnixSeconds, int64_t nFileTime);

  std::string Take() { return std::move(m_Out); }

private:
  // Wine puts an empty line before every section.
  void BeforeSection() {
    if (m_Out.empty())
      return;
    if (m_Out.back() != '\n')
      m_Out += '\n';
    if (m_Out.size() < 2 || m_Out[m_Out.size() - 2] != '\n')
      m_Out += '\n';
  }

  std::string m_Out;
};

// Wine's text of one value line (with its line feed), as its server writes it.
std::string FormatRegValue(const RegValue &v);
