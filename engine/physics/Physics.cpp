// The physics system. Per world it keeps a table of the colliders taking part with their cached
// world shapes, a sort-and-sweep broadphase along the axis where the colliders spread most, and
// the sorted list of overlapping pairs of the last step; a step allocates nothing once warm.
//
// Shapes are rebuilt only when something they depend on changed: the local values of every
// transform up the object's chain (compared exactly), the collider's own size fields, or the
// mesh points. A pair of unchanged colliders keeps last step's answer without a narrow test.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

constexpr int kLinks = 4;                  // transform chain levels remembered for change checks
constexpr std::uint8_t kDeepChain = 0xff;  // deeper chains are rebuilt every step

struct Link {
  const Transform* t = nullptr;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

}  // namespace

struct Physics::State {
  struct Entry {
    Collider* collider = nullptr;  // null: a free slot
    SceneObject* object = nullptr;
    std::uint32_t id = 0;  // joining order: pair keys and delivery order
    bool fresh = true;     // no shape built yet
    bool changed = true;   // shape or filters changed in the current step
    bool trigger = false;
    int layer = 0;
    std::uint8_t depth = 0;
    Link links[kLinks];
    // The collider fields the shape was built from.
    glm::vec3 param0{0.0f};
    glm::vec3 param1{0.0f};
    const glm::vec3* points = nullptr;
    std::uint64_t pointsVersion = 0;
    geom::Pose pose;
    geom::Shape shape;
  };
  // One per collider, kept sorted by the lower bound on the sweep axis.
  struct Item {
    geom::Aabb box;
    std::uint32_t slot = 0;
    bool trigger = false;
  };
  struct Pair {
    std::uint64_t key = 0;
    std::uint32_t slotA = 0;  // the collider with the lower id
    std::uint32_t slotB = 0;
  };
  struct Event {
    Ref<Collider> a;
    Ref<Collider> b;
  };

  World* world = nullptr;
  std::vector<Entry> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Item> items;
  std::vector<Pair> touching;  // sorted by key
  std::vector<Pair> scratch;
  std::vector<Event> events;
  std::size_t live = 0;
  int axis = 0;
  bool forceAll = false;  // rebuild every pair's answer (layer rules changed)
};

Physics& Physics::Instance() {
  static Physics physics;
  return physics;
}

Physics::Physics() {
  for (auto& m : layerMask_) m = 0xffffffffu;
  World::AddResetHook([] { Instance().ResetForNewWorld(); });
}

Physics::~Physics() = default;

void Physics::ResetForNewWorld() {
  // A world that ended has removed its colliders in their destroy hooks; drop its empty table.
  states_.erase(std::remove_if(states_.begin(), states_.end(),
                               [](const std::unique_ptr<State>& s) { return s->live == 0; }),
                states_.end());
  for (auto& m : layerMask_) m = 0xffffffffu;
}

void Physics::Attach(World& world) {
  world.AddSystem(this);
  StateFor(world);
}

void Physics::Detach(World& world) { world.RemoveSystem(this); }

void Physics::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    layerMask_[a] |= 1u << b;
    layerMask_[b] |= 1u << a;
  } else {
    layerMask_[a] &= ~(1u << b);
    layerMask_[b] &= ~(1u << a);
  }
  for (auto& s : states_) s->forceAll = true;
}

bool Physics::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (layerMask_[a] >> b) & 1u;
}

Physics::State* Physics::StateOf(const World& world) const {
  for (const auto& s : states_)
    if (s->world == &world) return s.get();
  return nullptr;
}

Physics::State& Physics::StateFor(World& world) {
  if (State* s = StateOf(world)) return *s;
  states_.push_back(std::make_unique<State>());
  states_.back()->world = &world;
  return *states_.back();
}

// ---- joining and leaving ---------------------------------------------------------------------

void Physics::Add(Collider& c) {
  if (c.slot_ != Collider::kNoSlot) return;
  World& world = c.GetWorld();
  world.AddSystem(this);
  State& s = StateFor(world);
  std::uint32_t slot;
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  State::Entry& e = s.slots[slot];
  e = State::Entry{};
  e.collider = &c;
  e.object = &c.GameObject();
  e.id = nextId_++;
  c.slot_ = slot;
  State::Item item;
  item.slot = slot;
  s.items.push_back(item);  // placed by the next step's sort
  ++s.live;
}

