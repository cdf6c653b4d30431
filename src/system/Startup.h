#pragma once
// What the process sets for itself before the program's first window and its first thread. It
// decides no amounts (what to keep aside is the caller's business) and changes nothing else of
// the process.

namespace startup {

// - A write beyond a file-size limit (RLIMIT_FSIZE, `ulimit -f`) fails with EFBIG, so that the
//   save can report it and put the file back, instead of ending the program with SIGXFSZ. The
//   signal is caught by a handler that does nothing rather than ignored, so that programs
//   started from this one begin with the signal's default, as a handler does not outlive exec.
// - Memory that is given back returns to the system: blocks of 128 KiB and more are mapped one
//   by one and unmapped when freed. Left to itself the C library raises that threshold as large
//   blocks come and go, then keeps freed blocks in its heap, where only what fits between the
//   blocks still held can use them again.
// - All threads share one allocation arena: an arena of a thread's own reserves 64 MiB of
//   address space, which an address-space limit (`ulimit -v`) counts in full.
// Call it before the first thread starts. A setting the library refuses stays as it was: the
// program then works the same, with less room under such a limit.
void setUpProcess();

} // namespace startup
