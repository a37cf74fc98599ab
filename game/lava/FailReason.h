// Why a run ended, for the fail panel: the lava ran dry, left the ground, or was finished off by
// a spike or a cold pool; a fail with power still left came from outside: the sea's edge zone
// when the head is off the ground, otherwise a stop (a trigger, a developer key). Obstacles note the hit that drove the power to zero; the panel reads the cause
// once when it shows.
#pragma once

enum class FailCause { OutOfPower, OffTheGround, Spikes, ColdPool, Stopped };

namespace fail_reason {

// The panel's line and the hint under it, in the game's words: "out of power" and
// "eat the stones to keep flowing", ...
const char* Text(FailCause cause);
const char* Hint(FailCause cause);

// An obstacle changed the power by `change`, leaving `after`. A hit that leaves none is the cause
// of the end; any other hit clears an earlier one.
void NoteHit(FailCause cause, float change, float after);

// The cause from what the run left: the power, whether the head is over the ground, the last
// fatal hit. Pure, so every rule is testable on its own.
FailCause Decide(float power, bool overGround, bool hadFatalHit, FailCause fatalHit);

// The cause of the run that just failed, from the live lava and level; forgets the fatal hit.
FailCause TakeCurrent();

}  // namespace fail_reason
