// Output.h - the buffered sink the writer emits into.
//
// The writer never issues one system call per piece: everything goes into
// this buffer. Unbounded, it grows geometrically to hold the whole
// document, so writing is linear in its size. Bounded, it hands every full
// chunk on to a sink (Save's temporary file) and is used again, so that a
// large document is never whole in memory.
#pragma once

#include <cstddef>
#include <cstring>

// Takes the full chunks of a bounded output; 0 when it could not.
class CMarkupChunkSink {
public:
  virtual ~CMarkupChunkSink() {}
  virtual int Take(const char *pData, size_t nSize) = 0;
};

class CMarkupOutput {
public:
  CMarkupOutput();
  // Bounded: chunks of about nChunk bytes go to sink (a single request
  // larger than that still gets its room). Finish hands on the rest.
  CMarkupOutput(CMarkupChunkSink &sink, size_t nChunk);
  ~CMarkupOutput();

  CMarkupOutput(const CMarkupOutput &) = delete;
  CMarkupOutput &operator=(const CMarkupOutput &) = delete;

  // 1 on success; 0 once memory ran out (every later write fails too).
  // The writer makes several calls per line: a small piece that fits goes
  // straight in.
  int Write(const char *pData, size_t nSize) {
    if (!m_bFailed && pData && nSize && nSize <= 256 && nSize <= m_nCapacity - m_nSize) {
      memcpy(m_pData + m_nSize, pData, nSize);
      m_nSize += nSize;
      return 1;
    }
    return WriteGrowing(pData, nSize);
  }
  int Write(const char *pszText);
  int Put(char c) {
    if (!m_bFailed && m_nSize < m_nCapacity) {
      m_pData[m_nSize++] = c;
      return 1;
    }
    return PutGrowing(c);
  }

  // Room for at least nSize more bytes at the end, not yet counted as
  // written (null once memory ran out); Commit then counts the bytes put
  // there. For a writer that measures a line first and fills it at once.
  char *Room(size_t nSize) {
    if (!m_bFailed && nSize <= m_nCapacity - m_nSize)
      return m_pData + m_nSize;
    return RoomGrowing(nSize);
  }
  void Commit(size_t nUsed) { m_nSize += nUsed; }

  // Makes room for nSize bytes in all, so that writing that many does not
  // grow the buffer step by step; a refusal changes nothing (the writes
  // then grow it as usual).
  void Reserve(size_t nSize);
  // Hands what is still held to the sink of a bounded output; 1 when every
  // chunk reached it and nothing failed.
  int Finish();
  // The sink refused a chunk (as against memory running out).
  int SinkFailed() const { return m_bSinkFailed; }

  // Bounded, only what has not been handed on yet.
  const char *Data() const { return m_pData; }
  size_t Size() const { return m_nSize; }
  int Failed() const { return m_bFailed; }
  void Clear();
  // Empties the buffer and keeps its room, for a writer of one document
  // after another.
  void Rewind() {
    m_nSize = 0;
    m_bFailed = 0;
    m_bSinkFailed = 0;
  }

private:
  int Grow(size_t nNeed);
  // The buffer at exactly nCapacity bytes; 0, and the output failed, when
  // memory runs out.
  int Reallocate(size_t nCapacity);
  // Room for nNeed more bytes: bounded, by handing the held bytes on
  // first; else by growing.
  int MakeRoom(size_t nNeed);
  int HandOn();
  int WriteGrowing(const char *pData, size_t nSize);
  int PutGrowing(char c);
  char *RoomGrowing(size_t nSize);

  char *m_pData;
  size_t m_nSize;
  size_t m_nCapacity;
  int m_bFailed;
  CMarkupChunkSink *m_pSink;
  size_t m_nChunk;
  int m_bSinkFailed;
};
