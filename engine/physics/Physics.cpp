// The physics system. Per world it keeps a table of the colliders taking part with their cached
// world shapes, a sort-and-sweep broadphase along the axis where the colliders spread most, and
// the sorted list of overlapping pairs of the last step; a step allocates nothing once warm.
//
// Shapes are rebuilt only when something they depend on changed: the local values of the
// object's transform or of any transform above it (compared exactly), the collider's own fields,
// or the mesh points. Transforms above colliders are shared nodes checked once a step, so a level
// root with 500 obstacles under it costs one check, not 500. A pair of unchanged colliders keeps
// last step's answer without a narrow test.
//
// The change check reads every collider every step, so it is what a step costs when little
// moves: it compares bits without branching, and everything else happens only for changed ones.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

constexpr int kMaxAncestors = 3;  // transforms above a collider that are watched as nodes
constexpr std::uint16_t kNoNode = 0;  // node 0 never changes: it stands for "nothing above"

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

// Local values of a transform as last seen; compared bit for bit.
struct Snapshot {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  const Transform* parent = nullptr;

  static Snapshot Of(const Transform& t) { return Snapshot{t.LocalPosition(), t.LocalRotation(), t.LocalScale(), t.Parent()}; }
  // True (and updated) when `t` differs from the snapshot.
  bool Update(const Transform& t);
};

// Bitwise comparisons without branches: the change check runs for every collider every step.
inline std::uint64_t Bits64(const void* p, std::size_t offset) {
  std::uint64_t v;
  std::memcpy(&v, static_cast<const char*>(p) + offset, sizeof v);
  return v;
}
inline std::uint32_t Bits32(const void* p, std::size_t offset) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const char*>(p) + offset, sizeof v);
  return v;
}
inline bool Differs(const glm::vec3& a, const glm::vec3& b) {
  return ((Bits64(&a, 0) ^ Bits64(&b, 0)) | (Bits32(&a, 8) ^ Bits32(&b, 8))) != 0;
}
inline bool Differs(const glm::quat& a, const glm::quat& b) {
  return ((Bits64(&a, 0) ^ Bits64(&b, 0)) | (Bits64(&a, 8) ^ Bits64(&b, 8))) != 0;
}

inline float OnAxis(const glm::vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

inline bool Snapshot::Update(const Transform& t) {
  const bool differs = Differs(t.LocalPosition(), position) | Differs(t.LocalRotation(), rotation) |
                       Differs(t.LocalScale(), scale) | (t.Parent() != parent);
  if (differs) *this = Of(t);
  return differs;
}

}  // namespace

struct Physics::State {
  // What every step reads to see whether a collider changed.
  struct alignas(64) Watch {
    const Transform* transform = nullptr;
    const Collider* collider = nullptr;  // null: a free slot
    const SceneObject* object = nullptr;
    Snapshot own;
    union {
      struct {
        glm::vec3 param0;  // sphere: centre, box: centre
        glm::vec3 param1;  // sphere: radius in x, box: size
      } solid;
      struct {
        const glm::vec3* points;
        std::uint64_t version;
      } hull;
    };
    std::uint32_t id = 0;  // joining order: pair keys and delivery order
    int layer = 0;
    std::uint16_t ancestors[kMaxAncestors] = {kNoNode, kNoNode, kNoNode};
    std::uint8_t ancestorCount = 0;
    bool deep = false;     // more levels above than are watched: rebuilt every step
    bool fresh = true;     // no shape built yet
    bool trigger = false;

    Watch() : solid{glm::vec3(0.0f), glm::vec3(0.0f)} {}
  };
  static_assert(sizeof(Watch) == 128, "a collider's change record is two cache lines");
  // The rest of a collider's record: read when its shape is rebuilt or one of its pairs tested.
  struct Body {
    Collider* collider = nullptr;
    geom::Pose pose;
    geom::Shape shape;
  };
  // A transform above one or more colliders, checked once at the start of every step.
  struct Node {
    Ref<SceneObject> owner;  // the transform is read only while its object lives
    const Transform* transform = nullptr;
    Snapshot snap;
    std::uint32_t refs = 0;  // 0: a free node
  };
  // One per collider, kept sorted by the lower bound on the sweep axis.
  struct Item {
    float lo = 0.0f, hi = 0.0f;  // the box on the sweep axis
    geom::Aabb box;
    std::uint32_t slot = 0;
    bool trigger = false;
    bool empty = true;     // a hull without points: takes part in nothing
  };
  // Which side of a pair has heard the contact begin: only those hear it end.
  static constexpr std::uint8_t kToldA = 1, kToldB = 2;
  struct Pair {
    std::uint64_t key = 0;
    std::uint32_t slotA = 0;  // the collider with the lower id
    std::uint32_t slotB = 0;
    std::uint8_t told = 0;
  };
  struct Event {
    Ref<Collider> a;
    Ref<Collider> b;
    std::uint64_t key = 0;
    std::uint8_t told = 0;  // for an end: the sides to tell
  };

