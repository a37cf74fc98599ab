// The physics system: keeps the colliders that take part, finds which pairs overlap after each
// fixed step and reports each contact that begins and ends, once each, to the components of both
// objects (OnContactBegin, OnContactEnd), so a zone that acts while something is inside it need
// not poll overlaps.
//
// A contact involves at least one trigger (trigger against trigger counts too; two solid
// colliders never report). It begins when the pair starts to overlap, and ends when the pair
// stops overlapping (reported at the step that finds it) or either collider leaves the
// simulation (disabled, object inactive or destroyed: reported at once, while the leaving
// collider is still whole): so a collider that is disabled and enabled again while overlapping
// ends and begins again. Only an object that heard a contact begin hears it end; when the world
// itself ends, nothing is reported. Colliders on the same object never pair with each other.
//
// Events of a step are gathered first, then delivered, the ends before the beginnings, in the
// order the colliders joined (the pair's earlier collider first), the trigger's object before
// the other one. Handlers may disable, destroy or create anything: an object is skipped when its
// collider has left the simulation by the time its turn comes, and a contact that a handler
// ended before its beginning was delivered is not reported at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Geometry.h"

namespace engine {

class Physics : public WorldSystem {
 public:
  static Physics& Instance();

  // Runs contacts in `world`'s fixed steps. A collider joining a world attaches it as well.
  void Attach(World& world);
  void Detach(World& world);

  static glm::vec3 ClosestPoint(const Collider& collider, glm::vec3 worldPoint) {
    return collider.ClosestPoint(worldPoint);
  }
  static bool Overlap(const Collider& a, const Collider& b) { return a.Overlaps(b); }

  // Which layers may touch (all by default; restored when a world ends).
  void SetLayersCollide(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  // State after the last step of the colliders' world.
  bool IsTouching(const Collider& a, const Collider& b) const;
  std::size_t ColliderCount(const World& world) const;
  std::size_t TouchingPairCount(const World& world) const;

  void OnPhysicsStep(World& world) override;

 private:
  friend class Collider;
  struct State;
  Physics();
  ~Physics() override;

  void Add(Collider& c);
  void Remove(Collider& c);
  State* StateOf(const World& world) const;
  State& StateFor(World& world);
  void ResetForNewWorld();

  std::vector<std::unique_ptr<State>> states_;
  std::uint32_t layerMask_[32];
  std::uint32_t nextId_ = 1;
  bool layersChanged_ = false;
};

}  // namespace engine
