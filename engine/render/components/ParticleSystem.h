// CPU particles: emission over time and in bursts from a sphere, cone or box, start values drawn
// from the game's random source (so a seeded run repeats exactly), size and colour over each
// particle's life, gravity, local or world simulation. Particles live in a fixed-capacity array:
// once sized to maxParticles, stepping and emitting allocate nothing.
#pragma once
#include <span>
#include <vector>
#include <cstddef>  // Curve.h needs ::size_t
#include <initializer_list>

#include "engine/core/Curve.h"
#include "engine/render/components/Renderer.h"

namespace engine {

class ParticleSystem : public Renderer {
 public:
  enum class Shape { Sphere, Cone, Box };
  enum class Space { Local, World };

  struct Burst {
    float time = 0.0f;  // seconds into each cycle
    int count = 10;
  };

  struct Particle {
    glm::vec3 position;  // in the simulation space
    float age;
    glm::vec3 velocity;
    float lifetime;
    glm::vec4 color;     // start colour times the colour over life
    float startSize;
    float size;          // start size times the size over life
  };

  ~ParticleSystem() override;

  float duration = 5.0f;  // one emission cycle, seconds
  bool looping = true;
  float startLifetimeMin = 5.0f, startLifetimeMax = 5.0f;
  float startSpeedMin = 5.0f, startSpeedMax = 5.0f;
  float startSizeMin = 1.0f, startSizeMax = 1.0f;
  glm::vec4 startColor{1.0f};
  Curve sizeOverLifetime;                  // over [0, 1] of a particle's life; empty reads as 1
  glm::vec4 colorOverLifetimeStart{1.0f};  // multiplies the start colour, alpha included
  glm::vec4 colorOverLifetimeEnd{1.0f};
  glm::vec3 gravity{0.0f};                 // world units per second squared, in world axes
  float rateOverTime = 10.0f;              // particles per second while emitting
  std::vector<Burst> bursts;
  // The emitter's shape in the object's local frame. Cones open along +z from a disc of
  // shapeRadius in the xy plane; boxes emit along +z; spheres emit outwards.
  Shape shape = Shape::Cone;
  float shapeRadius = 1.0f;
  float shapeAngle = 25.0f;        // cone half angle, degrees
  glm::vec3 shapeBoxSize{1.0f};
  Space simulationSpace = Space::Local;
  int maxParticles = 1000;
  bool playOnAwake = true;
  // A burst of light (a star burst, a white flash): it never plays for players who asked for
  // reduced motion (Camera::reducedMotion).
  bool flash = false;

  // Starts a cycle from time 0 (no effect while already playing).
  void Play();
  // Ends emission; live particles finish their lives. IsPlaying() is false from here.
  void Stop();
  // Removes every live particle (emission state unchanged).
  void Clear();
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  bool IsAlive() const { return live_ > 0; }
  // Emits `count` particles now, playing or not (as many as fit).
  void Emit(int count);
  // One step of `dt` seconds: ages, moves and removes particles, then emits. OnFrame calls this
  // with the frame's scaled delta, so a time scale of 0 pauses the system.
  void Simulate(float dt);

  int ParticleCount() const { return live_; }
  std::span<const Particle> Particles() const { return {particles_.data(), static_cast<size_t>(live_)}; }
  float PlaybackTime() const { return time_; }
  // Particle positions are in world space (Space::World) or local to the object (Space::Local).
  BoundingBox Bounds() const override;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  void EnsureCapacity();
  bool Suppressed() const;
  void EmitNow(int count, const glm::mat4& toWorld);

  std::vector<Particle> particles_;  // sized to the capacity; the first live_ are alive
  int live_ = 0;
  float time_ = 0.0f;
  float emitCarry_ = 0.0f;  // fraction of a particle owed by the rate
  bool playing_ = false;
  bool emitting_ = false;
  bool cycleStart_ = false;  // bursts at exactly the cycle start are still due
};

}  // namespace engine
