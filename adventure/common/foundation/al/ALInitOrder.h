#pragma once
// Priorities of the foundation's static initialisers (lower runs first). The
// error record's come first, then the allocation lock's, then the clock base;
// every other static object is built after these.
#define AL_INIT_PRIORITY_ERROR_RECORD 200
#define AL_INIT_PRIORITY_ALLOCATION_LOCK 210
#define AL_INIT_PRIORITY_ALLOCATION_START 211
#define AL_INIT_PRIORITY_CLOCK 220
#define AL_INIT_PRIORITY_MAIN_THREAD 221