void Physics::Remove(Collider& c) {
  if (c.slot_ == Collider::kNoSlot) return;
  const std::uint32_t slot = c.slot_;
  c.slot_ = Collider::kNoSlot;
  State* s = StateOf(c.GetWorld());
  if (!s || slot >= s->slots.size() || s->slots[slot].collider != &c) return;
  // Its contacts end here, so joining again while still overlapping begins them again.
  s->touching.erase(std::remove_if(s->touching.begin(), s->touching.end(),
                                   [slot](const State::Pair& p) { return p.slotA == slot || p.slotB == slot; }),
                    s->touching.end());
  s->items.erase(std::remove_if(s->items.begin(), s->items.end(), [slot](const State::Item& i) { return i.slot == slot; }),
                 s->items.end());
  s->slots[slot] = State::Entry{};
  s->freeSlots.push_back(slot);
  --s->live;
}

// ---- the step --------------------------------------------------------------------------------

void Physics::Refresh(State& s, std::uint32_t slot) {
  State::Entry& e = s.slots[slot];
  const Collider& c = *e.collider;
  const Transform& tr = c.GetTransform();

  bool moved = e.fresh;
  if (!moved) {
    const Transform* t = &tr;
    int i = 0;
    for (; t && i < kLinks; ++i, t = t->Parent()) {
      const Link& l = e.links[i];
      if (l.t != t || l.position != t->LocalPosition() || l.rotation != t->LocalRotation() || l.scale != t->LocalScale()) {
        moved = true;
        break;
      }
    }
    if (!moved && (t != nullptr || i != e.depth)) moved = true;
  }
  if (moved) {
    int i = 0;
    const Transform* t = &tr;
    for (; t && i < kLinks; ++i, t = t->Parent())
      e.links[i] = Link{t, t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
    e.depth = t ? kDeepChain : static_cast<std::uint8_t>(i);
    e.pose = c.WorldPose();
  }

  bool reshaped = moved;
  switch (c.Kind()) {
    case geom::ShapeKind::Sphere: {
      const auto& sc = static_cast<const SphereCollider&>(c);
      const glm::vec3 p1(sc.radius, 0.0f, 0.0f);
      if (sc.center != e.param0 || p1 != e.param1) {
        e.param0 = sc.center;
        e.param1 = p1;
        reshaped = true;
      }
      break;
    }
    case geom::ShapeKind::Box: {
      const auto& bc = static_cast<const BoxCollider&>(c);
      if (bc.center != e.param0 || bc.size != e.param1) {
        e.param0 = bc.center;
        e.param1 = bc.size;
        reshaped = true;
      }
      break;
    }
    case geom::ShapeKind::Hull: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      const std::vector<glm::vec3>& pts = mc.LocalPoints();
      if (pts.data() != e.points || mc.PointsVersion() != e.pointsVersion) {
        e.points = pts.data();
        e.pointsVersion = mc.PointsVersion();
        reshaped = true;
      }
      break;
    }
  }
  if (reshaped) e.shape = c.ShapeAt(e.pose);

  const bool trigger = c.isTrigger;
  const int layer = e.object->Layer();
  e.changed = reshaped || e.fresh || trigger != e.trigger || layer != e.layer || s.forceAll;
  e.trigger = trigger;
  e.layer = layer;
  e.fresh = false;
}

