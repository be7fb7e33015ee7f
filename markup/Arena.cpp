// Arena.cpp - the block store a parse builds its tree in.
#include "markup/Arena.h"

#include "markup/Tree.h"
#include "platform/Platform.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {
// Blocks double from the first size to the largest, so that a small file
// costs little and a large one few blocks; at most one largest block lies
// unused at the end.
const size_t kFirstBlock = 16 * 1024;
const size_t kLargestBlock = 4 * 1024 * 1024;
// The block header, rounded up so that what follows keeps 16-byte
// alignment.
const size_t kHeader = 32;
// A block is mapped ahead in stretches of this size as the bump pointer
// reaches them: a fault per page was a large part of a fresh parse, and a
// stretch at a time keeps the unused tail of the last block unmapped.
const size_t kStretch = 1024 * 1024;
} // namespace

CMarkupArena::CMarkupArena()
    : m_pNext(nullptr), m_pEnd(nullptr), m_pBlocks(nullptr), m_pCurrent(nullptr),
      m_nNextBlock(kFirstBlock) {}

CMarkupArena::~CMarkupArena() { Release(); }

void CMarkupArena::FreeBlocks(CBlock *pFirst) {
  while (pFirst) {
    CBlock *pNext = pFirst->pNext;
    ::operator delete(static_cast<void *>(pFirst), std::align_val_t(16));
    pFirst = pNext;
  }
}

void CMarkupArena::Release() {
  FreeBlocks(m_pBlocks);
  m_pBlocks = m_pCurrent = nullptr;
  m_pNext = m_pEnd = nullptr;
  m_nNextBlock = kFirstBlock;
}

void CMarkupArena::Rewind() {
  if (m_pBlocks)
    Enter(m_pBlocks);
}

void CMarkupArena::TrimUnused() {
  if (!m_pCurrent)
    return;
  FreeBlocks(m_pCurrent->pNext);
  m_pCurrent->pNext = nullptr;
}

void CMarkupArena::Enter(CBlock *pBlock) {
  m_pCurrent = pBlock;
  m_pNext = reinterpret_cast<char *>(pBlock) + kHeader;
  m_pEnd = pBlock->pReady;
}

bool CMarkupArena::Ready(size_t nNeed) {
  return (size_t)(m_pEnd - m_pNext) >= nNeed || Reach(nNeed);
}

bool CMarkupArena::Reach(size_t nNeed) {
  if (!m_pCurrent)
    return false;
  char *const pBlockEnd = reinterpret_cast<char *>(m_pCurrent) + m_pCurrent->nSize;
  if ((size_t)(pBlockEnd - m_pNext) < nNeed)
    return false;
  const size_t nHave = (size_t)(m_pEnd - m_pNext);
  size_t nStep = nNeed > nHave ? nNeed - nHave : 0;
  if (nStep < kStretch)
    nStep = kStretch;
  // A short rest of the block goes with this stretch.
  const size_t nLeft = (size_t)(pBlockEnd - m_pEnd);
  if (nStep > nLeft - nLeft / 4)
    nStep = nLeft;
  System().PrefaultForWrite(m_pEnd, nStep);
  m_pEnd += nStep;
  m_pCurrent->pReady = m_pEnd;
  return true;
}

bool CMarkupArena::Grow(size_t nNeed) {
  if (nNeed > SIZE_MAX / 4 - kHeader - 16)
    return false;
  CBlock *pNext = m_pCurrent ? m_pCurrent->pNext : nullptr;
  if (pNext && pNext->nSize >= nNeed + kHeader + 16) {
    Enter(pNext);
    return Ready(nNeed);
  }
  size_t nSize = m_nNextBlock;
  while (nSize < nNeed + kHeader + 16)
    nSize *= 2;
  void *pMemory = ::operator new(nSize, std::align_val_t(16), std::nothrow);
  if (!pMemory)
    return false;
  CBlock *pBlock = static_cast<CBlock *>(pMemory);
  pBlock->nSize = nSize;
  pBlock->pReady = static_cast<char *>(pMemory) + kHeader;
  // A kept block too small for this need stays after the new one.
  pBlock->pNext = pNext;
  if (m_pCurrent)
    m_pCurrent->pNext = pBlock;
  else
    m_pBlocks = pBlock;
  Enter(pBlock);
  if (m_nNextBlock < kLargestBlock)
    m_nNextBlock *= 2;
  return Ready(nNeed);
}

