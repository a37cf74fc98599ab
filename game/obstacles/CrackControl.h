// A crack in the ground: lays a chain of segments along its forward axis and opens their blend
// shapes one after another over several frames; a main crack may branch side cracks (smaller
// controls from the same pool that never branch) at the segments' corners. Segments and side
// cracks come from the pools and go back with the control.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/framework/Pool.h"

class Crack;

class CrackControl : public engine::Component, public IPool {
 public:
  static inline const std::string crackPath = "Prefab/CrackControl";
  // The resource's openValue and range, captured from the first control the pool hands out, so
  // a side crack's random values can be undone when it goes back.
  static inline float _openValue = 0.0f;
  static inline float _range = 0.0f;

  engine::Ref<Crack> crackPrefab;  // the segment the chain is cloned from
  float openValue = 0.0f;          // openness of each shape when open (0..100)
  float speed = 1.0f;              // one shape opens in about 1 / speed seconds
  float range = 0.0f;              // length in world units, used rounded (half to even)

  std::vector<engine::Ref<Crack>> cracks;                // segments in laying order
  std::vector<engine::Ref<CrackControl>> crackControls;  // side cracks in creation order

  void Open(bool isSlideCrack);
  void Close();
  // Lays the segments in its first step, then opens the shapes (side cracks only for a main crack).
  engine::Routine CrackOpen(bool isSlideCrack);
  // Closes the side cracks and its own segments over about a second, then gives them back.
  engine::Routine CrackClose();
  // With probability one half, branches a side crack off corner `j` of segment `i`.
  void InstantiateSideCrack(int i, int j);

  // A side crack's length is drawn from kSideRangeFrom up to, not including, kSideRangeTo.
  static constexpr int kSideRangeFrom = 2;
  static constexpr int kSideRangeTo = 4;
  // Readies the pools (controls, segments, routine frames) for `touches` main cracks opening at
  // once with the most they can take: a side crack at every shape that opens, each of the longest
  // side length. Draws no random numbers and starts nothing, so a run plays as it would without;
  // called before play, so opening a crack in play clones nothing. In two halves: the pools
  // (clones, in the order touches would take them) and the routines (frames and the world's
  // routine list), which a level's start readies once for all touches.
  static void ReservePoolsForTouches(size_t touches);
  static void ReserveRoutinesForTouches(size_t touches);

  void Wake() override;
  void Recycle() override;

 private:
  // The most one crack can take: segments it lays, side cracks it branches, segments of each.
  struct Most {
    size_t segments = 0, sides = 0, sideSegments = 0;
  };
  static Most MostOf(const CrackControl& control);
};
