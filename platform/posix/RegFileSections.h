// RegFileSections.h - a Wine registry file's keys from an index of all its
// sections, which also takes its changes.
//
// Kept small, as a real system.reg has tens of thousands of sections: one
// read in place (the most) keeps only where it is; the length of its path
// and where its lines start are read again from its header when asked for.
// A change turns just its section into lines and drops the keys worked out.
#pragma once

#include "platform/posix/RegFileKeys.h"
#include "platform/posix/RegFileWriter.h"

class CRegSectionIndex : public CRegKeyIndex {
public:
  // The index of the text at p, n bytes.
  CRegSectionIndex(const char *p, size_t n);

  std::string Serialize(int64_t nUnixSeconds, int64_t nFileTime) const override;

  // Changes. The section of a key's own, as lines to change.
  RegChangedSection &Own(size_t nSection);
  // The section of the key at path, made in Wine's order when it has none.
  int SectionOf(const std::string &path);
  void EraseSection(size_t nSection);
  // After a change: the keys are worked out again.
  void ForgetKeys() { ResetKeys(); }

protected:
  void Expand(int nNode) const override;
  void LoadValues(int nSection, std::vector<RegValue> &values) const override;

private:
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
  class CExpansion; // one key's sub-keys worked out

  void IndexSections();
  bool ReadHead(const char *p, size_t nPrevPath, Section &s, size_t &nPath,
                size_t &nBody);
  void DecodeHead(std::string &&path, uint32_t nBodyAt, Section &s);
  bool InContinued(const char *q, const char *&pSync, const char *&pBracket) const;
  int ChangedOf(const Section &s) const {
    return s.other < 0 ? -1 : m_Others[(size_t)s.other].changed;
  }
  size_t BodyOf(const Section &s) const;
  const char *SkipContinued(const char *pSync, const char *p) const;
  void PathOf(const Section &s, const char *&p, size_t &n) const;
  std::string DecodedPath(size_t nSection) const;

  size_t m_nHeaderEnd = 0;
  std::string m_Decoded; // paths of headers with escapes
  std::vector<Other> m_Others;
  std::vector<Section> m_Sections;
  std::vector<RegChangedSection> m_Changed;
};
