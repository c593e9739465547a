/*
 * Hands the allocator's free memory back to the system on glibc; elsewhere does nothing.
 */
#include "platform/sys/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sys {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace sys
