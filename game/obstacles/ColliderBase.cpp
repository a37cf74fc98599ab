// The touch sequence shared by every obstacle, and its crack and fire.
#include "game/obstacles/ColliderBase.h"

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/tween/TransformTweens.h"
#include "engine/services/Haptics.h"
#include "game/framework/Extend.h"
#include "game/framework/ObjectPool.h"
#include "game/lava/HeadNode.h"
#include "game/lava/FailReason.h"
#include "game/lava/Lava.h"
#include "game/framework/RefCheck.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/CrackControl.h"
#include "game/obstacles/Layer.h"
#include "game/ui/panels/PowerNotice.h"

using ORVEX::Manager::ObjectPool;

void ColliderBase::OnCreate() {
  meshCollider_ = GetComponent<engine::MeshCollider>();
  position_ = GetTransform().Position();
  scale_ = GetTransform().LocalScale();
}

void ColliderBase::ReserveEffects(const std::vector<engine::Ref<LevelObstacle>>& obstacles) {
  // Every obstacle of the level may be touched, and each touch keeps its effects out until the
  // level is put away: the pools are readied for all of them at once, as the level starts. The
  // clones are made obstacle by obstacle, in their order (each one's crack, fire and notice), the
  // order in which the frame then runs them.
  size_t touches = 0, notices = 0;
  ObjectPool& pool = ObjectPool::Instance();
  for (const auto& ref : obstacles) {
    const auto* c = dynamic_cast<const ColliderBase*>(ref.Get());
    if (!c) continue;
    if (c->MakesCrackAndFire()) {
      ++touches;
      CrackControl::ReservePoolsForTouches(touches);
      // A fire's particle buffer is made now too (Emit(0) makes room and emits nothing).
      pool.Reserve(fxPath, touches, [](engine::SceneObject& fire) {
        if (auto* particles = fire.GetComponent<engine::ParticleSystem>()) particles->Emit(0);
      });
    }
    power_notice::Reserve(++notices);
  }
  CrackControl::ReserveRoutinesForTouches(touches);
  power_notice::ReserveStateActions(notices);
}

void ColliderBase::OnContactBegin(engine::Collider& other) {
  if (other.GameObject().Layer() != Layer::Lava) return;
  engine::Log::Info({GameObject().Name(), "碰撞到岩浆"});
  engine::Haptics::Instance().Trigger(engine::HapticPattern::LightImpact);
  // The point of the lava's collider nearest its own origin: the origin itself when inside.
  colliderPos_ = engine::Physics::ClosestPoint(other, other.GetTransform().Position());
  // The change the reaction made to the power is shown where it happened.
  const float powerBefore = PowerNow();
  Function();
  const float change = PowerNow() - powerBefore;
  power_notice::Show(change, colliderPos_);
  fail_reason::NoteHit(LossCause(), change, PowerNow());
  if (!MakesCrackAndFire()) return;

  ObjectPool& pool = ObjectPool::Instance();
  const glm::vec3 crackAt = colliderPos_ - 0.15f * glm::vec3(0.0f, 1.0f, 0.0f);
  if (CrackControl* crack = pool.Instantiate<CrackControl>(crackPath, crackAt, glm::quat(1, 0, 0, 0))) {
    crackControl_ = crack;
    // The head's heading is a direction in the head's own axes; it is used here as a world
    // direction (the lava root is not rotated in the game's levels).
    const HeadNode& head = Need(Need(Lava::Active, "Lava.Active").head(), "Lava.head");
    crack->GetTransform().SetForward(engine::math::SafeNormalize(head.dir));
    crack->StartRoutine(crack->CrackOpen(false));
  }
  if (engine::SceneObject* fire = pool.Instantiate(fxPath)) {
    planeFX_ = fire;
    fire->GetTransform().SetPosition(colliderPos_);
    Need(fire->GetComponent<engine::ParticleSystem>(), "fire effect's particle system").Play();
  }
}

float ColliderBase::PowerNow() {
  Lava* lava = Lava::Active.Get();
  LavaBehaviour* b = lava ? lava->behaviour() : nullptr;
  return b ? b->curPower : 0.0f;
}

void ColliderBase::Reset() {
  Need(meshCollider_, "obstacle's mesh collider").SetEnabled(true);
  GetTransform().SetPosition(position_);
  GetTransform().SetLocalScale(scale_);
}

engine::SceneObject& ColliderBase::ReadyPivot() {
  engine::SceneObject* pivot = pivot_.Get();
  if (!pivot || pivot->IsDestroyPending()) {
    pivot = GetWorld().CreateObject("virParent");
    pivot->SetActive(false);
    pivot->GetTransform().ReserveChildren(1);  // the obstacle, while it shrinks
    pivot_ = pivot;
  }
  // Beside the obstacle (a shrink still under way keeps it where it is).
  engine::Transform* parent = GetTransform().Parent();
  if (parent != &pivot->GetTransform() && pivot->GetTransform().Parent() != parent)
    pivot->GetTransform().SetParent(parent, true);
  return *pivot;
}

void ColliderBase::ShrinkIntoContact() {
  Need(meshCollider_, "obstacle's mesh collider").SetEnabled(false);
  engine::Transform& self = GetTransform();
  engine::SceneObject& pivot = ReadyPivot();
  engine::Transform& around = pivot.GetTransform();
  // Active before the obstacle moves under it, so the obstacle stays active throughout.
  pivot.SetActive(true);
  around.SetLocalRotation(glm::quat(1, 0, 0, 0));
  around.SetLocalScale(glm::vec3(1.0f));
  around.SetPosition(colliderPos_);
  self.SetParent(&around, true);
  // Scaling the pivot, which sits at the contact point, shrinks the obstacle towards that point.
  engine::tween::ScaleTo(around, glm::vec3(0.0f), 0.5f).OnComplete([this, &pivot] {
    engine::Transform* back = pivot.GetTransform().Parent();
    Extend::SetParent(&GameObject(), back ? &back->Object() : nullptr, false);
    pivot.SetActive(false);
    GameObject().SetActive(false);
    Reset();
  });
}

void ColliderBase::OnStart() {
  LevelObstacle::OnStart();
  if (ShrinksOnTouch()) ReadyPivot();
}

void ColliderBase::GiveBackEffects() {
  RecycleFX();
  ObjectPool::Instance().DropReserved(fxPath);
}

void ColliderBase::RecycleFX() {
  ObjectPool& pool = ObjectPool::Instance();
  if (CrackControl* crack = crackControl_.Get()) {
    pool.Destory<CrackControl>(crack);
    crackControl_ = nullptr;
  }
  if (engine::SceneObject* fire = planeFX_.Get()) {
    pool.Destory(fire);
    planeFX_ = nullptr;
  }
}

EMBER_REGISTER(ColliderBase) {
  engine::reflect::Register<ColliderBase, engine::Component>("ColliderBase", "ColliderBase");
}
