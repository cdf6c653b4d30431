#pragma once
// What the process sets for itself before the program's first window: a write beyond a
// file-size limit (RLIMIT_FSIZE, `ulimit -f`) must fail with EFBIG, so that the save can
// report it and put the file back, instead of ending the program with SIGXFSZ. It changes
// nothing else of the process.

namespace startup {

// SIGXFSZ is caught by a handler that does nothing: writes beyond the limit then fail with
// EFBIG. It is caught rather than ignored so that programs started from this one begin with
// the signal's default, as a handler does not outlive exec.
void setUpProcess();

} // namespace startup
