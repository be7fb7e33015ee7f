// RegFile.h - one Wine registry file (system.reg, user.reg) in memory.
//
// The file is kept as it was read: a header, then sections "[key path]
// stamp" with their lines. Keys that Wine writes no section for (those with
// sub-keys and no values) exist as prefixes of longer section names; the
// index presents them as keys all the same, their sub-keys as the distinct
// next components in file order. A change marks only the section it touches,
// which is written again in Wine's own layout with a new stamp; every other
// line goes back out byte for byte.
//
// A real system.reg holds thousands of sections and the library asks for a
// handful of keys, so reading is lazy: Parse keeps the bytes once (or reads
// them where they are, in a mapped file) and only finds the section headers; a key's
// sub-keys are worked out when they are first asked for, a section's values are decoded
// when its key's values are. A change turns just its section into lines and drops what
// was worked out. Lookups fill that in, so even const use is for one thread at a time.
//
// Until the first change Parse keeps only where the headers start: a key
// asked for by name is found by comparing the start of the paths below its
// parent, most of which differ in their first bytes, and a header is decoded
// only when a lookup reaches a byte of it that is not plain. A file whose
// headers hex data may run into, and the first change, take the full index.
//
// Names and texts here are Windows-1252; value data is kept as Wine stores
// it (strings as UTF-16LE with their terminator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct RegValue {
  std::string name; // "" is the default value
  uint32_t type = 0;
  std::string data;
};

class CRegFile {
public:
  CRegFile();

  // Replaces the contents with the parsed text; lines that are not
  // understood are kept as they are and take no part in lookups.
  void Parse(const char *p, size_t n);
  // The same, taking the text over instead of copying it.
  void Parse(std::string &&text);
  // The same, reading the bytes where they are: they must stay unchanged
  // while keeper lives (a read-only mapping of the file). Copies of this
  // object share them.
  void Parse(const char *p, size_t n, std::shared_ptr<const void> keeper);
  // The file's text, with changed sections stamped with the given time.
  std::string Serialize(int64_t nUnixSeconds, int64_t nFileTime) const;

  // Keys are found by index; the root key is node 0. -1: no such key. An
  // index stays valid until the next change or Parse.
  int FindKey(const std::string &path) const;
  int FindSubKey(int nNode, const std::string &path) const;
  const std::string &KeyName(int nNode) const { return m_Nodes[(size_t)nNode].name; }
  // The full path of a key (components joined with single backslashes).
  std::string KeyPath(int nNode) const;
  size_t SubKeyCount(int nNode) const;
  int SubKey(int nNode, size_t i) const;
  size_t ValueCount(int nNode) const;
  const RegValue &Value(int nNode, size_t i) const;
  // Index of the named value (letter case ignored), or -1.
  int FindValue(int nNode, const std::string &name) const;

  // Changes; each answers 0 or a Win32 error code. Paths are relative to the
  // root. CreateKey makes the missing keys on the way.
  long CreateKey(const std::string &path, bool *pbCreated);
  long SetValue(const std::string &path, const RegValue &value);
  long DeleteValue(const std::string &path, const std::string &name);
  long DeleteKey(const std::string &path); // only a key without sub-keys

private:
  struct Line {
    enum Kind { VALUE, TIME, OTHER } kind = OTHER;
    std::string raw; // as read; regenerated when dirty
    RegValue value;
    bool dirty = false;
  };
  // A section a change has touched (or made), as lines.
  struct Changed {
    std::string path;
    std::vector<Line> lines;
    bool dirty = false;
  };
  // Kept small, as a real system.reg has tens of thousands: a section read
  // in place (the most) keeps only where it is; the length of its path and
  // where its lines start are read again from its header when asked for.
  struct Section {
    size_t head = 0, end = 0; // its bytes in the text: "[...]" line, lines
    // How many leading bytes its path read in place shares with the path of
    // the section just before it, also read in place (0 when either is not).
    // Wine's neighbours share most of their paths, so this spares reading
    // them again and again.
    uint32_t shared = 0;
    int32_t other = -1; // index in m_Others, or -1: read in place
  };
  // What else a section that is not read in place has.
  struct Other {
    int changed = -1;      // index in m_Changed, or -1: as read
    bool bDecoded = false; // its path decoded in m_Decoded (when as read)
    size_t pathAt = 0;
    uint32_t pathLen = 0, bodyAt = 0; // where its lines start, from head
  };
  // Sections first to first + count - 1, all below one key, the rest of each
  // path starting at `at`. The sections of a key stand together in Wine's
  // order, so a key's sub-keys take a run each.
  struct Below {
    size_t first, count, at;
    // Headers only: `at` counts in the decoded path of a header with
    // escapes, otherwise in its bytes (where everything before is plain).
    bool bDecoded = false;
  };
  struct Node {
    std::string name;
    int parent = -1;
    int section = -1;
    bool bExpanded = false, bValuesRead = false;
    // Found by its name before its parent was expanded (headers only): it
    // has its sections already; and whether the parent lists it yet.
    bool bFound = false, bListed = false;
    std::vector<Below> below; // until expanded
    std::vector<int> children;
    std::unordered_map<std::string, int> byFold;
    std::vector<RegValue> values;
  };

