// RegFileKeys.h - the keys of a Wine registry file, as far as they have been
// worked out, and what both of its key indexes answer about them.
//
// Keys that Wine writes no section for (those with sub-keys and no values)
// exist as prefixes of longer section names; an index presents them as
// keys all the same, their sub-keys as the distinct next components in file
// order. A key's sub-keys are worked out when they are first asked for, its
// values are decoded when they are. Lookups fill that in, so even const use
// is for one thread at a time.
//
// Two indexes answer: CRegHeadIndex (RegFileHeads.h) knows only where the
// headers start and reads as little as a lookup needs; CRegSectionIndex
// (RegFileSections.h) knows every section and takes the changes.
#pragma once

#include "platform/posix/RegTextValue.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class CRegKeyIndex {
public:
  virtual ~CRegKeyIndex() = default;

  // Keys are found by index; the root key is node 0. -1: no such key.
  int FindSubKey(int nNode, const std::string &path) const;
  const std::string &KeyName(int nNode) const { return m_Nodes[(size_t)nNode].name; }
  std::string KeyPath(int nNode) const;
  size_t SubKeyCount(int nNode) const;
  int SubKey(int nNode, size_t i) const;
  size_t ValueCount(int nNode) const;
  const RegValue &Value(int nNode, size_t i) const;
  int FindValue(int nNode, const std::string &name) const;
  // The section that holds a key's values (a number of the index), or -1.
  virtual int SectionOfKey(int nNode) const;

  // The file's text, with changed sections stamped with the given time.
  virtual std::string Serialize(int64_t nUnixSeconds, int64_t nFileTime) const = 0;

protected:
  // Sections (or headers) first to first + count - 1, all below one key,
  // the rest of each path starting at `at`. The sections of a key stand
  // together in Wine's order, so a key's sub-keys take a run each.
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

  CRegKeyIndex(const char *p, size_t n);

  // The sub-key of a key with the name of n bytes at pName, or -1.
  virtual int FindChild(int nNode, const char *pName, size_t nName) const;
  // Works out the sub-keys of a key not yet expanded (marked so already),
  // from the sections below it, in file order.
  virtual void Expand(int nNode) const = 0;
  // The values of a section, appended.
  virtual void LoadValues(int nSection, std::vector<RegValue> &values) const = 0;

  void ExpandOnce(int nNode) const;
  void ReadValuesOnce(int nNode) const;
  void ResetKeys();
  static void AddBelow(std::vector<Below> &below, size_t nSection, size_t nAt,
                       size_t nCount = 1, bool bDecoded = false);

  // The file as read (kept alive by whoever holds the index).
  const char *m_pText;
  size_t m_nText;
  // A deque keeps names and values where they are while more keys are added.
  mutable std::deque<Node> m_Nodes;
};
