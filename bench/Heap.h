// Heap.h - counting the heap bytes a piece of code holds.
//
// The benchmark replaces the C library's malloc family (which operator new,
// our library and every peer allocate through) with counting wrappers
// around glibc's own allocator. Each block counts with its usable size plus
// the 8-byte chunk header, which is what it costs the process's heap.
#pragma once

#include <cstddef>

void HeapCountingStart(); // zeroes the figures and starts counting
size_t HeapLiveBytes();   // bytes held now, counted since the start
size_t HeapPeakBytes();   // the most held at any moment since the start
size_t HeapAllocations(); // blocks allocated since the start
void HeapCountingStop();
