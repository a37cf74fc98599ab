// A won level whose coins have not landed yet. The win is saved under its own key the moment the
// level is won and cleared together with "Level" and "Money" when the last coin lands, so a kill
// in between (the flight back, the eruption, the panel, the coins) is paid at the next start.
#pragma once
#include <climits>

namespace ORVEX::Manager::PendingWin {

inline constexpr const char* Key = "PendingWinLevel";

// The level a start shows: the saved one, or the next when the saved one's win is still to be
// paid (saturating at the top of int).
inline int LevelToShow(int saved, int pendingWin) { return pendingWin == saved && saved < INT_MAX ? saved + 1 : saved; }
// The coins a won level pays: level x 50 + 50, saturating at the top of int.
int AwardFor(int level);
// The level `level` is won; its reward is not paid yet.
void Record(int level);
// The reward has been paid and the level advanced.
void Clear();
// At start-up, before the level and balance are read: a pending win of the saved level is paid
// (balance + award, level + 1) and cleared; one of another level, or out of range, is cleared.
void Settle();

}  // namespace ORVEX::Manager::PendingWin
