#include "base/heap_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvra {

void limitHeapArenas(int arenas) {
#if defined(__GLIBC__)
  if (arenas > 0) mallopt(M_ARENA_MAX, arenas);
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
