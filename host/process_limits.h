#pragma once

#include <malloc.h>

// Before any thread starts: the C library gives every thread that allocates a heap arena of
// its own, up to eight per core, and keeps each for the life of the process with whatever it
// last held. The core serves each connection on a thread of its own, so under traffic the
// arenas pile up during the first minutes of a session; four are enough for this process.
inline void limitIdleMemory() { mallopt(M_ARENA_MAX, 4); }
