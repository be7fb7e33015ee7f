// Heap.cpp - counting wrappers over glibc's allocator.
#include "bench/Heap.h"

#include <cstring>
#include <malloc.h>

extern "C" {
// Wraps the C library's allocation functions: each wrapper forwards to glibc's own __libc_
// function and records the block in shared counters. Gain runs after an allocation and Lose before
// a release, since both read the size from a live block. The counters change only between
// HeapCountingStart and HeapCountingStop.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace {

bool s_bCounting = false;
// Signed: blocks allocated before the start may be freed while counting.
long long s_nLive = 0;
long long s_nPeak = 0;
size_t s_nAllocations = 0;

const size_t kChunkHeader = 8;

// A block with 24 usable bytes counts as 32.
void Gain(void *p) {
  if (!s_bCounting || !p)
    return;
  s_nLive += (long long)(malloc_usable_size(p) + kChunkHeader);
  ++s_nAllocations;
  if (s_nLive > s_nPeak)
    s_nPeak = s_nLive;
}

void Lose(void *p) {
  if (s_bCounting && p)
    s_nLive -= (long long)(malloc_usable_size(p) + kChunkHeader);
}

} // namespace

void HeapCountingStart() {
  s_nLive = s_nPeak = 0;
  s_nAllocations = 0;
  s_bCounting = true;
}

// A net total below zero reads as 0 instead of wrapping to a huge size_t.
size_t HeapLiveBytes() { return s_nLive > 0 ? (size_t)s_nLive : 0; }
size_t HeapPeakBytes() { return (size_t)s_nPeak; }
size_t HeapAllocations() { return s_nAllocations; }
void HeapCountingStop() { s_bCounting = false; }

extern "C" {

void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  Gain(p);
  return p;
}

void *calloc(size_t n, size_t size) {
  void *p = __libc_calloc(n, size);
  Gain(p);
  return p;
}

void *realloc(void *pOld, size_t n) {
  // The old size must be read first, as pOld may be gone after the call.
  Lose(pOld);
  void *p = __libc_realloc(pOld, n);
  // A failed realloc keeps the old block; a moved block is no new one.
  void *pHeld = p ? p : (n ? pOld : nullptr);
  Gain(pHeld);
  // Takes back the allocation Gain has just counted; realloc of a null pointer still counts as a
  // new block.
  if (s_bCounting && pOld && pHeld)
    --s_nAllocations;
  return p;
}

void free(void *p) {
  Lose(p);
  __libc_free(p);
}

void *memalign(size_t nAlign, size_t n) {
  void *p = __libc_memalign(nAlign, n);
  Gain(p);
  return p;
}

void *aligned_alloc(size_t nAlign, size_t n) { return memalign(nAlign, n); }

int posix_memalign(void **pp, size_t nAlign, size_t n) {
  void *p = memalign(nAlign, n);
  if (!p)
    return 12; // ENOMEM
  *pp = p;
  return 0;
}

} // extern "C"
