#include "base/heap_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvra {

void configureHeapForLongRun(int arenas) {
#if defined(__GLIBC__)
  if (arenas > 0) mallopt(M_ARENA_MAX, arenas);
  // Set by hand, neither moves any more.
  constexpr int kThreshold = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kThreshold);
  mallopt(M_TRIM_THRESHOLD, kThreshold);
#else
  (void)arenas;
#endif
}

void releaseFreedHeapMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kelvra
