// Why a run ended, for the fail panel: the lava ran dry, left the ground, or was finished off by
// a spike or a cold pool; a fail with power still left was a stop from outside (a trigger at the
// sea's edge reads as off the ground, a developer key as stopped). Obstacles note the hit that
// drove the power to zero or the trigger that stopped the run; the panel reads the cause once
// when it shows.
#pragma once
#include <glm/glm.hpp>

enum class FailCause { OutOfPower, OffTheGround, Spikes, ColdPool, Stopped };

namespace fail_reason {

// The panel's line and the hint under it, in the game's words: "out of power" and
// "eat the stones to keep flowing", ...
const char* Text(FailCause cause);
const char* Hint(FailCause cause);

// An obstacle changed the power by `change`, leaving `after`. A hit that leaves none is the cause
// of the end; any other hit clears an earlier one.
void NoteHit(FailCause cause, float change, float after);

// A trigger ends the run for `cause` (the sea's edge: off the ground).
void NoteStop(FailCause cause);
// Whether a world point lies over the current level's "Ground" (its drawn box seen from above);
// a level without one is all ground.
bool OverGround(const glm::vec3& p);

// The cause from what the run left: the power, whether the head is over the ground, the last
// fatal hit. Pure, so every rule is testable on its own.
FailCause Decide(float power, bool overGround, bool hadFatalHit, FailCause fatalHit);

// The cause of the run that just failed, from the live lava and level; forgets the fatal hit.
FailCause TakeCurrent();

}  // namespace fail_reason
