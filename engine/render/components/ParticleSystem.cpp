// Particle stepping and emission.
#include "engine/render/components/ParticleSystem.h"

#include "engine/render/components/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
// Steps a particle emitter on the CPU, keeping the living particles packed at the front of one
// array, with live_ marking where they end. OnFrame passes the frame time to Simulate, which first
// ages and moves the existing particles, then advances the emission clock and calls EmitNow for
// bursts and rate. Play resets that clock; Stop ends emission but leaves the particles, which
// later steps carry on to their end. EmitNow fills only slots that already exist, so Emit and
// Simulate both call EnsureCapacity before it.
constexpr int kCapacityLimit = 1000000;
constexpr float kTau = 6.283185307179586f;
constexpr float kMinCycle = 1e-3f;  // a zero-length looping cycle must not spin forever
}  // namespace

ParticleSystem::~ParticleSystem() = default;

// Play and Emit ask this first, so a suppressed flash neither starts nor takes a manual burst.
bool ParticleSystem::Suppressed() const { return flash && Camera::reducedMotion; }

void ParticleSystem::Play() {
  // playing_ stays true while a one-shot system's last particles live on, so Play has no effect
  // until they are gone or Stop is called.
  if (playing_ || Suppressed()) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0.0f;
  emitCarry_ = 0.0f;
  cycleStart_ = true;
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
}

// Slots from live_ on count as dead, so nothing has to be erased.
void ParticleSystem::Clear() { live_ = 0; }

void ParticleSystem::EnsureCapacity() {
  const size_t cap = static_cast<size_t>(std::clamp(maxParticles, 0, kCapacityLimit));
  if (particles_.size() == cap) return;
  particles_.resize(cap);
  particles_.shrink_to_fit();
  // Shrinking cuts off the highest slots, and live_ has to follow or the loops would run past the
  // end of the array.
  live_ = std::min(live_, static_cast<int>(cap));
}

void ParticleSystem::Emit(int count) {
  if (Suppressed()) return;
  EnsureCapacity();
  EmitNow(count, GetTransform().LocalToWorld());
}

void ParticleSystem::EmitNow(int count, const glm::mat4& toWorld) {
  const int room = static_cast<int>(particles_.size()) - live_;
  // What does not fit is dropped, not owed: with 1000 slots and 990 alive, a burst of 30 adds 10.
  // A negative count leaves at the next line.
  const int n = std::min(count, room);
  if (n <= 0) return;
  const bool world = simulationSpace == Space::World;
  const glm::mat3 linear(toWorld);
  const float size0 = sizeOverLifetime.Keys().empty() ? 1.0f : sizeOverLifetime.Evaluate(0.0f);
  const glm::vec4 color0 = startColor * colorOverLifetimeStart;
  for (int k = 0; k < n; ++k) {
    Particle& p = particles_[static_cast<size_t>(live_++)];
    // Always the same number of draws per particle and shape, so seeded runs line up.
    p.lifetime = std::max(Random::Range(startLifetimeMin, startLifetimeMax), 1e-4f);
    const float speed = Random::Range(startSpeedMin, startSpeedMax);
    p.startSize = Random::Range(startSizeMin, startSizeMax);
    glm::vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    switch (shape) {
      case Shape::Sphere: {
        // A uniform z with a uniform angle around it covers the sphere evenly; a uniform polar
        // angle would crowd the poles.
        const float z = Random::Range(-1.0f, 1.0f);
        const float phi = Random::Range(0.0f, kTau);
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = glm::vec3(ring * std::cos(phi), ring * std::sin(phi), z);
        // A draw of 0.125 lands at half the radius, and the ball inside that radius holds one
        // eighth of the volume.
        pos = dir * (shapeRadius * std::cbrt(Random::Value()));  // uniform through the volume
        break;
      }
      case Shape::Cone: {
        const float u = std::sqrt(Random::Value());  // uniform over the disc
        const float theta = Random::Range(0.0f, kTau);
        // Drawn even when the disc has a radius and u is used instead, which keeps the number of
        // draws the same.
        const float spread = Random::Value();
        const glm::vec2 radial(std::cos(theta), std::sin(theta));
        pos = glm::vec3(radial * (shapeRadius * u), 0.0f);
        // Particles from the rim leave at the full angle, from the centre straight ahead; a
        // point source spreads at random inside the angle.
        const float tilt = std::clamp(shapeAngle, 0.0f, 90.0f) * math::kDegToRad * (shapeRadius > 0 ? u : spread);
        // With shapeAngle 25 on a disc, u = 1 tilts the direction by 25 degrees and u = 0.5 by
        // 12.5.
        dir = glm::vec3(radial * std::sin(tilt), std::cos(tilt));
        break;
      }
      case Shape::Box: {
        const float x = Random::Range(-0.5f, 0.5f), y = Random::Range(-0.5f, 0.5f), z = Random::Range(-0.5f, 0.5f);
        pos = glm::vec3(x, y, z) * shapeBoxSize;
        break;
      }
    }
    if (world) {
      pos = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
      // Renormalising keeps the object's scale out of the speed. If the matrix flattens the
      // direction to nothing, the local one is kept.
      const glm::vec3 d = linear * dir;
      const float len = glm::length(d);
      dir = len > 1e-12f ? d / len : dir;
    }
    p.position = pos;
    p.velocity = dir * speed;
    p.age = 0.0f;
    p.size = p.startSize * size0;
    p.color = color0;
  }
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0f)) return;
  EnsureCapacity();
  const bool local = simulationSpace == Space::Local;
  const glm::mat4 toWorld = GetTransform().LocalToWorld();
  glm::vec3 g = gravity;
  // LocalToWorld will later turn and scale the particles, so gravity is taken through the inverse
  // first to come out as the world pull.
  if (local && g != glm::vec3(0.0f)) g = glm::inverse(glm::mat3(toWorld)) * gravity;  // into the local axes
  const glm::vec3 gdt = g * dt;
  const bool curved = !sizeOverLifetime.Keys().empty();
  const glm::vec4 c0 = startColor * colorOverLifetimeStart;
  const glm::vec4 dc = startColor * (colorOverLifetimeEnd - colorOverLifetimeStart);

  Particle* ps = particles_.data();
  int i = 0;
  while (i < live_) {
    Particle& p = ps[i];
    p.age += dt;
    // If p is itself the last live particle it is copied onto itself and the loop ends, as live_
    // has dropped to i. Array order is not kept.
    if (p.age >= p.lifetime) {
      p = ps[--live_];  // the last live particle takes this slot and is stepped next
      continue;
    }
    p.velocity += gdt;
    p.position += p.velocity * dt;
    // EmitNow keeps lifetime at 1e-4 or more, so this cannot divide by zero, and expired particles
    // have already left, so t stays below 1.
    const float t = p.age / p.lifetime;
    p.size = curved ? p.startSize * sizeOverLifetime.Evaluate(t) : p.startSize;
    p.color = c0 + dc * t;
    ++i;
  }

  // The step is cut at cycle ends. Either the rest of the step fits in this cycle (and the loop
  // ends) or the cycle ends (and restarts or stops), so rounding can never stall the loop.
  float remaining = dt;
  while (emitting_ && remaining > 0.0f) {
    const float cycle = std::max(duration, kMinCycle);
    const float toCycleEnd = cycle - time_;
    // With duration 5, time_ 4.9 and a step of 0.3, the first pass covers 0.1 and ends the cycle;
    // when looping, the second covers the other 0.2 from time 0.
    const bool endsCycle = remaining >= toCycleEnd;
    const float span = endsCycle ? std::max(toCycleEnd, 0.0f) : remaining;
    const float end = endsCycle ? cycle : time_ + remaining;
    for (const Burst& b : bursts) {
      // The start of the window is left out so that a burst exactly where the last pass ended does
      // not fire twice. Only the first pass of a cycle includes it, for bursts at time 0.
      const bool due = cycleStart_ ? (b.time >= time_ && b.time <= end) : (b.time > time_ && b.time <= end);
      if (due) EmitNow(b.count, toWorld);
    }
    // A rate of 10 over a span of 0.25 owes 2.5 particles: two are emitted and 0.5 is carried to
    // the next pass.
    emitCarry_ += std::max(rateOverTime, 0.0f) * span;
    const float whole = std::floor(emitCarry_);
    if (whole >= 1.0f) {
      emitCarry_ -= whole;
      // The cap keeps the cast within int range; EmitNow then cuts the count to the free slots.
      EmitNow(static_cast<int>(std::min(whole, 1e9f)), toWorld);
    }
    remaining = endsCycle ? remaining - span : 0.0f;
    time_ = end;
    cycleStart_ = false;
    if (endsCycle) {
      if (looping) {
        time_ = 0.0f;
        cycleStart_ = true;
      } else {
        emitting_ = false;
      }
    }
  }
  // A finished one-shot system stops playing once its last particle is gone.
  if (playing_ && !emitting_ && live_ == 0) playing_ = false;
}

