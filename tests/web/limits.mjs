// Bounds the browser checks share. Waits are bounded by frames, so a busy machine only slows them.
// Frames the bot may take for level 1 (it wins in about 650-1350 at 25-60 frames a second).
export const LEVEL_FRAMES = 6000;
