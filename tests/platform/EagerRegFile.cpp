// EagerRegFile.cpp - the registry file read whole (the lazy reading's reference),
// with a reading of value lines of its own, written for clarity over speed.
#if !defined(_WIN32)
#include "EagerRegFile.h"

#include "foundation/Windows1252.h"
#include "platform/Errors.h"
#include "platform/SystemRegistry.h"
#include "platform/posix/WineText.h"

#include <cstdio>
#include <cstring>

namespace {

// Splits a key path into its components (empty components are skipped, so
// repeated or outer backslashes do not count).
std::vector<std::string> Components(const std::string &path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string::npos)
      j = path.size();
    if (j > i)
      parts.emplace_back(path, i, j - i);
    i = j + 1;
  }
  return parts;
}

// Wine's order of sections: depth first, siblings sorted without regard to
// letter case, a key before its sub-keys.
int ComparePaths(const std::string &a, const std::string &b) {
  std::vector<std::string> ca = Components(a), cb = Components(b);
  size_t n = ca.size() < cb.size() ? ca.size() : cb.size();
  for (size_t i = 0; i < n; ++i) {
    // The first differing component decides. Comparing whole paths as text would put a sibling
    // such as "a b" between "a" and "a\z", because a blank sorts before a backslash.
    int r = winetext::CompareNames1252(ca[i], cb[i]);
    if (r)
      return r;
  }
  if (ca.size() == cb.size())
    return 0;
  // All shared components are equal here, so the shorter path is an ancestor of the longer one and
  // goes first.
  return ca.size() < cb.size() ? -1 : 1;
}

// A value line read plainly and on its own, one byte at a time, so that a
// fault in the library's reading of value lines shows as a difference.
class CValueLine {
public:
  CValueLine(const char *p, const char *pEnd) : m_Line(p, pEnd) {}

  // "@=" or "\"name\"=": the name (with its escapes decoded).
  bool ReadName(std::string &name) {
    if (Take("@")) {
      name.clear();
    } else if (Take("\"")) {
      // The name is decoded to UTF-16 first, because an \x escape can hold a code of four hex
      // digits, and is then brought to Windows-1252 like the other names here.
      std::u16string u;
      if (!Escaped('"', u))
        return false;
      name = windows1252::FromUtf16(u);
    } else {
      return false;
    }
    return Take("=");
  }

  bool Starts(const char *pszWord) const {
    // At the end of the line the compared piece is shorter than the word and so differs. m_i stays
    // within the line's size, which compare needs in order not to throw.
    return m_Line.compare(m_i, strlen(pszWord), pszWord) == 0;
  }

  // The data after the name: a string (of type str(type) or REG_SZ), a
  // dword, or hex bytes.
  bool ReadData(RegValue &v) {
    v.data.clear();
    uint32_t nType = PLATFORM_REG_SZ;
    // The prefix only changes the type: str(2):"x" reads type 2 and goes on to the quoted text
    // below, while a bare "x" keeps REG_SZ.
    if (Take("str(")) {
      // Wine's own files always have something after the "):".
      if (!Hex(8, nType) || m_Line.size() - m_i < 3 || !Take("):"))
        return false;
    }
    if (Take("\"")) {
      std::u16string u;
      if (!Escaped('"', u))
        return false;
      // The terminator is part of the data, and each unit is stored low byte first: "Ab" becomes
      // 41 00 62 00 00 00.
      u += u'\0';
      for (char16_t c : u) {
        v.data += (char)(c & 0xFF);
        v.data += (char)(c >> 8);
      }
      v.type = nType;
      return true;
    }
    if (Take("dword:")) {
      uint32_t dw;
      if (!Hex(8, dw))
        return false;
      // The bytes are picked by shifting, so they come out low byte first whatever the host's own
      // order: dword:00000102 gives 02 01 00 00.
      v.data = {(char)(dw & 0xFF), (char)((dw >> 8) & 0xFF), (char)((dw >> 16) & 0xFF),
                (char)(dw >> 24)};
      v.type = PLATFORM_REG_DWORD;
      return true;
    }
    if (Take("hex"))
      return HexBytes(v);
    return false;
  }

private:
  bool Take(const char *pszWord) {
    // The position moves only on a match, so ReadName and ReadData can try one form after another
    // from the same place.
    if (!Starts(pszWord))
      return false;
    m_i += strlen(pszWord);
    return true;
  }

