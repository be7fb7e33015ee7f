// EagerRegFile.cpp - the registry file read whole (the lazy reading's reference).
#if !defined(_WIN32)
#include "EagerRegFile.h"

#include "foundation/HexDigit.h"
#include "foundation/Windows1252.h"
#include "platform/Platform.h"
#include "platform/posix/WineText.h"

#include <cstdio>
#include <cstring>

namespace {

// Holds a Wine registry text as a header and sections of raw lines, and answers lookups from a
// tree of nodes built over those sections. The nodes keep section numbers and pointers to values
// inside the lines, so Parse and the methods that change something finish with BuildIndex. Node
// numbers and Value references are good only until then. Serialize copies untouched sections from
// their raw text and sends dirty ones through WriteSection. UTF-16 units are stored low byte
// first, as the value data requires.
void AppendUnits(const std::u16string &u, std::string &out) {
  for (char16_t c : u) {
    out += (char)(c & 0xFF);
    out += (char)(c >> 8);
  }
}

// Splits a key path into its components (empty components are skipped, so
// repeated or outer backslashes do not count).
std::vector<std::string> Components(const std::string &path) {
  // An empty path, or one of backslashes only, gives no components, and the lookups take that as
  // the starting key itself.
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
  // The shared components decide first. Comparing whole strings would not do: '-' sorts before
  // '\', so "A-B" would come between "A" and "A\B" and part a key from its sub-keys.
  size_t n = ca.size() < cb.size() ? ca.size() : cb.size();
  for (size_t i = 0; i < n; ++i) {
    int r = winetext::CompareNames1252(ca[i], cb[i]);
    if (r)
      return r;
  }
  if (ca.size() == cb.size())
    return 0;
  return ca.size() < cb.size() ? -1 : 1;
}

// Reads a hex number of up to nMax digits; answers the end or null.
const char *ReadHex(const char *p, const char *pEnd, int nMax, uint32_t &v) {
  v = 0;
  int n = 0;
  // The callers in this file ask for at most 8 digits, so the shift cannot push a digit out of the
  // 32 bits. Digits beyond nMax are left for the caller to deal with.
  for (; n < nMax && p < pEnd && HexDigitValue(*p) >= 0; ++n, ++p)
    v = (v << 4) | (uint32_t)HexDigitValue(*p);
  return n ? p : nullptr;
}

// The position just after "@=" or "\"name\"=", with the name; null when the
// line is no value line.
const char *ParseName(const char *p, const char *pEnd, std::string &name) {
  if (p < pEnd && *p == '@') {
    // The key's default value is written as '@' and is kept under the empty name.
    name.clear();
    ++p;
  } else if (p < pEnd && *p == '"') {
    std::u16string u;
    // The answer is the position of the closing quote, hence the further step before '=' is looked
    // for.
    p = winetext::ParseEscaped(p + 1, pEnd, '"', u);
    if (!p)
      return nullptr;
    name = windows1252::FromUtf16(u);
    ++p;
  } else {
    return nullptr;
  }
  if (p >= pEnd || *p != '=')
    return nullptr;
  return p + 1;
}

bool EndsWithBackslash(const char *p, const char *pEnd) {
  // Line ends and blanks are passed over first, so a CR LF or a trailing space does not hide the
  // backslash. A line of nothing else answers false.
  while (pEnd > p &&
         (pEnd[-1] == '\n' || pEnd[-1] == '\r' || pEnd[-1] == ' ' || pEnd[-1] == '\t'))
    --pEnd;
  return pEnd > p && pEnd[-1] == '\\';
}

// Serialize uses this only when there are sections but no header was read.
const char kDefaultHeader[] =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n";

} // namespace

// The root must exist even before Parse, because the lookups go to node 0 without checking that
// there is one.
CEagerRegFile::CEagerRegFile() { BuildIndex(); }

