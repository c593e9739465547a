#pragma once
// Memory the process freed, handed back to the system.

namespace sys {

// Returns the free pages the C library's allocator keeps to the system. Costs some
// milliseconds: for after a large structure was freed, not for every small one.
void releaseFreedMemory();

} // namespace sys