  static int Digit(char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }

  // One to nMax hex digits.
  bool Hex(int nMax, uint32_t &v) {
    // Stops in front of the first byte that is no digit and leaves it unread. With nMax at most 8
    // the value fits its 32 bits.
    v = 0;
    int n = 0;
    while (n < nMax && m_i < m_Line.size() && Digit(m_Line[m_i]) >= 0) {
      v = v * 16 + (uint32_t)Digit(m_Line[m_i]);
      ++m_i;
      ++n;
    }
    return n > 0;
  }

  // "hex:" or "hex(type):", then pairs of digits between commas, blanks and
  // the backslashes and line ends of continued lines.
  bool HexBytes(RegValue &v) {
    uint32_t nType = PLATFORM_REG_BINARY;
    // The type in brackets is hexadecimal and optional: hex(7): gives type 7, plain hex: stays
    // binary.
    if (Take("(") && (!Hex(8, nType) || !Take(")")))
      return false;
    if (!Take(":"))
      return false;
    while (m_i < m_Line.size()) {
      const char c = m_Line[m_i];
      // Parse hands over a continued value as one text, so its backslashes, line ends and
      // indentation turn up between the digit pairs and are passed over here.
      if (c == ',' || c == ' ' || c == '\t' || c == '\\' || c == '\r' || c == '\n') {
        ++m_i;
        continue;
      }
      uint32_t nByte;
      // 0a,ff gives the bytes 0A FF, and a single digit before a comma also counts as one byte.
      // Any other character fails the whole line, which Parse then keeps as plain text.
      if (!Hex(2, nByte))
        return false;
      v.data += (char)nByte;
    }
    v.type = nType;
    return true;
  }

  // Text up to the byte cEnd (which is passed), with Wine's escapes: named
  // control characters, \x and up to four hex digits, up to three octal
  // digits, and any other byte standing for itself.
  bool Escaped(char cEnd, std::u16string &out) {
    static const char kNamed[] = "abefnrtv";
    static const char16_t kCodes[] = {7, 8, 27, 12, 10, 13, 9, 11};
    while (m_i < m_Line.size() && m_Line[m_i] != cEnd) {
      char c = m_Line[m_i++];
      if (c != '\\') {
        // The step through unsigned char matters where char is signed: byte E9 would otherwise
        // widen to FFE9 instead of 00E9.
        out += (char16_t)(unsigned char)c;
        continue;
      }
      if (m_i == m_Line.size())
        return false;
      c = m_Line[m_i++];
      // strchr also finds the terminating zero of kNamed, so a zero byte has to be kept away from
      // it; it would index one past the end of kCodes.
      const char *pNamed = c ? strchr(kNamed, c) : nullptr;
      uint32_t v = 0;
      if (pNamed) {
        out += kCodes[pNamed - kNamed];
      } else if (c == 'x') {
        // \x41 gives the letter A. With no hex digit after it, the x stands for itself.
        out += Hex(4, v) ? (char16_t)v : u'x';
      } else if (c >= '0' && c <= '7') {
        v = (uint32_t)(c - '0');
        // One digit is already in v, so at most two more follow: \101 runs 1, 8, 65, the letter A.
        // The largest, \777, is 511 and fits one unit.
        for (int n = 1;
             n < 3 && m_i < m_Line.size() && m_Line[m_i] >= '0' && m_Line[m_i] <= '7';
             ++n)
          v = v * 8 + (uint32_t)(m_Line[m_i++] - '0');
        out += (char16_t)v;
      } else {
        out += (char16_t)(unsigned char)c;
      }
    }
    // The loop ended at the end of the line and not at cEnd, so the text was never closed.
    if (m_i == m_Line.size())
      return false;
    ++m_i;
    return true;
  }

