// How many threads a software OpenGL rasteriser may use.
#pragma once

namespace engine {

// Asks Mesa's software rasteriser to leave one core to the thread that submits the frames: with
// every core rasterising, that thread competes with them and each frame finishes later. Call
// before the first GL context is made; a value already set in LP_NUM_THREADS is kept, and GPU
// drivers ignore the variable.
void LeaveACoreForTheGameThread();

}  // namespace engine
