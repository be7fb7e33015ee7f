// NameTable.h - the one copy of each element and attribute name of a parse.
//
// A registry file of 50,000 titles holds a handful of distinct names, each
// repeated by the hundred thousand. The parser keeps each in its arena once
// and every node that has it borrows that copy (a borrowed text is never
// written through, so a change to one node's name leaves the rest alone).
// The table itself is taken from the arena at a parse's first name (a
// registrar holds its parsers in a fixed space): it lives as long as the
// arena's contents, and the parser clears it whenever it rewinds the arena.
#pragma once

#include "markup/Arena.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CMarkupNameTable {
public:
  CMarkupNameTable() : m_pSlots(nullptr), m_nUsed(0) {}

  CMarkupNameTable(const CMarkupNameTable &) = delete;
  CMarkupNameTable &operator=(const CMarkupNameTable &) = delete;

  // Forgets every name (their copies go with the arena).
  void Clear() {
    m_pSlots = nullptr;
    m_nUsed = 0;
  }

  // The arena's copy of the nName bytes at pName, followed by a 0 byte:
  // the one kept for those bytes, or a new one. Long names and names past
  // the table's fill get a copy of their own. Null when memory runs out.
  // (Inline: a parse asks once per element and attribute.)
  const char *Share(const char *pName, size_t nName, CMarkupArena &arena) {
    if (nName > kMaxName || (!m_pSlots && !MakeSlots(arena)))
      return arena.CopyText(pName, nName);
    const uint32_t nHash = Hash(pName, nName);
    for (uint32_t i = nHash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      CSlot &slot = m_pSlots[i];
      if (!slot.pText) {
        if (m_nUsed >= kMaxUsed)
          return arena.CopyText(pName, nName);
        char *pCopy = arena.CopyText(pName, nName);
        if (pCopy) {
          slot.pText = pCopy;
          slot.nLength = (uint32_t)nName;
          slot.nHash = nHash;
          ++m_nUsed;
        }
        return pCopy;
      }
      if (slot.nHash == nHash && slot.nLength == nName &&
          memcmp(slot.pText, pName, nName) == 0)
        return slot.pText;
    }
  }

private:
  // A power of two; kept at most three quarters full so that probes stay
  // short.
  enum : uint32_t { kSlots = 128, kMaxUsed = 96, kMaxName = 64 };
  struct CSlot {
    const char *pText;
    uint32_t nLength;
    uint32_t nHash;
  };

  static uint32_t Hash(const char *p, size_t n) {
    uint32_t h = 2166136261u ^ (uint32_t)n;
    for (size_t i = 0; i < n; ++i)
      h = (h ^ (unsigned char)p[i]) * 16777619u;
    return h ^ (h >> 15);
  }

  bool MakeSlots(CMarkupArena &arena) {
    void *pMemory = arena.AllocateArray(kSlots * sizeof(CSlot));
    if (!pMemory)
      return false;
    memset(pMemory, 0, kSlots * sizeof(CSlot));
    m_pSlots = static_cast<CSlot *>(pMemory);
    return true;
  }

  // Null until the parse's first name.
  CSlot *m_pSlots;
  uint32_t m_nUsed;
};