  std::string m_Line;
  size_t m_i = 0;
};

bool ParseValueLine(const char *p, const char *pEnd, RegValue &v) {
  CValueLine line(p, pEnd);
  // The order matters, since ReadName leaves the position just behind the "=" where ReadData
  // starts. On failure v may be half filled.
  return line.ReadName(v.name) && line.ReadData(v);
}

// Whether a value line holds hex data, which may go on over lines.
bool HoldsHex(const char *p, const char *pEnd) {
  CValueLine line(p, pEnd);
  std::string name;
  // The name is read away first, so the word hex inside a quoted name or a quoted text does not
  // make the line count as hex data.
  return line.ReadName(name) && line.Starts("hex");
}

bool EndsWithBackslash(const char *p, const char *pEnd) {
  // Line ends and trailing blanks are stripped first, so a backslash followed by a blank and CR LF
  // still continues the line.
  while (pEnd > p &&
         (pEnd[-1] == '\n' || pEnd[-1] == '\r' || pEnd[-1] == ' ' || pEnd[-1] == '\t'))
    --pEnd;
  return pEnd > p && pEnd[-1] == '\\';
}

const char kDefaultHeader[] =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n";

} // namespace

// Even an empty file needs its root, since lookups start at node 0 without checking that it is
// there.
CEagerRegFile::CEagerRegFile() { BuildIndex(); }

void CEagerRegFile::Parse(const char *p, size_t n) {
  m_Header.clear();
  m_Sections.clear();
  const char *pEnd = p + n;
  // Points at the newest section. It is set again after every emplace_back, which may move the
  // whole vector.
  Section *pCur = nullptr;
  while (p < pEnd) {
    const char *pEol = (const char *)memchr(p, '\n', (size_t)(pEnd - p));
    const char *pNext = pEol ? pEol + 1 : pEnd;
    if (*p == '[') {
      std::u16string u;
      // Without a closing bracket the line is no section head; it falls through and is kept as
      // header text or as an ordinary line of the current section.
      const char *pClose = winetext::ParseEscaped(p + 1, pNext, ']', u);
      if (pClose) {
        m_Sections.emplace_back();
        pCur = &m_Sections.back();
        pCur->path = windows1252::FromUtf16(u);
        pCur->head.assign(p, pNext);
        p = pNext;
        continue;
      }
    }
    if (!pCur) {
      m_Header.append(p, pNext);
      p = pNext;
      continue;
    }
    Line line;
    if (*p == '@' || *p == '"') {
      // Hex data may continue on the next lines after a trailing backslash.
      if (HoldsHex(p, pNext)) {
        // The test looks at the end of everything joined so far, so the value grows line by line
        // until one lacks the backslash or the text ends. All of it becomes one Line.
        while (pNext < pEnd && EndsWithBackslash(p, pNext)) {
          const char *pMore = (const char *)memchr(pNext, '\n', (size_t)(pEnd - pNext));
          pNext = pMore ? pMore + 1 : pEnd;
        }
      }
      // When reading fails, kind stays OTHER: the line is still written back from raw, but no
      // lookup sees it.
      if (ParseValueLine(p, pNext, line.value))
        line.kind = Line::VALUE;
    } else if (pNext - p >= 6 && memcmp(p, "#time=", 6) == 0) {
      line.kind = Line::TIME;
    }
    line.raw.assign(p, pNext);
    pCur->lines.push_back(std::move(line));
    p = pNext;
  }
  BuildIndex();
}

