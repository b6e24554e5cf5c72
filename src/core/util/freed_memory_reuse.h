#pragma once

namespace orsel {

// Lets the allocator keep what a page of synced rows frees for the next page. By default glibc
// soon hands freed memory back to the system, and the next page takes each page of it back with a
// page fault: on a virtual machine some 20 µs each, a sixth of a merge's CPU.
// Called once at start; it holds for every thread.
void keepFreedMemoryForReuse();

}  // namespace orsel
