// NameTable.cpp - the one copy of each element and attribute name of a parse.
#include "markup/NameTable.h"

// Finds a name by linear probing, copying it into the arena when first met. The probe ends because
// filling stops at 96 of 128 slots, so an empty one remains.
const char *CMarkupNameTable::Find(const char *pName, size_t nName, CMarkupArena &arena,
                                   bool bReadable) {
  if (nName > kMaxName || (!m_pSlots && !MakeSlots(arena)))
    return arena.CopyText(pName, nName);
  uint64_t nFirst, nLast;
  Key(pName, nName, bReadable, nFirst, nLast);
  for (uint32_t i = SlotOf(nFirst, nLast, nName);; i = (i + 1) & (kSlots - 1)) {
    CSlot &slot = m_pSlots[i];
    if (!slot.pText) {
      if (m_nUsed >= kMaxUsed)
        return arena.CopyText(pName, nName);
      char *pCopy = arena.CopyText(pName, nName);
      // The slot is filled only once the copy exists; after a failed allocation it stays empty and
      // usable.
      if (pCopy) {
        slot.pText = pCopy;
        slot.nFirst = nFirst;
        slot.nLast = nLast;
        slot.nLength = nName;
        ++m_nUsed;
      }
      return pCopy;
    }
    // Up to 16 bytes the two words are the whole name.
    if (slot.nFirst == nFirst && slot.nLast == nLast && slot.nLength == nName &&
        (nName <= 16 || memcmp(slot.pText, pName, nName) == 0))
      return slot.pText;
  }
}

bool CMarkupNameTable::MakeSlots(CMarkupArena &arena) {
  void *pMemory = arena.AllocateArray(kSlots * sizeof(CSlot));
  if (!pMemory)
    return false;
  // A null pText marks a free slot, so the table must start zeroed.
  memset(pMemory, 0, kSlots * sizeof(CSlot));
  m_pSlots = static_cast<CSlot *>(pMemory);
  return true;
}
