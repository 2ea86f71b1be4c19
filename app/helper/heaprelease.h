#pragma once

// Hands back to the system the memory that a long job freed. The allocator keeps freed blocks for
// reuse, and a merge frees a whole document's worth of small blocks when it ends: without this the
// program stays about as large as the document it last merged.
namespace HeapRelease {
void returnFreedMemory();
}