// Knows three forms of data: a quoted text, "dword:" and "hex:". The name, and perhaps some data,
// may already be filled in when it answers false; Parse then leaves the line's kind at OTHER, so
// the index does not pick the value up.
bool CEagerRegFile::ParseValueLine(const char *p, const char *pEnd, RegValue &v) {
  p = ParseName(p, pEnd, v.name);
  if (!p)
    return false;
  v.data.clear();
  uint32_t nType = PLATFORM_REG_SZ;
  // A text of another type carries a prefix: str(2):"a" sets type 2 and goes on to the quoted
  // text. Without the prefix the type stays REG_SZ.
  if (pEnd - p >= 4 && memcmp(p, "str(", 4) == 0) {
    p = ReadHex(p + 4, pEnd, 8, nType);
    if (!p || pEnd - p < 3 || memcmp(p, "):", 2) != 0)
      return false;
    p += 2;
  }
  if (p < pEnd && *p == '"') {
    std::u16string u;
    if (!winetext::ParseEscaped(p + 1, pEnd, '"', u))
      return false;
    // The file does not spell out the terminator, but the data holds it: "ab" becomes the bytes 61
    // 00 62 00 00 00.
    u += u'\0';
    AppendUnits(u, v.data);
    v.type = nType;
    return true;
  }
  if (pEnd - p >= 6 && memcmp(p, "dword:", 6) == 0) {
    uint32_t dw;
    if (!ReadHex(p + 6, pEnd, 8, dw))
      return false;
    // Shifting gives the low byte first whatever the machine's byte order: dword:00000102 is
    // stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
      v.data += (char)((dw >> (8 * i)) & 0xFF);
    v.type = PLATFORM_REG_DWORD;
    return true;
  }
  if (pEnd - p >= 3 && memcmp(p, "hex", 3) == 0) {
    p += 3;
    // Plain "hex:" is binary; a number in parentheses, as in "hex(7):", replaces the type.
    nType = PLATFORM_REG_BINARY;
    if (p < pEnd && *p == '(') {
      p = ReadHex(p + 1, pEnd, 8, nType);
      if (!p || p >= pEnd || *p != ')')
        return false;
      ++p;
    }
    if (p >= pEnd || *p != ':')
      return false;
    ++p;
    while (p < pEnd) {
      char c = *p;
      // The backslash and the line ends count as separators too, so the continuation lines that
      // Parse joined read as one list. With nothing after the colon the data is empty and the line
      // is still valid.
      if (c == ',' || c == ' ' || c == '\t' || c == '\\' || c == '\r' || c == '\n') {
        ++p;
        continue;
      }
      uint32_t b;
      const char *q = ReadHex(p, pEnd, 2, b);
      if (!q)
        return false;
      v.data += (char)b;
      p = q;
    }
    v.type = nType;
    return true;
  }
  return false;
}