void CEagerRegFile::BuildIndex() {
  // The nodes hold section numbers and pointers to values inside m_Sections. Whatever adds,
  // removes or moves sections or lines must therefore end with a call of this method, or lookups
  // would follow stale pointers.
  m_Nodes.clear();
  m_Nodes.emplace_back();
  for (size_t s = 0; s < m_Sections.size(); ++s) {
    int nNode = 0;
    for (std::string &part : Components(m_Sections[s].path)) {
      // Children are found by their case-folded name, while the node keeps the spelling that came
      // first in the file.
      std::string fold = winetext::Fold1252(part);
      auto it = m_Nodes[nNode].byFold.find(fold);
      if (it != m_Nodes[nNode].byFold.end()) {
        nNode = it->second;
        continue;
      }
      // The parent is addressed by number and updated before emplace_back, which may move all
      // nodes. A first section a\b\c makes nodes 1, 2 and 3, and only node 3 gets the section
      // number.
      int nNew = (int)m_Nodes.size();
      m_Nodes[nNode].byFold.emplace(std::move(fold), nNew);
      m_Nodes[nNode].children.push_back(nNew);
      m_Nodes.emplace_back();
      m_Nodes.back().name = std::move(part);
      nNode = nNew;
    }
    // A repeated section keeps the first; Wine's own files have none.
    if (m_Nodes[nNode].section >= 0)
      continue;
    m_Nodes[nNode].section = (int)s;
    for (const Line &line : m_Sections[s].lines)
      if (line.kind == Line::VALUE)
        m_Nodes[nNode].values.push_back(&line.value);
  }
}

int CEagerRegFile::FindSubKey(int nNode, const std::string &path) const {
  // A path without components leaves the loop unentered and answers the starting node itself.
  for (const std::string &part : Components(path)) {
    auto it = m_Nodes[nNode].byFold.find(winetext::Fold1252(part));
    if (it == m_Nodes[nNode].byFold.end())
      return -1;
    nNode = it->second;
  }
  return nNode;
}

int CEagerRegFile::FindKey(const std::string &path) const { return FindSubKey(0, path); }

std::string CEagerRegFile::KeyPath(int nNode) const {
  // Nodes keep no parent link; the path is found again from the root. Only
  // changes need it, and they rewrite the whole file anyway.
  std::vector<int> chain;
  // Each entry is a node and the number of its next child to try. When the search reaches nNode,
  // the stack holds exactly the way down from the root.
  std::vector<std::pair<int, size_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto &top = stack.back();
    if (top.first == nNode)
      break;
    if (top.second < m_Nodes[top.first].children.size()) {
      // The counter moves on before the push, because emplace_back may move the entry that top
      // refers to.
      int nChild = m_Nodes[top.first].children[top.second++];
      stack.emplace_back(nChild, 0);
    } else {
      stack.pop_back();
    }
  }
  std::string path;
  // Entry 0 is the root, which has no name, so the path begins with entry 1 and the root's own
  // path comes out empty.
  for (size_t i = 1; i < stack.size(); ++i) {
    if (i > 1)
      path += '\\';
    path += m_Nodes[stack[i].first].name;
  }
  return path;
}

const RegValue &CEagerRegFile::Value(int nNode, size_t i) const {
  return *m_Nodes[nNode].values[i];
}

int CEagerRegFile::FindValue(int nNode, const std::string &name) const {
  const Node &node = m_Nodes[nNode];
  for (size_t i = 0; i < node.values.size(); ++i)
    if (winetext::CompareNames1252(node.values[i]->name, name) == 0)
      return (int)i;
  return -1;
}

int CEagerRegFile::SectionOf(const std::string &path) {
  int nNode = FindKey(path);
  if (nNode >= 0 && m_Nodes[nNode].section >= 0)
    return m_Nodes[nNode].section;
  size_t i = 0;
  // Stops at the first section that sorts after the new one, so in a sorted file a new key lands
  // behind its ancestors and lesser siblings.
  while (i < m_Sections.size() && ComparePaths(m_Sections[i].path, path) <= 0)
    ++i;
  Section s;
  // A key known only as a prefix of longer paths takes the spelling those sections use.
  s.path = nNode >= 0 ? KeyPath(nNode) : path;
  // There is no head line as read, so the section has to be written out afresh.
  s.dirty = true;
  m_Sections.insert(m_Sections.begin() + (long)i, std::move(s));
  BuildIndex();
  return (int)i;
}

