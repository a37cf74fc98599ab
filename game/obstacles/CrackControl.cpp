// Laying, opening, branching, closing and pooling of cracks.
#include "game/obstacles/CrackControl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/Audio.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/ObjectPool.h"
#include "game/framework/RefCheck.h"
#include "game/obstacles/Crack.h"

using ORVEX::Manager::ObjectPool;

namespace {
// Round to nearest with halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(float v) {
  // Taking the floor keeps diff in 0..1 for negative values as well: -2.5 gives r = -3 and diff =
  // 0.5, and the odd r moves up to -2. The parity test is against 0 because -3 % 2 is -1 in C++.
  const float f = std::floor(v);
  const float diff = v - f;
  int r = static_cast<int>(f);
  if (diff > 0.5f || (diff == 0.5f && (r % 2) != 0)) ++r;
  return r;
}
}  // namespace

// The routine appends to `cracks` and then opens the whole list, so it expects the list empty, as
// CrackClose and Recycle leave it.
void CrackControl::Open(bool isSlideCrack) { StartRoutine(CrackOpen(isSlideCrack)); }
void CrackControl::Close() { StartRoutine(CrackClose()); }

engine::Routine CrackControl::CrackOpen(bool isSlideCrack) {
  // Laying: the whole chain in this first step.
  const Crack& prefab = Need(crackPrefab, "CrackControl.crackPrefab");
  // One length drives both the loop count and the spacing. With range 5 and length 2, laid runs 0,
  // 2, 4: three segments, reaching 6 units. A rounded range of 0 or less lays none.
  const int step = prefab.length;
  // A zero or negative length would never finish laying.
  if (step < 1) throw std::invalid_argument("CrackControl: segment length must be at least 1");
  if (!isSlideCrack) engine::AudioService::Instance().Play(engine::Sound::Crack);
  const int n = RoundHalfEven(range);
  glm::vec3 p = GetTransform().Position();
  const glm::vec3 forward = GetTransform().Forward();
  glm::vec3 d = forward;  // where the chain goes on: the newest segment's last corner
  for (int laid = 0; laid < n; laid += step) {
    // Without a segment from the pool that stretch stays empty and the chain goes on past it.
    if (Crack* seg = ObjectPool::Instance().Instantiate<Crack>(&prefab, &GetTransform())) {
      // Place and turn the segment before reading its last corner, whose direction then decides
      // where the next one goes. Each segment faces the control's own forward, even where the
      // chain drifts sideways.
      seg->GetTransform().SetPosition(p);
      seg->GetTransform().SetForward(forward);
      d = seg->Corner(static_cast<int>(seg->corners.size()) - 1).Forward();
      // Crack::Recycle resets nothing, so a reused segment can still carry openness from its last
      // use. Shutting each shape also turns its renderers off until the opening reaches it.
      for (int k = 0; k < seg->blendShapeCount; ++k) seg->SetBlendShape(k, 0.0f);
      cracks.emplace_back(seg);
    }
    p += d * static_cast<float>(step);
  }

  // Opening: one shape after another; a seam opens as one (a segment's last shape together with
  // the next segment's first), and the chain's two ends stay shut.
  const size_t count = cracks.size();
  // Shape 0 is skipped because the previous segment's seam opens it. Two segments of three shapes
  // open in three steps: shape 1 of the first, its shape 2 with shape 0 of the second, then shape
  // 1 of the second.
  for (size_t i = 0; i < count; ++i) {
    Crack& seg = Need(cracks[i], "crack segment");
    const bool lastSegment = i + 1 == count;
    for (int j = 1; j < seg.blendShapeCount; ++j) {
      const bool lastShape = j == seg.blendShapeCount - 1;
      if (lastSegment && lastShape) break;
      if (!isSlideCrack) InstantiateSideCrack(static_cast<int>(i), j);
      Crack* next = lastShape ? &Need(cracks[i + 1], "crack segment") : nullptr;
      float lerp = 0.0f;
      // With openValue 80, speed 1 and frames of 0.25 s, the shape shows 0, 20, 40 and 60 on
      // successive frames. Speed must be positive, or lerp never reaches 1 and the routine stays
      // on this shape.
      while (lerp < 1.0f) {
        const float v = openValue * lerp;
        seg.SetBlendShape(j, v);
        if (next) next->SetBlendShape(0, v);
        lerp += engine::Time::DeltaTime() * speed;
        co_yield nullptr;
      }
      // The loop ends without writing its last step, so the exact end value is set here, whatever
      // the frame times were.
      seg.SetBlendShape(j, openValue);
      if (next) next->SetBlendShape(0, openValue);
    }
  }
  co_yield nullptr;
}

void CrackControl::InstantiateSideCrack(int i, int j) {
  if (engine::Random::Value() >= 0.5f) return;
  const engine::Transform& corner = Need(cracks[static_cast<size_t>(i)], "crack segment").Corner(j);
  CrackControl* side = ObjectPool::Instance().Instantiate<CrackControl>(crackPath, &GetTransform());
  if (!side) return;
  side->GetTransform().SetPosition(corner.Position());
  const float turn = engine::Random::Range(-45.0f, 45.0f);
  side->GetTransform().SetForward(engine::math::AngleAxis(turn, glm::vec3(0, 1, 0)) * corner.Forward());
  side->openValue = engine::Random::Range(0.25f * openValue, 0.5f * openValue);
  side->range = static_cast<float>(engine::Random::Range(kSideRangeFrom, kSideRangeTo));
  side->StartRoutine(side->CrackOpen(true));
  crackControls.emplace_back(side);
}

