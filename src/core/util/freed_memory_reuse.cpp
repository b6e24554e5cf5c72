#include "core/util/freed_memory_reuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace orsel {

void keepFreedMemoryForReuse()
{
    // Where the C library has these settings (glibc). It starts both at 128 KB and raises them as
    // the program frees larger blocks of their own, up to 32 MB and twice that; setting either stops
    // that, so both are set where it would end. Below them, blocks come from the heaps, and a heap
    // keeps its free end until that passes the second.
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace orsel
