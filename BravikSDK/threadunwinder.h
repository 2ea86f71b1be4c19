#pragma once

// Makes sure, once in the process, that the C library has loaded its
// unwinder before any SANE backend starts a reader thread. Cheap after the
// first call; safe to call from any thread.
void ensureThreadUnwinder();
