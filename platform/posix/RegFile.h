// RegFile.h - one Wine registry file (system.reg, user.reg) in memory.
//
// The file is kept as it was read: a header, then sections "[key path]
// stamp" with their lines. A change marks only the section it touches,
// which is written again in Wine's own layout with a new stamp; every other
// line goes back out byte for byte.
//
// Reading is lazy: Parse keeps the bytes once (or reads them where they
// are, in a mapped file) and only finds where the section headers start
// (RegFileHeads.h); a file whose headers hex data may run into, and the
// first change, take the index of all sections (RegFileSections.h).
// RegText.h and RegTextValue.h read the text, RegFileWriter.h writes it.
//
// Names and texts here are Windows-1252; value data is kept as Wine stores
// it (strings as UTF-16LE with their terminator).
#pragma once

#include "platform/posix/RegFileHeads.h"
#include "platform/posix/RegFileSections.h"
#include "platform/posix/RegTextValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CRegFile {
public:
  CRegFile();
  CRegFile(const CRegFile &other);
  CRegFile &operator=(const CRegFile &other);
  ~CRegFile();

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
  std::string Serialize(int64_t nUnixSeconds, int64_t nFileTime) const {
    return Index().Serialize(nUnixSeconds, nFileTime);
  }

  // Keys are found by index; the root key is node 0. -1: no such key. An
  // index stays valid until the next change or Parse.
  int FindKey(const std::string &path) const { return Index().FindSubKey(0, path); }
  int FindSubKey(int nNode, const std::string &path) const {
    return Index().FindSubKey(nNode, path);
  }
  const std::string &KeyName(int nNode) const { return Index().KeyName(nNode); }
  // The full path of a key (components joined with single backslashes).
  std::string KeyPath(int nNode) const { return Index().KeyPath(nNode); }
  size_t SubKeyCount(int nNode) const { return Index().SubKeyCount(nNode); }
  int SubKey(int nNode, size_t i) const { return Index().SubKey(nNode, i); }
  size_t ValueCount(int nNode) const { return Index().ValueCount(nNode); }
  const RegValue &Value(int nNode, size_t i) const { return Index().Value(nNode, i); }
  // Index of the named value (letter case ignored), or -1.
  int FindValue(int nNode, const std::string &name) const {
    return Index().FindValue(nNode, name);
  }

  // Changes; each answers 0 or a Win32 error code. Paths are relative to the
  // root. CreateKey makes the missing keys on the way.
  long CreateKey(const std::string &path, bool *pbCreated);
  long SetValue(const std::string &path, const RegValue &value);
  long DeleteValue(const std::string &path, const std::string &name);
  long DeleteKey(const std::string &path); // only a key without sub-keys

private:
  // The index that answers: the headers' until the sections' is made.
  const CRegKeyIndex &Index() const {
    if (m_pSections)
      return *m_pSections;
    return *m_pHeads;
  }
  // The index of all sections, made for the first change.
  CRegSectionIndex &Sections();

  // The file as read: its bytes and what keeps them.
  const char *m_pText = "";
  size_t m_nText = 0;
  std::shared_ptr<const void> m_Keeper;
  // One of the two, never both.
  std::unique_ptr<CRegHeadIndex> m_pHeads;
  std::unique_ptr<CRegSectionIndex> m_pSections;
};
