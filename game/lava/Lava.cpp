// The lava root: companions, state actions and the per-update order.
#include "game/lava/Lava.h"

#include "engine/core/Delegate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Colliders.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/core/UpdateManager.h"
#include "game/lava/DrawLine.h"
#include "game/lava/HeadNode.h"
#include "game/lava/LavaBehaviour.h"
#include "game/framework/RefCheck.h"

using ORVEX::Manager::GameManager;
using ORVEX::Manager::SceneManager;
using ORVEX::Manager::UpdateManager;

void Lava::OnCreate() {
  Active = this;
  line_ = GameObject().GetComponentInChildren<DrawLine>();
  head_ = GameObject().GetComponentInChildren<HeadNode>();
  behaviour_ = GetComponent<LavaBehaviour>();
}

void Lava::OnStart() {
  auto& gm = GameManager::Instance();
  const auto add = engine::Delegate<void()>::Bind<&Lava::AddUpdate>(this);
  const auto remove = engine::Delegate<void()>::Bind<&Lava::RemoveUpdate>(this);
  const auto end = engine::Delegate<void()>::Bind<&Lava::EndRun>(this);
  gm.RegistStateAction(GameState::Playing, add);
  gm.RegistStateAction(GameState::Pause, remove);
  gm.RegistStateAction(GameState::Fail, end);
  gm.RegistStateAction(GameState::Complete, end);
  gm.RegistStateAction(GameState::Ready, engine::Delegate<void()>::Bind<&Lava::ShowStart>(this));
}

void Lava::Initialize() {
  PlaceAtStart();
  Need(behaviour_, "Lava.behaviour").Initialize();
}

void Lava::PlaceAtStart() {
  Scene& scene = Need(SceneManager::Instance().Scene(), "SceneManager.Scene");
  GetTransform().SetPosition(Need(scene.startTrans, "Scene.startTrans").GetTransform().Position());
  Need(head_, "Lava.head").Initialize();
  Need(line_, "Lava.line").Initialize();
}

void Lava::ShowStart() {
  const Scene* scene = SceneManager::Instance().Scene();
  if (scene && scene->startTrans) PlaceAtStart();
}

// The head touches obstacles only while a run goes on. Between runs it lies where the last one
// ended: the next level placed there, or the obstacles a retry brings back around it, must not
// be eaten before the next run starts (at the start anchor). A pause keeps the collider on:
// switching it off and on over a spike would begin a new contact and hit the spike again.
void Lava::SetTouching(bool on) {
  if (HeadNode* h = head_.Get())
    if (auto* c = h->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

void Lava::AddUpdate() {
  UpdateManager::Instance().Regist(this, UpdateMode::Update);
  SetTouching(true);
  if (HeadNode* h = head_.Get()) h->TakeUpPointer();
}
void Lava::RemoveUpdate() { UpdateManager::Instance().Remove(this, UpdateMode::Update); }
void Lava::EndRun() {
  RemoveUpdate();
  SetTouching(false);
}

void Lava::GameUpdate() {
  Need(line_, "Lava.line").GameUpdate();
  Need(head_, "Lava.head").GameUpdate();
  Need(behaviour_, "Lava.behaviour").GameUpdate();
}

EMBER_REGISTER(Lava) {
  engine::reflect::Register<Lava, engine::Component>("Lava", "Lava");
  engine::World::AddResetHook([] { Lava::Active = nullptr; });
}
