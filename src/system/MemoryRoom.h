#pragma once
// How the C library hands out memory, set for a program that must go on working close to its
// memory limit, and how much address space a new thread takes. It decides no amounts: what to
// keep aside is the caller's business.

#include "Result.h"

#include <cstddef>

namespace memory_room {

// Makes memory that is given back return to the system, and keeps threads from reserving
// address space of their own:
// - blocks of 128 KiB and more are mapped one by one and unmapped when freed. Left to itself
//   the library raises that threshold as large blocks come and go, then keeps freed blocks in
//   its heap, where only what fits between the blocks still held can use them again;
// - all threads share one allocation arena. An arena of a thread's own reserves 64 MiB of
//   address space, which an address-space limit (`ulimit -v`) counts in full.
// Call it before the first thread starts. A setting the library refuses stays as it was: the
// program then works the same, with less room under such a limit.
void settle();

// The address space a new thread's stack takes by default (8 MiB under the usual stack limit).
sys::Result<std::size_t> threadStackBytes();

} // namespace memory_room
