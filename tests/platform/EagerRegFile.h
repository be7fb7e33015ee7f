// EagerRegFile.h - the registry file read whole, as the library read it
// before it read lazily: the reference the lazy reading is compared with.
//
// The file is kept as it was read: a header, then sections "[key path]
// stamp" with their lines. Keys that Wine writes no section for (those with
// sub-keys and no values) exist as prefixes of longer section names; the
// index presents them as keys all the same, their sub-keys as the distinct
// next components in file order. A change marks only the section it touches,
// which is written again in Wine's own layout with a new stamp; every other
// line goes back out byte for byte.
//
// Names and texts here are Windows-1252; value data is kept as Wine stores
// it (strings as UTF-16LE with their terminator).
#pragma once
#if !defined(_WIN32)

#include "platform/posix/RegFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CEagerRegFile {
public:
  CEagerRegFile();

  // Replaces the contents with the parsed text; lines that are not
  // understood are kept as they are and take no part in lookups.
  void Parse(const char *p, size_t n);
  // The file's text, with changed sections stamped with the given time.
  std::string Serialize(int64_t nUnixSeconds, int64_t nFileTime) const;

  // Keys are found by index; the root key is node 0. -1: no such key.
  int FindKey(const std::string &path) const;
  int FindSubKey(int nNode, const std::string &path) const;
  const std::string &KeyName(int nNode) const { return m_Nodes[nNode].name; }
  // The full path of a key (components joined with single backslashes).
  std::string KeyPath(int nNode) const;
  size_t SubKeyCount(int nNode) const { return m_Nodes[nNode].children.size(); }
  int SubKey(int nNode, size_t i) const { return m_Nodes[nNode].children[i]; }
  size_t ValueCount(int nNode) const { return m_Nodes[nNode].values.size(); }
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
  struct Section {
    std::string path;
    std::string head; // the "[...] stamp" line as read
    std::vector<Line> lines;
    bool dirty = false;
  };
  struct Node {
    std::string name;
    int section = -1;
    std::vector<int> children;
    std::unordered_map<std::string, int> byFold;
    std::vector<const RegValue *> values;
  };

  void BuildIndex();
  int Walk(int nNode, const std::string &path, bool bCreate);
  int SectionOf(const std::string &path); // creates one in Wine's order
  void WriteSection(const Section &s, int64_t nSecs, int64_t nFileTime,
                    std::string &out) const;

  std::string m_Header;
  std::vector<Section> m_Sections;
  std::vector<Node> m_Nodes;
};

#endif