  World* world = nullptr;
  std::vector<Watch> watch;  // by slot
  std::vector<std::uint8_t> changed;  // by slot: shape, trigger flag or layer changed this step
  std::vector<std::uint32_t> itemOf;  // by slot: its place in `items`
  std::vector<std::uint32_t> changedSlots;  // this step's changed colliders
  std::vector<Body> bodies;  // by slot
  std::vector<std::uint32_t> freeSlots;
  std::vector<Node> nodes{Node{}};  // node 0: nothing above
  std::vector<std::uint8_t> nodeChanged{0};  // by node, for the current step
  std::vector<std::uint16_t> freeNodes;
  std::vector<Item> items;
  std::vector<Pair> touching;  // sorted by key
  std::vector<Pair> scratch;
  std::vector<Pair> tested;   // pairs found by this step's narrow tests
  std::vector<Event> events;  // contacts begun this step
  std::vector<Event> ended;   // contacts of this step's pairs that stopped overlapping
  std::vector<Event> leaving;  // lent to Remove: the contacts of a collider that leaves

  // The lists a step or a removal fills get room for as many entries as there are slots, as
  // slots are made (colliders join as a level loads), so the first contacts in play and the
  // first colliders switched off allocate nothing. Grown by doubling: joining stays linear.
  void KeepRoomForSlots() {
    const std::size_t n = watch.size();
    auto room = [n](auto& list) {
      if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
    };
    room(freeSlots);
    room(changedSlots);
    room(touching);
    room(scratch);
    room(tested);
    room(events);
    room(ended);
    room(leaving);
  }

  // Tells the told sides of `e` that their contact ended.
  static void DeliverEnd(const Event& e);

