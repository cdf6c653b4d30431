/*
 * Pins two of the C library's allocation settings and reads the default stack size of new threads
 * from the process-wide thread attributes.
 */
#include "MemoryRoom.h"

#include <malloc.h>
#include <pthread.h>

void memory_room::settle() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // the library's starting value, now fixed
    mallopt(M_ARENA_MAX, 1);
}

sys::Result<std::size_t> memory_room::threadStackBytes() {
    pthread_attr_t attr;
    if (const int failed = pthread_getattr_default_np(&attr); failed != 0)
        return sys::Error{failed};
    std::size_t size = 0;
    const int got = pthread_attr_getstacksize(&attr, &size);
    // Released before the result is checked, so both paths free it.
    pthread_attr_destroy(&attr);
    if (got != 0)
        return sys::Error{got};
    return size;
}
