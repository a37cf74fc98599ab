// How many threads a software OpenGL rasteriser may use.
#pragma once

namespace engine {

// The rasteriser threads for a machine with `cores` cores; 0 leaves the driver its own choice.
// One core stays with the thread that submits the frames (with every core rasterising, it
// competes with them and each frame finishes later), and there are never more than
// kMaxRasteriserThreads: every hand-over between passes wakes every rasteriser thread, and a
// phone-sized frame keeps only a few of them busy (its glow passes cover a handful of tiles), so
// more threads cost CPU time without finishing the frame sooner.
inline constexpr unsigned kMaxRasteriserThreads = 3;
unsigned RasteriserThreadsFor(unsigned cores);

// Tells Mesa's software rasteriser that number (LP_NUM_THREADS). Call before the first GL context
// is made; a value already set in LP_NUM_THREADS is kept, and GPU drivers ignore the variable.
void LimitRasteriserThreads();

}  // namespace engine
