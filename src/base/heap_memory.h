#pragma once

namespace kelvra {

// glibc gives each thread that allocates under contention an arena of its
// own (up to eight per core) and keeps what is freed there for reuse. A
// burst of work on pool threads so leaves pages resident that nothing uses
// any more, arena after arena. Elsewhere these calls do nothing.

// Caps the number of arenas and fixes the mmap and trim thresholds at
// glibc's starting values. Left to themselves, both rise after a large block
// is freed (to its size, up to 32 MB, and to twice that): after one freed
// multi-megabyte buffer the next ones come from an arena, and a thread
// arena's free top is then never given back, not even by
// releaseFreedHeapMemory. With fixed thresholds a large block is mapped for
// its lifetime only and a heap's free top goes back to the system on free.
// Call once at start, before other threads.
void configureHeapForLongRun(int arenas);

// Returns the free pages of every arena to the system. Costs a walk over the
// free lists (milliseconds); call after bursts, not in loops.
void releaseFreedHeapMemory();

}  // namespace kelvra