// Goes through the text line by line, each line with its newline. A line is kept raw whether or
// not it is understood, which is what lets Serialize give it back unchanged.
void CEagerRegFile::Parse(const char *p, size_t n) {
  m_Header.clear();
  m_Sections.clear();
  const char *pEnd = p + n;
  Section *pCur = nullptr;
  while (p < pEnd) {
    const char *pEol = (const char *)memchr(p, '\n', (size_t)(pEnd - p));
    const char *pNext = pEol ? pEol + 1 : pEnd;
    // A bracket that is not closed on its line starts no section; the line falls through and is
    // kept like any other.
    if (*p == '[') {
      std::u16string u;
      const char *pClose = winetext::ParseEscaped(p + 1, pNext, ']', u);
      if (pClose) {
        m_Sections.emplace_back();
        // Taken anew for each section, since growing the vector may move the earlier ones.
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
      std::string name;
      const char *pData = ParseName(p, pNext, name);
      // Only hex data is continued. pNext moves on while p stays, so raw and the parsed value both
      // cover all the joined lines; the loop ends at a line without the backslash or at the end of
      // the text.
      if (pData && pNext - pData >= 3 && memcmp(pData, "hex", 3) == 0) {
        while (pNext < pEnd && EndsWithBackslash(p, pNext)) {
          const char *pMore = (const char *)memchr(pNext, '\n', (size_t)(pEnd - pNext));
          pNext = pMore ? pMore + 1 : pEnd;
        }
      }
      if (ParseValueLine(p, pNext, line.value))
        line.kind = Line::VALUE;
    } else if (pNext - p >= 6 && memcmp(p, "#time=", 6) == 0) {
      line.kind = Line::TIME;
    }
    line.raw.assign(p, pNext);
    pCur->lines.push_back(std::move(line));
    p = pNext;
  }
  // This has to wait until the sections are complete: the nodes point at values inside these
  // vectors, and growing them would leave the pointers dangling.
  BuildIndex();
}

// Builds all nodes anew, so node numbers do not survive it. A lone section "A\B" yields two nodes,
// with "A" keeping section -1. children keeps the order of the file, while byFold finds a name
// without regard to letter case.
void CEagerRegFile::BuildIndex() {
  m_Nodes.clear();
  m_Nodes.emplace_back();
  for (size_t s = 0; s < m_Sections.size(); ++s) {
    int nNode = 0;
    for (std::string &part : Components(m_Sections[s].path)) {
      std::string fold = winetext::Fold1252(part);
      auto it = m_Nodes[nNode].byFold.find(fold);
      if (it != m_Nodes[nNode].byFold.end()) {
        nNode = it->second;
        continue;
      }
      // The new node's number is fixed before it is added. Nodes are reached by number throughout,
      // because emplace_back may move them and a reference would be lost.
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

// Answers nNode itself for an empty path.
int CEagerRegFile::FindSubKey(int nNode, const std::string &path) const {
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
  // Each entry is a node and the number of its next child to visit. When the search reaches nNode,
  // the stack is just the chain from the root down to it.
  std::vector<std::pair<int, size_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto &top = stack.back();
    if (top.first == nNode)
      break;
    if (top.second < m_Nodes[top.first].children.size()) {
      // The child is read and the count moved on before the push, which may move the stack and end
      // the life of top.
      int nChild = m_Nodes[top.first].children[top.second++];
      stack.emplace_back(nChild, 0);
    } else {
      stack.pop_back();
    }
  }
  std::string path;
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

// The first match wins, as it does in SetValue and DeleteValue.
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
  // Stops at the first section that sorts after the path: with "A" and "A\C" present, "A\B" goes
  // in at 1.
  while (i < m_Sections.size() && ComparePaths(m_Sections[i].path, path) <= 0)
    ++i;
  Section s;
  // A key known only as a prefix keeps the spelling the file gave it, not the caller's letter
  // case.
  s.path = nNode >= 0 ? KeyPath(nNode) : path;
  // There is no line as read for this section, so WriteSection has to produce its text.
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
  // Walks down as far as keys exist and collects their stored spelling; the second loop adds the
  // missing names as given.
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
    // Checked before anything is changed, so a name that is too long leaves the file as it was.
    if (parts[i].size() > 255)
      return PLATFORM_ERROR_INVALID_PARAMETER;
    if (!full.empty())
      full += '\\';
    full += parts[i];
  }
  // One section for the deepest key is enough, since the keys in between exist as its prefixes.
  SectionOf(full);
  if (pbCreated)
    *pbCreated = true;
  return PLATFORM_OK;
}

long CEagerRegFile::SetValue(const std::string &path, const RegValue &value) {
  if (FindKey(path) < 0)
    return PLATFORM_ERROR_BADKEY;
  // A key that was only a prefix gets its section here. That may move the other sections, so the
  // reference is taken from the result.
  Section &s = m_Sections[(size_t)SectionOf(path)];
  s.dirty = true;
  // nAt equal to the number of lines means that no later name has been found yet. Given "#time",
  // "a", "c" and an empty line, "b" goes in at 2, before "c", and "d" at 3, after the last value
  // but before the empty line. Without values the place is after the leading '#' lines.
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
      // The name is left alone, so an existing value keeps its spelling.
      line.value.type = value.type;
      line.value.data = value.data;
      line.dirty = true;
      BuildIndex();
      return PLATFORM_OK;
    }
    if (r > 0 && nAt == s.lines.size())
      nAt = i;
    bSeen = true;
    nAfterLast = i + 1;
  }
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
  // The key exists but has no section, hence no values: the answer is a missing value, not a bad
  // key.
  if (nSection < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  Section &s = m_Sections[(size_t)nSection];
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].kind == Line::VALUE &&
        winetext::CompareNames1252(s.lines[i].value.name, name) == 0) {
      // Erasing shifts the later lines, so the nodes' pointers are wrong until BuildIndex has run.
      s.lines.erase(s.lines.begin() + (long)i);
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
  // Both paths are worked out before the section goes, because the node numbers change with the
  // rebuild.
  std::string full = KeyPath(nNode);
  std::string parent =
      full.substr(0, full.rfind('\\') == std::string::npos ? 0 : full.rfind('\\'));
  int nParent = FindKey(parent);
  // Asked only for a parent below the root, since the root, node 0, needs no section. For a
  // top-level key the parent path is empty and finds that root.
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
  // The time is written as its high half and then the low half padded to 8 digits: 0x1D0000000A
  // gives "1d0000000a". Without the padding the zeros in between would be lost. buf is free again,
  // as the head is already in out.
  snprintf(buf, sizeof buf, "#time=%x%08x\n", (unsigned)((uint64_t)nFileTime >> 32),
           (unsigned)((uint64_t)nFileTime & 0xFFFFFFFFu));
  // An existing time line is replaced where it stands; otherwise one is added right after the
  // head.
  bool bTimeWritten = false;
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

// The dirty marks stay set, so a later call stamps the same sections again with its own time.
std::string CEagerRegFile::Serialize(int64_t nUnixSeconds, int64_t nFileTime) const {
  std::string out;
  size_t nGuess = m_Header.size() + 64;
  for (const Section &s : m_Sections) {
    nGuess += s.head.size() + 64;
    for (const Line &line : s.lines)
      nGuess += line.raw.size() + 16;
  }
  out.reserve(nGuess);
  out = m_Header.empty() && !m_Sections.empty() ? kDefaultHeader : m_Header;
  for (const Section &s : m_Sections) {
    // Wine puts an empty line before every section.
    if (!out.empty()) {
      // First ends an unfinished last line, then adds an empty line unless there is one: "x" gains
      // two newlines, "x\n" one and "x\n\n" none.
      if (out.back() != '\n')
        out += '\n';
      if (out.size() < 2 || out[out.size() - 2] != '\n')
        out += '\n';
    }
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
