// Arena.h - the block store a parse builds its tree in.
//
// A parse makes millions of small nodes and texts; taking each from the
// heap made the allocator the larger part of the cost of reading a big
// registry file, and of freeing it again. The parser takes them from large
// blocks instead and frees the blocks all at once when the document goes.
// Nodes taken from here are recognised by their address (see Tree.cpp), so
// deleting one is harmless; its memory returns with the blocks.
#pragma once

#include <cstddef>
#include <cstring>

// Arrays of node lists on the heap (null when memory runs out), and their
// release (null is harmless). Arena arrays are never handed to it.
void *MarkupHeapArray(size_t nBytes);
void MarkupFreeArray(void *p);

// memcpy, with the short names and values of these files copied inline
// (two overlapping fixed-size moves) instead of through a call.
inline void MarkupCopyBytes(char *pTo, const char *pFrom, size_t n) {
  if (n >= 8 && n <= 16) {
    memcpy(pTo, pFrom, 8);
    memcpy(pTo + n - 8, pFrom + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    memcpy(pTo, pFrom, 4);
    memcpy(pTo + n - 4, pFrom + n - 4, 4);
  } else {
    memcpy(pTo, pFrom, n);
  }
}

// A hint that p will be read soon (walks of a large tree wait on memory).
inline void MarkupPrefetch(const void *p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

class CMarkupArena {
public:
  CMarkupArena();
  ~CMarkupArena();

  CMarkupArena(const CMarkupArena &) = delete;
  CMarkupArena &operator=(const CMarkupArena &) = delete;

  // Room for a node, at an address 8 past a multiple of 16; null when
  // memory runs out.
  // (Inline: a parse asks for one per node and per text.)
  void *AllocateNode(size_t nSize) {
    const size_t nPad = (kNodeOffset - reinterpret_cast<size_t>(m_pNext)) & 15u;
    if (m_pNext && (size_t)(m_pEnd - m_pNext) >= nPad + nSize) {
      char *p = m_pNext + nPad;
      m_pNext = p + nSize;
      return p;
    }
    return AllocateNodeInNewBlock(nSize);
  }
  // Room for an array of pointers, 8-byte aligned; null when memory runs
  // out.
  void *AllocateArray(size_t nBytes) {
    const size_t nPad = (0u - reinterpret_cast<size_t>(m_pNext)) & 7u;
    if (m_pNext && (size_t)(m_pEnd - m_pNext) >= nPad + nBytes) {
      char *p = m_pNext + nPad;
      m_pNext = p + nBytes;
      return p;
    }
    return AllocateArrayInNewBlock(nBytes);
  }
  // A copy of nLength bytes followed by a 0 byte; null when memory runs
  // out.
  char *CopyText(const char *pText, size_t nLength) {
    if (m_pNext && nLength < (size_t)(m_pEnd - m_pNext)) {
      char *p = m_pNext;
      MarkupCopyBytes(p, pText, nLength);
      p[nLength] = '\0';
      m_pNext += nLength + 1;
      return p;
    }
    return CopyTextInNewBlock(pText, nLength);
  }
  // Frees every block; nothing taken from the arena may be used after it.
  void Release();
  // Makes every block free for reuse without giving it back, so that the
  // next document is built in memory already in the process (mapping fresh
  // pages cost a large part of a parse); nothing taken from the arena may
  // be used after it.
  void Rewind();
  // Frees the blocks past the one in use (after a parse that needed fewer
  // than the one before).
  void TrimUnused();

  // Marks an address handed out by AllocateNode; heap nodes are aligned to
  // 16 bytes and never carry it.
  static bool IsArenaNode(const void *p) {
    return (reinterpret_cast<size_t>(p) & 15u) == kNodeOffset;
  }
  enum { kNodeOffset = 8 };

private:
  struct CBlock {
    CBlock *pNext;
    size_t nSize;
    // The end of the part handed out so far or mapped ahead for it.
    char *pReady;
  };
  // Moves on to a block with room for at least nNeed bytes past its
  // alignment: the next kept one when it is large enough, else a new one.
  bool Grow(size_t nNeed);
  void Enter(CBlock *pBlock);
  // Moves the end of the usable stretch of the current block on, its
  // pages mapped ahead in one go, until nNeed bytes from the bump pointer
  // fit; false when the block cannot hold them.
  bool Reach(size_t nNeed);
  // Reach, unless the stretch already holds nNeed bytes.
  bool Ready(size_t nNeed);
  void *AllocateNodeInNewBlock(size_t nSize);
  void *AllocateArrayInNewBlock(size_t nBytes);
  char *CopyTextInNewBlock(const char *pText, size_t nLength);
  static void FreeBlocks(CBlock *pFirst);

  char *m_pNext;
  // The end of the current block's stretch in use, not of the block: the
  // fast paths need not know that the block goes on, and only the slow
  // ones map the next stretch.
  char *m_pEnd;
  // Blocks in the order of use; m_pCurrent is the one allocated from.
  CBlock *m_pBlocks;
  CBlock *m_pCurrent;
  size_t m_nNextBlock;
};