void Physics::OnPhysicsStep(World& world) {
  State* sp = StateOf(world);
  if (!sp || sp->live == 0) return;
  State& s = *sp;

  // Shapes, bounds and the spread of the colliders on each axis.
  double sum[3] = {0, 0, 0}, sum2[3] = {0, 0, 0};
  for (State::Item& item : s.items) {
    Refresh(s, item.slot);
    const State::Entry& e = s.slots[item.slot];
    if (e.changed) item.box = e.shape.Empty() ? geom::Aabb{} : geom::Bounds(e.shape);
    item.trigger = e.trigger && !e.shape.Empty();
    const glm::vec3 c = item.box.Center();
    for (int k = 0; k < 3; ++k) {
      sum[k] += c[k];
      sum2[k] += double(c[k]) * c[k];
    }
  }
  s.forceAll = false;

  // Sweep along the axis of widest spread, switching only for a clear gain.
  const double n = static_cast<double>(s.items.size());
  double var[3];
  for (int k = 0; k < 3; ++k) var[k] = sum2[k] / n - (sum[k] / n) * (sum[k] / n);
  int best = s.axis;
  for (int k = 0; k < 3; ++k)
    if (var[k] > var[best] * 1.5 + 1e-9) best = k;
  const int ax = best;
  auto lo = [ax](const State::Item& i) { return i.box.min[ax]; };
  if (ax != s.axis) {
    s.axis = ax;
    std::sort(s.items.begin(), s.items.end(), [&](const State::Item& a, const State::Item& b) { return lo(a) < lo(b); });
  } else {
    // Insertion sort: the order barely changes from one step to the next.
    for (std::size_t i = 1; i < s.items.size(); ++i) {
      if (lo(s.items[i - 1]) <= lo(s.items[i])) continue;
      State::Item tmp = s.items[i];
      std::size_t j = i;
      while (j > 0 && lo(s.items[j - 1]) > lo(tmp)) {
        s.items[j] = s.items[j - 1];
        --j;
      }
      s.items[j] = tmp;
    }
  }

  // Pairs whose bounds overlap, then the narrow test (or last step's answer for unchanged pairs).
  s.scratch.clear();
  const std::size_t count = s.items.size();
  for (std::size_t i = 0; i < count; ++i) {
    const State::Item& a = s.items[i];
    const State::Entry& ea = s.slots[a.slot];
    if (ea.shape.Empty()) continue;
    const float hi = a.box.max[ax];
    for (std::size_t j = i + 1; j < count && s.items[j].box.min[ax] <= hi; ++j) {
      const State::Item& b = s.items[j];
      if (!(a.trigger || b.trigger) || !a.box.Overlaps(b.box)) continue;
      const State::Entry& eb = s.slots[b.slot];
      if (eb.shape.Empty() || ea.object == eb.object || !LayersCollide(ea.layer, eb.layer)) continue;
      const std::uint64_t key = PairKey(ea.id, eb.id);
      bool hit;
      if (!ea.changed && !eb.changed) {
        auto it = std::lower_bound(s.touching.begin(), s.touching.end(), key,
                                   [](const State::Pair& p, std::uint64_t k) { return p.key < k; });
        hit = it != s.touching.end() && it->key == key;
      } else {
        hit = geom::Overlap(ea.shape, eb.shape);
      }
      if (!hit) continue;
      State::Pair p;
      p.key = key;
      p.slotA = ea.id < eb.id ? a.slot : b.slot;
      p.slotB = ea.id < eb.id ? b.slot : a.slot;
      s.scratch.push_back(p);
    }
  }
  std::sort(s.scratch.begin(), s.scratch.end(), [](const State::Pair& x, const State::Pair& y) { return x.key < y.key; });

  // Pairs new since the last step begin now.
  s.events.clear();
  std::size_t k = 0;
  for (const State::Pair& p : s.scratch) {
    while (k < s.touching.size() && s.touching[k].key < p.key) ++k;
    if (k < s.touching.size() && s.touching[k].key == p.key) continue;
    s.events.push_back(State::Event{s.slots[p.slotA].collider, s.slots[p.slotB].collider});
  }
  std::swap(s.touching, s.scratch);

  // Deliver. Handlers may change anything, so every collider is looked up again before use and
  // the event list is only read by index (nothing here adds to it).
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    Ref<Collider> first = s.events[i].a;
    Ref<Collider> second = s.events[i].b;
    {
      Collider* a = first.Get();
      Collider* b = second.Get();
      if (!a || !b) continue;
      if (!a->isTrigger && b->isTrigger) std::swap(first, second);
    }
    if (Collider* a = first.Get(); a && a->InSimulation())
      if (Collider* b = second.Get()) World::DispatchContact(a->GameObject(), *b);
    if (Collider* b = second.Get(); b && b->InSimulation())
      if (Collider* a = first.Get()) World::DispatchContact(b->GameObject(), *a);
  }
}

// ---- queries ---------------------------------------------------------------------------------

bool Physics::IsTouching(const Collider& a, const Collider& b) const {
  if (!a.InSimulation() || !b.InSimulation()) return false;
  const State* s = StateOf(a.GetWorld());
  if (!s || StateOf(b.GetWorld()) != s) return false;
  const std::uint64_t key = PairKey(s->slots[a.slot_].id, s->slots[b.slot_].id);
  auto it = std::lower_bound(s->touching.begin(), s->touching.end(), key,
                             [](const State::Pair& p, std::uint64_t k) { return p.key < k; });
  return it != s->touching.end() && it->key == key;
}

std::size_t Physics::ColliderCount(const World& world) const {
  const State* s = StateOf(world);
  return s ? s->live : 0;
}

std::size_t Physics::TouchingPairCount(const World& world) const {
  const State* s = StateOf(world);
  return s ? s->touching.size() : 0;
}

}  // namespace engine