long CEagerRegFile::CreateKey(const std::string &path, bool *pbCreated) {
  if (pbCreated)
    *pbCreated = false;
  std::vector<std::string> parts = Components(path);
  int nNode = 0;
  size_t i = 0;
  std::string full;
  // Walks as far as the keys exist and collects their stored spelling, so that the new section's
  // path agrees with its neighbours in letter case.
  for (; i < parts.size(); ++i) {
    auto it = m_Nodes[nNode].byFold.find(winetext::Fold1252(parts[i]));
    if (it == m_Nodes[nNode].byFold.end())
      break;
    nNode = it->second;
    if (!full.empty())
      full += '\\';
    full += m_Nodes[nNode].name;
  }
  if (i == parts.size())
    return PLATFORM_OK;
  for (; i < parts.size(); ++i) {
    // The lengths are checked before anything changes, so a refused path leaves no half-made keys:
    // 255 bytes pass, 256 do not.
    if (parts[i].size() > 255)
      return PLATFORM_ERROR_INVALID_PARAMETER;
    if (!full.empty())
      full += '\\';
    full += parts[i];
  }
  // One section for the last key is enough; BuildIndex makes nodes for the keys in between from
  // its path.
  SectionOf(full);
  if (pbCreated)
    *pbCreated = true;
  return PLATFORM_OK;
}

long CEagerRegFile::SetValue(const std::string &path, const RegValue &value) {
  if (FindKey(path) < 0)
    return PLATFORM_ERROR_BADKEY;
  Section &s = m_Sections[(size_t)SectionOf(path)];
  s.dirty = true;
  // nAt equal to the number of lines means that no greater name was found yet. nAfterLast is the
  // fallback place: behind the last value, or behind the leading # lines while there is no value.
  size_t nAt = s.lines.size(), nAfterLast = 0;
  bool bSeen = false;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    Line &line = s.lines[i];
    if (line.kind != Line::VALUE) {
      if (!bSeen && !line.raw.empty() && line.raw[0] == '#')
        nAfterLast = i + 1;
      continue;
    }
    int r = winetext::CompareNames1252(line.value.name, value.name);
    if (r == 0) {
      // The stored name stays as it is, so setting "NAME" over "Name" keeps the file's spelling.
      line.value.type = value.type;
      line.value.data = value.data;
      line.dirty = true;
      BuildIndex();
      return PLATFORM_OK;
    }
    // Only the first greater name sets the place, but the loop runs on, since in an unsorted
    // section the same name may still follow.
    if (r > 0 && nAt == s.lines.size())
      nAt = i;
    bSeen = true;
    nAfterLast = i + 1;
  }
  // With the lines #time, a, c and an empty one, b goes to index 2 before c, and d goes to index
  // 3, ahead of the empty line.
  if (nAt == s.lines.size())
    nAt = nAfterLast;
  Line line;
  line.kind = Line::VALUE;
  line.value = value;
  line.dirty = true;
  s.lines.insert(s.lines.begin() + (long)nAt, std::move(line));
  BuildIndex();
  return PLATFORM_OK;
}

long CEagerRegFile::DeleteValue(const std::string &path, const std::string &name) {
  int nNode = FindKey(path);
  if (nNode < 0)
    return PLATFORM_ERROR_BADKEY;
  int nSection = m_Nodes[nNode].section;
  // The key exists only as a prefix of others and so holds no values.
  if (nSection < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  Section &s = m_Sections[(size_t)nSection];
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].kind == Line::VALUE &&
        winetext::CompareNames1252(s.lines[i].value.name, name) == 0) {
      s.lines.erase(s.lines.begin() + (long)i);
      // The section stays even when its last value goes, so the key itself remains.
      s.dirty = true;
      BuildIndex();
      return PLATFORM_OK;
    }
  }
  return PLATFORM_ERROR_FILE_NOT_FOUND;
}