BoundingBox ParticleSystem::Bounds() const {
  BoundingBox b;
  for (int i = 0; i < live_; ++i) {
    const Particle& p = particles_[static_cast<size_t>(i)];
    b.Encapsulate(p.position - glm::vec3(p.size * 0.5f));
    b.Encapsulate(p.position + glm::vec3(p.size * 0.5f));
  }
  if (simulationSpace == Space::Local) b = b.Transformed(GetTransform().LocalToWorld());
  return b;
}

void ParticleSystem::OnStart() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  // The first enable waits for OnStart, so fields set right after AddComponent still count.
  if (Started() && playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  // Stop alone would leave the live particles in place for the next enable.
  Stop();
  Clear();
}

void ParticleSystem::OnFrame() { Simulate(Time::DeltaTime()); }

}  // namespace engine

EMBER_REGISTER(ParticleSystem) {
  using engine::ParticleSystem;
  // These numbers, and those of Space below, follow the declaration order of the enums and have to
  // change with it.
  engine::reflect::RegisterEnum<ParticleSystem::Shape>("ParticleShape", "engine::ParticleSystem::Shape",
                                                       {{"Sphere", 0}, {"Cone", 1}, {"Box", 2}});
  engine::reflect::RegisterEnum<ParticleSystem::Space>("ParticleSpace", "engine::ParticleSystem::Space",
                                                       {{"Local", 0}, {"World", 1}});
  engine::reflect::Register<ParticleSystem::Burst, ParticleSystem::Burst>("ParticleBurst", "engine::ParticleSystem::Burst")
      .Field("time", &ParticleSystem::Burst::time)
      .Field("count", &ParticleSystem::Burst::count);
  engine::reflect::Register<ParticleSystem, engine::Renderer>("ParticleSystem", "engine::ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("startLifetimeMin", &ParticleSystem::startLifetimeMin)
      .Field("startLifetimeMax", &ParticleSystem::startLifetimeMax)
      .Field("startSpeedMin", &ParticleSystem::startSpeedMin)
      .Field("startSpeedMax", &ParticleSystem::startSpeedMax)
      .Field("startSizeMin", &ParticleSystem::startSizeMin)
      .Field("startSizeMax", &ParticleSystem::startSizeMax)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
      .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("flash", &ParticleSystem::flash);
}