  Pair* Touching(std::uint64_t key) {
    auto it = std::lower_bound(touching.begin(), touching.end(), key,
                               [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != touching.end() && it->key == key ? &*it : nullptr;
  }
  std::size_t live = 0;
  int axis = 0;      // the axis the items are sorted on
  float maxExtent = 0.0f;  // no item is longer than this on the sweep axis
  bool joined = false;     // a collider joined since the spread was measured
  int sinceSpread = 0;  // steps since the spread was last measured
  bool forceAll = false;  // rebuild every pair's answer (layer rules changed)

  // Marks the nodes whose transform changed since the last step (a node whose object died
  // counts as changed: its colliders have been moved elsewhere and rebuild their chain).
  void CheckNodes() {
    for (std::size_t i = 1; i < nodes.size(); ++i) {
      Node& n = nodes[i];
      if (!n.refs) continue;
      nodeChanged[i] = !n.owner.Get() || n.snap.Update(*n.transform);
    }
  }

  std::uint16_t AcquireNode(const Transform& t) {
    for (std::size_t i = 1; i < nodes.size(); ++i)
      if (nodes[i].refs && nodes[i].transform == &t && nodes[i].owner.Get()) {
        ++nodes[i].refs;
        return static_cast<std::uint16_t>(i);
      }
    std::uint16_t index;
    if (!freeNodes.empty()) {
      index = freeNodes.back();
      freeNodes.pop_back();
    } else {
      if (nodes.size() > 0xfffe) return kNoNode;  // table full: the caller rebuilds every step
      index = static_cast<std::uint16_t>(nodes.size());
      nodes.emplace_back();
      nodeChanged.push_back(0);
    }
    Node& n = nodes[index];
    n.owner = &t.Object();
    n.transform = &t;
    n.snap = Snapshot::Of(t);
    n.refs = 1;
    nodeChanged[index] = 0;
    return index;
  }

  void ReleaseNode(std::uint16_t index) {
    if (index == kNoNode || --nodes[index].refs > 0) return;
    nodes[index] = Node{};
    nodeChanged[index] = 0;
    freeNodes.push_back(index);
  }

  // Points the collider at the nodes of the transforms now above it.
  void RebuildChain(Watch& w) {
    std::uint16_t fresh[kMaxAncestors] = {kNoNode, kNoNode, kNoNode};
    int count = 0;
    bool full = false;
    const Transform* p = w.transform->Parent();
    for (; p && count < kMaxAncestors; ++count, p = p->Parent()) {
      // Same node as before (the usual case: a parent moved): no search.
      const std::uint16_t old = count < w.ancestorCount ? w.ancestors[count] : kNoNode;
      if (old != kNoNode && nodes[old].transform == p && nodes[old].owner.Get()) {
        ++nodes[old].refs;
        fresh[count] = old;
      } else {
        fresh[count] = AcquireNode(*p);
      }
      full = full || fresh[count] == kNoNode;
    }
    for (int i = 0; i < w.ancestorCount; ++i) ReleaseNode(w.ancestors[i]);
    std::copy(fresh, fresh + kMaxAncestors, w.ancestors);
    w.ancestorCount = static_cast<std::uint8_t>(count);
    w.deep = p != nullptr || full;
    w.own = Snapshot::Of(*w.transform);
  }

  // Sees whether anything the collider's shape depends on changed since the last step; sets
  // `changed` and rebuilds the shape when so. The common answer is "no", so this stays small.
  __attribute__((always_inline)) void Check(std::uint32_t slot) {
    Watch& w = watch[slot];
    const Collider& c = *w.collider;
    bool moved = w.own.Update(*w.transform) | w.fresh | w.deep;
    // Every node is checked every step, so no snapshot falls behind the transform it watches.
    moved = moved | nodeChanged[w.ancestors[0]] | nodeChanged[w.ancestors[1]] | nodeChanged[w.ancestors[2]];
    bool reshaped = moved;
    switch (c.Kind()) {
      case geom::ShapeKind::Sphere: {
        const auto& sc = static_cast<const SphereCollider&>(c);
        if (Differs(sc.center, w.solid.param0) | (Bits32(&sc.radius, 0) != Bits32(&w.solid.param1.x, 0))) {
          w.solid.param0 = sc.center;
          w.solid.param1.x = sc.radius;
          reshaped = true;
        }
        break;
      }
      case geom::ShapeKind::Box: {
        const auto& bc = static_cast<const BoxCollider&>(c);
        if (Differs(bc.center, w.solid.param0) | Differs(bc.size, w.solid.param1)) {
          w.solid.param0 = bc.center;
          w.solid.param1 = bc.size;
          reshaped = true;
        }
        break;
      }
      case geom::ShapeKind::Hull: {
        const auto& mc = static_cast<const MeshCollider&>(c);
        const std::vector<glm::vec3>& pts = mc.LocalPoints();
        if ((pts.data() != w.hull.points) | (mc.PointsVersion() != w.hull.version)) {
          w.hull.points = pts.data();
          w.hull.version = mc.PointsVersion();
          reshaped = true;
        }
        break;
      }
    }
    const bool trigger = c.isTrigger;
    const int layer = w.object->Layer();
    const bool any = reshaped | (trigger != w.trigger) | (layer != w.layer);
    changed[slot] = any;
    w.trigger = trigger;
    w.layer = layer;
    if (any) Changed(slot, reshaped, moved);
  }

  // The rare path of Check: new shape, bounds and sweep item.
  __attribute__((noinline)) void Changed(std::uint32_t slot, bool reshaped, bool moved) {
    Watch& w = watch[slot];
    joined = joined || w.fresh;
    w.fresh = false;
    if (reshaped) Rebuild(slot, moved);
    changedSlots.push_back(slot);
    Item& item = items[itemOf[slot]];
    const geom::Shape& shape = bodies[slot].shape;
    item.empty = shape.Empty();
    item.box = item.empty ? geom::Aabb{} : geom::Bounds(shape);
    item.lo = OnAxis(item.box.min, axis);
    item.hi = OnAxis(item.box.max, axis);
    item.trigger = w.trigger;
    maxExtent = std::max(maxExtent, item.hi - item.lo);
  }

  // Puts item i where it belongs, keeping the slot-to-place table right.
  void PlaceItem(std::size_t i) {
    const Item tmp = items[i];
    std::size_t j = i;
    while (j > 0 && items[j - 1].lo > tmp.lo) {
      items[j] = items[j - 1];
      itemOf[items[j].slot] = static_cast<std::uint32_t>(j);
      --j;
    }
    items[j] = tmp;
    itemOf[tmp.slot] = static_cast<std::uint32_t>(j);
  }

  void Rebuild(std::uint32_t slot, bool moved) {
    Watch& w = watch[slot];
    Body& body = bodies[slot];
    if (moved) {
      RebuildChain(w);
      body.pose = w.collider->WorldPose();
    }
    body.shape = w.collider->ShapeAt(body.pose);
  }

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
    slot = static_cast<std::uint32_t>(s.watch.size());
    s.watch.emplace_back();
    s.bodies.emplace_back();
    s.changed.push_back(1);
    s.itemOf.push_back(0);
    s.KeepRoomForSlots();
  }
  State::Watch& w = s.watch[slot];
  w = State::Watch{};
  s.changed[slot] = 1;
  w.transform = &c.GetTransform();
  w.collider = &c;
  w.object = &c.GameObject();
  w.id = nextId_++;
  State::Body& b = s.bodies[slot];
  b = State::Body{};
  b.collider = &c;
  c.slot_ = slot;
  State::Item item;
  item.slot = slot;
  s.items.push_back(item);  // placed by the next step's sort
  s.itemOf[slot] = static_cast<std::uint32_t>(s.items.size() - 1);
  ++s.live;
}

void Physics::Remove(Collider& c) {
  if (c.slot_ == Collider::kNoSlot) return;
  const std::uint32_t slot = c.slot_;
  c.slot_ = Collider::kNoSlot;
  const World& world = c.GetWorld();
  State* s = StateOf(world);
  if (!s || slot >= s->watch.size() || s->watch[slot].collider != &c) return;
  // Its contacts end here, so joining again while still overlapping begins them again. The
  // sides that heard a contact begin hear it end at once, while this collider is still whole
  // (not when the world itself is ending: then nothing is told).
  // The list is borrowed from the state (a handler that removes another collider borrows an
  // empty one), so a stone that switches its collider off allocates nothing once warm.
  std::vector<State::Event> ends = std::move(s->leaving);
  ends.clear();
  for (const State::Pair& p : s->touching)
    if ((p.slotA == slot || p.slotB == slot) && p.told && !c.Destroyed())
      ends.push_back(State::Event{s->bodies[p.slotA].collider, s->bodies[p.slotB].collider, p.key, p.told});
  s->touching.erase(std::remove_if(s->touching.begin(), s->touching.end(),
                                   [slot](const State::Pair& p) { return p.slotA == slot || p.slotB == slot; }),
                    s->touching.end());
  s->items.erase(s->items.begin() + s->itemOf[slot]);
  for (std::size_t i = s->itemOf[slot]; i < s->items.size(); ++i) s->itemOf[s->items[i].slot] = static_cast<std::uint32_t>(i);
  State::Watch& w = s->watch[slot];
  for (int i = 0; i < w.ancestorCount; ++i) s->ReleaseNode(w.ancestors[i]);
  w = State::Watch{};
  s->bodies[slot] = State::Body{};
  s->freeSlots.push_back(slot);
  --s->live;
  for (std::size_t i = 0; i < ends.size(); ++i) State::DeliverEnd(ends[i]);
  ends.clear();
  if (State* again = StateOf(world); again && again->leaving.capacity() < ends.capacity()) again->leaving = std::move(ends);
}

void Physics::State::DeliverEnd(const Event& e) {
  // The trigger's object first, as for a beginning; either may be gone by its turn.
  Ref<Collider> first = e.a, second = e.b;
  std::uint8_t firstBit = kToldA, secondBit = kToldB;
  if (Collider* a = first.Get(); a && !a->isTrigger)
    if (Collider* b = second.Get(); b && b->isTrigger) {
      std::swap(first, second);
      std::swap(firstBit, secondBit);
    }
  if (e.told & firstBit)
    if (Collider* a = first.Get())
      if (Collider* b = second.Get()) World::DispatchContact(a->GameObject(), *b, false);
  if (e.told & secondBit)
    if (Collider* b = second.Get())
      if (Collider* a = first.Get()) World::DispatchContact(b->GameObject(), *a, false);
}

// ---- the step --------------------------------------------------------------------------------

void Physics::OnPhysicsStep(World& world) {
  State* sp = StateOf(world);
  if (!sp || sp->live == 0) return;
  State& s = *sp;
  s.CheckNodes();

  // Every collider is checked in the order of the records; the changed ones get new shapes,
  // bounds and sweep items at once.
  s.changedSlots.clear();
  const std::size_t slots = s.watch.size();
  for (std::size_t i = 0; i < slots; ++i)
    if (s.watch[i].collider) s.Check(static_cast<std::uint32_t>(i));
  const std::size_t count = s.items.size();
  const bool forceAll = s.forceAll;
  s.forceAll = false;
  if (forceAll) {
    // Layer rules changed: every pair's answer is tested again.
    s.changedSlots.clear();
    for (const State::Item& item : s.items) {
      s.changed[item.slot] = 1;
      s.changedSlots.push_back(item.slot);
    }
  }

  // Sweep along the axis where the colliders spread most, switching only for a clear gain. The
  // spread changes slowly, so it is measured when colliders join and every so many steps.
  if (s.joined || ++s.sinceSpread >= 32) {
    s.joined = false;
    s.sinceSpread = 0;
    double sum[3] = {0, 0, 0}, sum2[3] = {0, 0, 0};
    float extent = 0.0f;
    for (const State::Item& item : s.items) {
      const glm::vec3 c = item.box.Center();
      for (int k = 0; k < 3; ++k) {
        sum[k] += c[k];
        sum2[k] += double(c[k]) * c[k];
      }
      extent = std::max(extent, item.hi - item.lo);
    }
    s.maxExtent = extent;
    const double n = static_cast<double>(count);
    double var[3];
    for (int k = 0; k < 3; ++k) var[k] = sum2[k] / n - (sum[k] / n) * (sum[k] / n);
    int best = s.axis;
    for (int k = 0; k < 3; ++k)
      if (var[k] > var[best] * 1.5 + 1e-9) best = k;
    if (best != s.axis) {
      s.axis = best;
      s.maxExtent = 0.0f;
      for (State::Item& item : s.items) {
        item.lo = OnAxis(item.box.min, best);
        item.hi = OnAxis(item.box.max, best);
        s.maxExtent = std::max(s.maxExtent, item.hi - item.lo);
      }
      std::sort(s.items.begin(), s.items.end(), [](const State::Item& a, const State::Item& b) { return a.lo < b.lo; });
      for (std::size_t i = 0; i < count; ++i) s.itemOf[s.items[i].slot] = static_cast<std::uint32_t>(i);
    }
  }

  // Insertion sort: the order barely changes from one step to the next. The largest extent on
  // the axis only grows between measurements, which keeps the backward scan below safe.
  for (std::size_t i = 1; i < count; ++i)
    if (s.items[i - 1].lo > s.items[i].lo) s.PlaceItem(i);

  // Pairs where neither collider changed keep last step's answer: their shapes and filters are
  // as they were then, and they were tested then (their bounds overlapped then as now). So the
  // touching ones among them carry over, and only pairs with a changed collider are tested.
  s.scratch.clear();
  for (const State::Pair& p : s.touching)
    if (!s.changed[p.slotA] && !s.changed[p.slotB]) s.scratch.push_back(p);

  s.tested.clear();
  auto test = [&](const State::Item& a, const State::Item& b) {
    if (b.empty || !(a.trigger || b.trigger) || !a.box.Overlaps(b.box)) return;
    const State::Watch& wa = s.watch[a.slot];
    const State::Watch& wb = s.watch[b.slot];
    if (wa.object == wb.object || !LayersCollide(wa.layer, wb.layer)) return;
    if (!geom::Overlap(s.bodies[a.slot].shape, s.bodies[b.slot].shape)) return;
    State::Pair p;
    p.key = PairKey(wa.id, wb.id);
    p.slotA = wa.id < wb.id ? a.slot : b.slot;
    p.slotB = wa.id < wb.id ? b.slot : a.slot;
    s.tested.push_back(p);
  };
  if (s.changedSlots.size() * 8 > count) {
    // Many changed (a level just loaded): one sweep over everything.
    for (std::size_t i = 0; i < count; ++i) {
      const State::Item& a = s.items[i];
      if (a.empty) continue;
      const bool changedA = s.changed[a.slot];
      for (std::size_t j = i + 1; j < count && s.items[j].lo <= a.hi; ++j)
        if (changedA || s.changed[s.items[j].slot]) test(a, s.items[j]);
    }
  } else {
    // A few changed (the usual step): look only around those. Forward finds every later item
    // that starts within the box; backward finds earlier ones that reach into it, which start
    // no more than the largest extent before it. A pair of two changed items is taken once, by
    // the earlier one's forward scan.
    for (const std::uint32_t slot : s.changedSlots) {
      const std::size_t i = s.itemOf[slot];
      const State::Item& a = s.items[i];
      if (a.empty) continue;
      for (std::size_t j = i + 1; j < count && s.items[j].lo <= a.hi; ++j) test(a, s.items[j]);
      // (with a little room so float rounding of the extents cannot hide a touching item)
      const float reach = a.lo - s.maxExtent * 1.0001f - 1e-5f;
      for (std::size_t j = i; j-- > 0 && s.items[j].lo >= reach;)
        if (!s.changed[s.items[j].slot] && s.items[j].hi >= a.lo) test(a, s.items[j]);
    }
  }
  // Both lists in key order, merged (the carried list is already sorted).
  std::sort(s.tested.begin(), s.tested.end(), [](const State::Pair& x, const State::Pair& y) { return x.key < y.key; });
  const std::size_t carried = s.scratch.size();
  s.scratch.insert(s.scratch.end(), s.tested.begin(), s.tested.end());
  std::size_t ia = 0, ib = carried;
  s.tested.clear();
  while (ia < carried || ib < s.scratch.size()) {
    if (ib == s.scratch.size() || (ia < carried && s.scratch[ia].key < s.scratch[ib].key))
      s.tested.push_back(s.scratch[ia++]);
    else
      s.tested.push_back(s.scratch[ib++]);
  }
  std::swap(s.scratch, s.tested);

  // Pairs new since the last step begin now; pairs of the last step that are missing end now
  // (a pair tested again keeps what its sides were told).
  s.events.clear();
  s.ended.clear();
  auto end = [&](const State::Pair& p) {
    if (p.told) s.ended.push_back(State::Event{s.bodies[p.slotA].collider, s.bodies[p.slotB].collider, p.key, p.told});
  };
  std::size_t k = 0;
  for (State::Pair& p : s.scratch) {
    while (k < s.touching.size() && s.touching[k].key < p.key) end(s.touching[k++]);
    if (k < s.touching.size() && s.touching[k].key == p.key) {
      p.told = s.touching[k++].told;
      continue;
    }
    s.events.push_back(State::Event{s.bodies[p.slotA].collider, s.bodies[p.slotB].collider, p.key, 0});
  }
  while (k < s.touching.size()) end(s.touching[k++]);
  std::swap(s.touching, s.scratch);

  // Deliver, ends first. Handlers may change anything, so every collider is looked up again
  // before use and the event lists are only read by index (nothing here adds to them).
  for (std::size_t i = 0; i < s.ended.size(); ++i) State::DeliverEnd(s.ended[i]);
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    Ref<Collider> first = s.events[i].a;
    Ref<Collider> second = s.events[i].b;
    std::uint8_t firstBit = State::kToldA, secondBit = State::kToldB;
    {
      Collider* a = first.Get();
      Collider* b = second.Get();
      if (!a || !b) continue;
      if (!a->isTrigger && b->isTrigger) {
        std::swap(first, second);
        std::swap(firstBit, secondBit);
      }
    }
    // A side is told only while the contact lasts (a handler may have ended it already); it is
    // marked as told first, so a handler that ends the contact tells it of the end.
    const std::uint64_t key = s.events[i].key;
    auto tell = [&](Ref<Collider>& self, Ref<Collider>& other, std::uint8_t bit) {
      Collider* a = self.Get();
      State::Pair* pair = s.Touching(key);
      if (!a || !a->InSimulation() || !pair) return;
      pair->told |= bit;
      if (Collider* b = other.Get()) World::DispatchContact(a->GameObject(), *b);
    };
    tell(first, second, firstBit);
    tell(second, first, secondBit);
  }
}

// ---- queries ---------------------------------------------------------------------------------

bool Physics::IsTouching(const Collider& a, const Collider& b) const {
  if (!a.InSimulation() || !b.InSimulation()) return false;
  const State* s = StateOf(a.GetWorld());
  if (!s || StateOf(b.GetWorld()) != s) return false;
  const std::uint64_t key = PairKey(s->watch[a.slot_].id, s->watch[b.slot_].id);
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
