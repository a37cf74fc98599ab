// How many threads a software OpenGL rasteriser may use.
#pragma once

namespace engine {

// None: the thread that submits a frame rasterises each pass itself when it is handed over.
// Every pass that reads the one before (the glow chain, the composite) waits for it, so worker
// threads seldom run beside the submitting thread, and waking and parking them at every
// hand-over, with caches cold on their cores, costs more CPU time than they take off the wall
// time (a sweep is in docs/performance.md). The play frame then costs the least CPU time at
// every screen size, at less than half a 60 Hz frame of wall time on a phone-sized screen.
inline constexpr unsigned kRasteriserThreads = 0;

// Tells Mesa's software rasteriser that number (LP_NUM_THREADS). Call before the first GL context
// is made; a value already set in LP_NUM_THREADS is kept, and GPU drivers ignore the variable.
void LimitRasteriserThreads();

}  // namespace engine
