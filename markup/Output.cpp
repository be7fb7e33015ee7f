// Output.cpp - the growable buffer the writer emits into.
#include "markup/Output.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Start with room for a small document; every later growth doubles.
const size_t kFirstCapacity = 4096;
// Larger requests cannot be met on any target; refuse them before asking
// the allocator.
const size_t kMaxCapacity = SIZE_MAX / 2;
} // namespace

CMarkupOutput::CMarkupOutput()
    : m_pData(nullptr), m_nSize(0), m_nCapacity(0), m_bFailed(0), m_pSink(nullptr),
      m_nChunk(0), m_bSinkFailed(0) {}

CMarkupOutput::CMarkupOutput(CMarkupChunkSink &sink, size_t nChunk)
    : m_pData(nullptr), m_nSize(0), m_nCapacity(0), m_bFailed(0), m_pSink(&sink),
      m_nChunk(nChunk ? nChunk : 1), m_bSinkFailed(0) {}

CMarkupOutput::~CMarkupOutput() { free(m_pData); }

void CMarkupOutput::Clear() {
  free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
  m_nCapacity = 0;
  m_bFailed = 0;
  m_bSinkFailed = 0;
}

int CMarkupOutput::HandOn() {
  if (m_nSize && !m_pSink->Take(m_pData, m_nSize)) {
    m_bFailed = 1;
    m_bSinkFailed = 1;
    return 0;
  }
  m_nSize = 0;
  return 1;
}

int CMarkupOutput::MakeRoom(size_t nNeed) {
  if (m_nSize + nNeed <= m_nCapacity)
    return 1;
  if (!m_pSink)
    return Grow(m_nSize + nNeed);
  if (!HandOn())
    return 0;
  if (nNeed <= m_nCapacity)
    return 1;
  // The chunk is allocated once; only a request larger than it grows it,
  // to just that size.
  return Reallocate(nNeed > m_nChunk ? nNeed : m_nChunk);
}

int CMarkupOutput::Finish() {
  if (m_bFailed)
    return 0;
  return m_pSink ? HandOn() : 1;
}

int CMarkupOutput::Grow(size_t nNeed) {
  if (nNeed > kMaxCapacity) {
    m_bFailed = 1;
    return 0;
  }
  size_t nCapacity = m_nCapacity ? m_nCapacity : kFirstCapacity;
  while (nCapacity < nNeed)
    nCapacity = nCapacity > kMaxCapacity / 2 ? kMaxCapacity : nCapacity * 2;
  return Reallocate(nCapacity);
}

int CMarkupOutput::Reallocate(size_t nCapacity) {
  char *pData = nCapacity > kMaxCapacity
                    ? nullptr
                    : static_cast<char *>(realloc(m_pData, nCapacity));
  if (!pData) {
    m_bFailed = 1;
    return 0;
  }
  m_pData = pData;
  m_nCapacity = nCapacity;
  return 1;
}

void CMarkupOutput::Reserve(size_t nSize) {
  // A bounded output never holds more than its chunk.
  if (m_pSink || m_bFailed || nSize <= m_nCapacity || nSize > kMaxCapacity)
    return;
  char *pData = static_cast<char *>(realloc(m_pData, nSize));
  if (!pData)
    return;
  m_pData = pData;
  m_nCapacity = nSize;
}

int CMarkupOutput::WriteGrowing(const char *pData, size_t nSize) {
  if (m_bFailed)
    return 0;
  if (nSize == 0)
    return 1;
  if (!pData || nSize > kMaxCapacity - m_nSize) {
    m_bFailed = 1;
    return 0;
  }
  if (!MakeRoom(nSize))
    return 0;
  memcpy(m_pData + m_nSize, pData, nSize);
  m_nSize += nSize;
  return 1;
}

int CMarkupOutput::Write(const char *pszText) {
  if (!pszText)
    return Write(nullptr, 0);
  return Write(pszText, strlen(pszText));
}

int CMarkupOutput::PutGrowing(char c) {
  if (m_bFailed)
    return 0;
  if (!MakeRoom(1))
    return 0;
  m_pData[m_nSize++] = c;
  return 1;
}

char *CMarkupOutput::RoomGrowing(size_t nSize) {
  if (m_bFailed)
    return nullptr;
  if (nSize > kMaxCapacity - m_nSize) {
    m_bFailed = 1;
    return nullptr;
  }
  if (!MakeRoom(nSize))
    return nullptr;
  return m_pData + m_nSize;
}