CrackControl::Most CrackControl::MostOf(const CrackControl& control) {
  Most m;
  const Crack* segment = control.crackPrefab.Get();
  if (!segment || segment->length < 1) return m;
  // Segments a chain of `range` lays (one every `length` units) and the shapes it opens one by
  // one (all but the chain's very last), each of which may branch a side crack.
  const auto segmentsOf = [&](int range) -> size_t {
    return range > 0 ? static_cast<size_t>((range + segment->length - 1) / segment->length) : 0;
  };
  m.segments = segmentsOf(RoundHalfEven(control.range));
  const size_t shapes = static_cast<size_t>(std::max(segment->blendShapeCount - 1, 0));
  m.sides = m.segments * shapes > 0 ? m.segments * shapes - 1 : 0;
  m.sideSegments = segmentsOf(kSideRangeTo - 1);
  return m;
}

void CrackControl::ReservePoolsForTouches(size_t touches) {
  CrackControl* main = Extend::Load<CrackControl>(crackPath);
  const Crack* segment = main ? main->crackPrefab.Get() : nullptr;
  if (!segment || touches == 0) return;
  const Most m = MostOf(*main);
  ObjectPool& pools = ObjectPool::Instance();
  pools.Reserve<CrackControl>(crackPath, touches * (1 + m.sides));
  pools.Reserve<Crack>(segment, touches * (m.segments + m.sides * m.sideSegments));
}

void CrackControl::ReserveRoutinesForTouches(size_t touches) {
  CrackControl* main = Extend::Load<CrackControl>(crackPath);
  if (!main || !main->crackPrefab || touches == 0) return;
  const Most m = MostOf(*main);
  const size_t controls = touches * (1 + m.sides);  // at least one: touches > 0
  if (engine::World* world = engine::World::Current()) world->ReserveRoutines(controls);
  // Routines made and dropped unstarted (their bodies never run): their frames stay kept.
  std::vector<engine::Routine> frames;
  frames.reserve(controls);
  for (size_t i = 0; i < controls; ++i) frames.push_back(main->CrackOpen(i % (1 + m.sides) != 0));
  frames.front().KeepFrames(controls);
}

engine::Routine CrackControl::CrackClose() {
  for (const auto& side : crackControls)
    if (CrackControl* c = side.Get()) c->Close();
  float lerp = 0.0f;
  do {
    for (const auto& ref : cracks) {
      Crack& seg = Need(ref, "crack segment");
      // The factor applies to the current openness, not the starting one, so closing speeds up:
      // with frames of 0.25 s, 80 goes 80, 60, 30, 7.5. What remains is cleared when the segment
      // is next laid.
      for (int k = 0; k < seg.blendShapeCount; ++k) seg.SetBlendShape(k, seg.GetBlendShape(k) * (1.0f - lerp));
    }
    lerp += engine::Time::DeltaTime();
    co_yield nullptr;
  } while (lerp < 1.0f);
  co_yield nullptr;
  ObjectPool& pool = ObjectPool::Instance();
  for (const auto& ref : cracks) pool.Destory<Crack>(ref.Get());
  // Emptying the lists keeps a later Recycle from giving the same objects back twice.
  cracks.clear();
  for (const auto& ref : crackControls) pool.Destory<CrackControl>(ref.Get());
  crackControls.clear();
}

void CrackControl::Wake() {
  if (_openValue == 0.0f) _openValue = openValue;
  if (_range == 0.0f) _range = range;
  // Room for the most a crack of this length lays and branches (kept once made).
  const Most m = MostOf(*this);
  cracks.reserve(std::max(m.segments, m.sideSegments));
  crackControls.reserve(m.sides);
  // Segments and side cracks are parented here.
  GetTransform().ReserveChildren(static_cast<int>(std::max(m.segments, m.sideSegments) + m.sides));
}

void CrackControl::Recycle() {
  openValue = _openValue;
  range = _range;
  ObjectPool& pool = ObjectPool::Instance();
  for (const auto& ref : cracks) pool.Destory<Crack>(ref.Get());
  cracks.clear();
  for (const auto& ref : crackControls) pool.Destory<CrackControl>(ref.Get());
  crackControls.clear();
}

EMBER_REGISTER(CrackControl) {
  engine::reflect::Register<CrackControl, engine::Component>("CrackControl", "CrackControl")
      .Field("crackPrefab", &CrackControl::crackPrefab)
      .Field("openValue", &CrackControl::openValue)
      .Field("speed", &CrackControl::speed)
      .Field("range", &CrackControl::range);
  // The captured values are static and outlive a world, so they go back to zero and the next Wake
  // captures them afresh.
  engine::World::AddResetHook([] {
    CrackControl::_openValue = 0.0f;
    CrackControl::_range = 0.0f;
  });
}
