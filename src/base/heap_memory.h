#pragma once

namespace kelvra {

// glibc gives each thread that allocates under contention an arena of its
// own (up to eight per core) and keeps what is freed there for reuse. A
// burst of work on pool threads so leaves pages resident that nothing uses
// any more, arena after arena. Elsewhere both calls do nothing.

// Caps the number of arenas. Call once at start, before other threads.
void limitHeapArenas(int arenas);

// Returns the free pages of every arena to the system. Costs a walk over the
// free lists (milliseconds); call after bursts, not in loops.
void releaseFreedHeapMemory();

}  // namespace kelvra