void *CMarkupArena::AllocateNodeInNewBlock(size_t nSize) {
  // The offset from the block start decides the address's remainder, as
  // every block starts on a multiple of 16.
  for (int nTry = 0; nTry < 2; ++nTry) {
    if (m_pNext) {
      const size_t nMisfit = (reinterpret_cast<size_t>(m_pNext) - kNodeOffset) & 15u;
      const size_t nPad = nMisfit ? 16 - nMisfit : 0;
      if ((size_t)(m_pEnd - m_pNext) >= nPad + nSize || Reach(nPad + nSize)) {
        char *p = m_pNext + nPad;
        m_pNext = p + nSize;
        return p;
      }
    }
    if (!Grow(nSize + 16))
      return nullptr;
  }
  return nullptr;
}

char *CMarkupArena::CopyTextInNewBlock(const char *pText, size_t nLength) {
  if (nLength >= SIZE_MAX - 1)
    return nullptr;
  if (!m_pNext || (size_t)(m_pEnd - m_pNext) < nLength + 1) {
    if (!Reach(nLength + 1) && !Grow(nLength + 1))
      return nullptr;
  }
  char *p = m_pNext;
  memcpy(p, pText, nLength);
  p[nLength] = '\0';
  m_pNext += nLength + 1;
  return p;
}

void *CMarkupArena::AllocateArrayInNewBlock(size_t nBytes) {
  if (nBytes > SIZE_MAX / 4)
    return nullptr;
  if (m_pNext) {
    const size_t nPad = (0u - reinterpret_cast<size_t>(m_pNext)) & 7u;
    if (Reach(nPad + nBytes)) {
      char *p = m_pNext + nPad;
      m_pNext = p + nBytes;
      return p;
    }
  }
  if (!Grow(nBytes + 8))
    return nullptr;
  // A new block starts on a multiple of 16.
  char *p = m_pNext;
  m_pNext = p + nBytes;
  return p;
}

// --- Where nodes come from ----------------------------------------------------
// (Here rather than in Tree.cpp: where the compiler sees both a node's
// allocation and its deletion inlined, it takes the 16-byte heap form for a
// mismatch.)

// Heap nodes are 16-byte aligned, which tells them from arena nodes.
void *CParserObject::operator new(size_t nSize) {
  return ::operator new(nSize, std::align_val_t(16));
}

void *CParserObject::operator new(size_t nSize, const std::nothrow_t &) noexcept {
  // Through the throwing form, so that every heap node pairs with the one
  // operator delete.
  try {
    return ::operator new(nSize, std::align_val_t(16));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

void *CParserObject::operator new(size_t nSize, CMarkupArena &arena) noexcept {
  return arena.AllocateNode(nSize);
}

void CParserObject::operator delete(void *p) noexcept {
  if (p && !CMarkupArena::IsArenaNode(p))
    ::operator delete(p, std::align_val_t(16));
}

void CParserObject::operator delete(void *p, const std::nothrow_t &) noexcept {
  if (p && !CMarkupArena::IsArenaNode(p))
    ::operator delete(p, std::align_val_t(16));
}

void CParserObject::operator delete(void *, CMarkupArena &) noexcept {}

void *MarkupHeapArray(size_t nBytes) {
  return ::operator new(nBytes, std::align_val_t(16), std::nothrow);
}

void MarkupFreeArray(void *p) {
  if (p)
    ::operator delete(p, std::align_val_t(16), std::nothrow);
}