long CEagerRegFile::DeleteKey(const std::string &path) {
  int nNode = FindKey(path);
  if (nNode < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  if (nNode == 0 || !m_Nodes[nNode].children.empty())
    return PLATFORM_ERROR_ACCESS_DENIED;
  std::string full = KeyPath(nNode);
  std::string parent =
      full.substr(0, full.rfind('\\') == std::string::npos ? 0 : full.rfind('\\'));
  int nParent = FindKey(parent);
  // This must be worked out before the erase, as BuildIndex numbers the nodes anew. The root is
  // left out because it exists without any section.
  bool bLastChild = nParent > 0 && m_Nodes[nParent].children.size() == 1 &&
                    m_Nodes[nParent].section < 0;
  if (m_Nodes[nNode].section >= 0)
    m_Sections.erase(m_Sections.begin() + m_Nodes[nNode].section);
  BuildIndex();
  // A key in between existed only through this one; it needs a section of
  // its own now, as Wine writes one for a key without sub-keys.
  if (bLastChild)
    SectionOf(parent);
  return PLATFORM_OK;
}

void CEagerRegFile::WriteSection(const Section &s, int64_t nSecs, int64_t nFileTime,
                                 std::string &out) const {
  char buf[64];
  out += '[';
  std::u16string u = windows1252::ToUtf16(s.path);
  winetext::AppendEscaped(u.data(), u.size(), "[]", out);
  snprintf(buf, sizeof buf, "] %u\n", (unsigned)nSecs);
  out += buf;
  // buf is used again for the time line. The low half is padded to eight digits: a high half of 1
  // and a low half of 2 give 100000002, where unpadded they would give 12.
  snprintf(buf, sizeof buf, "#time=%x%08x\n", (unsigned)((uint64_t)nFileTime >> 32),
           (unsigned)((uint64_t)nFileTime & 0xFFFFFFFFu));
  bool bTimeWritten = false;
  // A section that has a time line gets the new one in the same place; otherwise it goes right
  // behind the head.
  for (const Line &line : s.lines)
    if (line.kind == Line::TIME)
      bTimeWritten = true;
  if (!bTimeWritten)
    out += buf;
  for (const Line &line : s.lines) {
    if (line.kind == Line::TIME)
      out += buf;
    else if (line.kind == Line::VALUE && line.dirty)
      out += FormatRegValue(line.value);
    else
      out += line.raw;
  }
}

std::string CEagerRegFile::Serialize(int64_t nUnixSeconds, int64_t nFileTime) const {
  std::string out;
  size_t nGuess = m_Header.size() + 64;
  for (const Section &s : m_Sections) {
    nGuess += s.head.size() + 64;
    for (const Line &line : s.lines)
      nGuess += line.raw.size() + 16;
  }
  out.reserve(nGuess);
  // A file without header and sections stays empty; the default header appears only once there is
  // a section to follow it.
  out = m_Header.empty() && !m_Sections.empty() ? kDefaultHeader : m_Header;
  for (const Section &s : m_Sections) {
    // Wine puts an empty line before every section.
    if (!out.empty()) {
      // Adds just what is missing: text ending in one line end gets one more, text ending in two
      // gets none, so unchanged files do not grow with each writing.
      if (out.back() != '\n')
        out += '\n';
      if (out.size() < 2 || out[out.size() - 2] != '\n')
        out += '\n';
    }
    // The marks are not cleared here, so a later call stamps the same sections again with its own
    // time.
    if (s.dirty) {
      WriteSection(s, nUnixSeconds, nFileTime, out);
    } else {
      out += s.head;
      for (const Line &line : s.lines)
        out += line.raw;
    }
  }
  return out;
}

#endif
