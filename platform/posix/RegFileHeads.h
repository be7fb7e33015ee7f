// RegFileHeads.h - a Wine registry file's keys read by where its headers
// start, until its first change.
//
// A real system.reg holds thousands of sections and the library asks for a
// handful of keys: a key asked for by name is found by comparing the start
// of the paths below its parent with its name, most of which differ in
// their first bytes, and a header is decoded, or found to be none, only when
// a lookup reaches a byte of it that is not plain.
#pragma once

#include "platform/posix/RegFileKeys.h"

#include <memory>

class CRegHeadIndex : public CRegKeyIndex {
public:
  // The index of the text at p, n bytes; null for a file whose headers hex
  // data may run into (or one too large for its offsets), which takes the
  // full index.
  static std::unique_ptr<CRegHeadIndex> Make(const char *p, size_t n);

  int SectionOfKey(int nNode) const override;
  std::string Serialize(int64_t nUnixSeconds, int64_t nFileTime) const override;

protected:
  int FindChild(int nNode, const char *pName, size_t nName) const override;
  void Expand(int nNode) const override;
  void LoadValues(int nSection, std::vector<RegValue> &values) const override;

private:
  class CSearch; // one lookup by name

  CRegHeadIndex(const char *p, size_t n) : CRegKeyIndex(p, n) {}
  bool IndexHeads();

  enum HeadKind : uint8_t { HEAD_UNKNOWN, HEAD_PLAIN, HEAD_ESCAPED, HEAD_NONE };
  HeadKind KindOfHead(size_t nHead) const;
  // The decoded path of a header, from a byte offset before which it is
  // plain; false for one that is no header.
  bool DecodedHead(size_t nHead, size_t nAt, bool bDecoded, const char *&p, size_t &n,
                   size_t &nDecodedAt) const;
  int RootHead() const;
  size_t HeadBody(size_t nHead) const;
  size_t HeadEnd(size_t nHead) const;
  // The sub-key of a key that Expand found in the path p (n bytes) at nStart.
  int ListChild(int nNode, const char *p, size_t nLen, std::string &fold) const;

  // Where each "[" that may start a header is, and what each turned out to
  // be when looked at.
  std::vector<uint32_t> m_Heads;
  // How many of its path's first 32 bytes each shares with the one before.
  std::vector<uint8_t> m_Shared;
  mutable std::vector<uint8_t> m_HeadKinds;
  mutable std::unordered_map<size_t, std::string> m_HeadPaths; // with escapes
};
