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
  // bReadable: 8 bytes can be read at pName, whatever the name's length.
  // (Inline, a name found at its first slot: a parse asks once per element
  // and attribute, and nearly always for a name it has seen.)
  const char *Share(const char *pName, size_t nName, CMarkupArena &arena,
                    bool bReadable = false) {
    if (nName <= 16 && m_pSlots) {
      uint64_t nFirst, nLast;
      Key(pName, nName, bReadable, nFirst, nLast);
      const CSlot &slot = m_pSlots[SlotOf(nFirst, nLast, nName)];
      if (slot.pText && slot.nFirst == nFirst && slot.nLast == nLast &&
          slot.nLength == nName)
        return slot.pText;
    }
    return Find(pName, nName, arena, bReadable);
  }

private:
  // A power of two; kept at most three quarters full so that probes stay
  // short.
  enum : uint32_t { kSlots = 128, kMaxUsed = 96, kMaxName = 64 };
  struct CSlot {
    const char *pText;
    uint64_t nFirst;
    uint64_t nLast;
    size_t nLength;
  };

  // Share past its first slot: the probe, a new name, a long one.
  const char *Find(const char *pName, size_t nName, CMarkupArena &arena, bool bReadable);

  static uint32_t SlotOf(uint64_t nFirst, uint64_t nLast, size_t nName) {
    const uint64_t nMix =
        (nFirst ^ (nLast * 0xC2B2AE3D27D4EB4Full) ^ nName) * 0x9E3779B97F4A7C15ull;
    return (uint32_t)(nMix >> 57) & (kSlots - 1);
  }

  // The two words a name is keyed by (see Words), with one masked load
  // for a short name where 8 bytes can be read.
  static void Key(const char *pName, size_t nName, bool bReadable, uint64_t &nFirst,
                  uint64_t &nLast) {
    if (kLittleEndian && bReadable && nName <= 8) {
      memcpy(&nFirst, pName, 8);
      nFirst &= nName ? ~0ull >> (64 - 8 * nName) : 0;
      nLast = 0;
    } else {
      Words(pName, nName, nFirst, nLast);
    }
  }

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static constexpr bool kLittleEndian = true;
#else
  static constexpr bool kLittleEndian = false;
#endif

  // The first and last 8 bytes of a name (its bytes alone, the rest 0, when
  // shorter): with the length, all of a name of up to 16 bytes, read
  // without a loop and never past the name. A name of up to 8 bytes reads
  // as it does with the one masked load.
  static void Words(const char *p, size_t n, uint64_t &nFirst, uint64_t &nLast) {
    nFirst = 0;
    nLast = 0;
    if (n > 8) {
      memcpy(&nFirst, p, 8);
      memcpy(&nLast, p + n - 8, 8);
    } else {
      memcpy(&nFirst, p, n);
    }
  }

  bool MakeSlots(CMarkupArena &arena);

  // Null until the parse's first name.
  CSlot *m_pSlots;
  uint32_t m_nUsed;
};