  void IndexSections();
  // Headers only: false when the file needs the full index.
  bool IndexHeads();
  // Before a change: the full index, and keys worked out again.
  void IndexAll();
  enum HeadKind : uint8_t { HEAD_UNKNOWN, HEAD_PLAIN, HEAD_ESCAPED, HEAD_NONE };
  HeadKind KindOfHead(size_t nHead) const;
  // The decoded path of a header, from a byte offset before which it is
  // plain; false for one that is no header.
  bool DecodedHead(size_t nHead, size_t nAt, bool bDecoded, const char *&p, size_t &n,
                   size_t &nDecodedAt) const;
  int FindInHeads(int nNode, const char *pName, size_t nName) const;
  void ExpandHeads(int nNode) const;
  int RootHead() const;
  size_t HeadBody(size_t nHead) const;
  size_t HeadEnd(size_t nHead) const;
  static void AddBelow(std::vector<Below> &below, size_t nSection, size_t nAt,
                       size_t nCount = 1, bool bDecoded = false);
  bool ReadHead(const char *p, size_t nPrevPath, Section &s, size_t &nPath,
                size_t &nBody);
  int ChangedOf(const Section &s) const {
    return s.other < 0 ? -1 : m_Others[(size_t)s.other].changed;
  }
  size_t BodyOf(const Section &s) const;
  const char *SkipContinued(const char *pSync, const char *p) const;
  void PathOf(const Section &s, const char *&p, size_t &n) const;
  std::string DecodedPath(size_t nSection) const;
  void ResetKeys();
  void Expand(int nNode) const;
  int SectionOfNode(int nNode) const;
  void ReadValues(int nNode) const;
  std::vector<Line> ReadLines(size_t nBody, size_t nEnd) const;
  Changed &Own(size_t nSection);
  int SectionOf(const std::string &path); // creates one in Wine's order
  void WriteSection(const Changed &s, int64_t nSecs, int64_t nFileTime,
                    std::string &out) const;
  static bool ParseValueLine(const char *p, const char *pEnd, RegValue &v);

  // The file as read: its bytes and what keeps them.
  const char *m_pText = "";
  size_t m_nText = 0;
  std::shared_ptr<const void> m_Keeper;
  size_t m_nHeaderEnd = 0;
  std::string m_Decoded; // paths of headers with escapes
  std::vector<Other> m_Others;
  std::vector<Section> m_Sections;
  std::vector<Changed> m_Changed;
  // Until the first change (m_bHeadsOnly): where each "[" that may start a
  // header is, and what each turned out to be when looked at; the sections
  // above are then unused.
  bool m_bHeadsOnly = false;
  std::vector<uint32_t> m_Heads;
  // How many of its path's first 32 bytes each shares with the one before.
  std::vector<uint8_t> m_Shared;
  mutable std::vector<uint8_t> m_HeadKinds;
  mutable std::unordered_map<size_t, std::string> m_HeadPaths; // with escapes
  // Keys as far as they have been worked out; a deque keeps names and
  // values where they are while more keys are added.
  mutable std::deque<Node> m_Nodes;
};

// Wine's text of one value line (with its line feed), as its server writes it.
std::string FormatRegValue(const RegValue &v);
