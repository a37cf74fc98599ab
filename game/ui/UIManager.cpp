// Panel discovery, filing and lookup.
#include "game/ui/UIManager.h"

#include "engine/core/World.h"
#include "game/framework/Extend.h"
#include "game/framework/ReflectionHelp.h"
#include "game/ui/AttributeHelp.h"
#include "game/ui/UI.h"
#include "game/ui/UIDataManager.h"
#include "game/ui/WinAttribute.h"

namespace ORVEX::UIFramework {

// Creates the declared panels, gives each its window data and layout, and files it under a name
// for later lookup. The constructor passes the "[UI]" object to UI first, even when it is null,
// because panels parent their layouts under that root. Initialize then drives creation, and AddUI
// does the filing. panels_ owns the objects, while UIMap holds plain pointers to those that can be
// found by name.
UIManager::UIManager() {
  engine::World* world = engine::World::Current();
  engine::SceneObject* root = world ? world->Find("[UI]") : nullptr;
  if (!root) Extend::Error("[UI] 不存在！");
  UI::Initialize(root);
}

UIManager::~UIManager() = default;

void UIManager::Initialize() {
  if (initialized_) {
    // A second pass would build every panel again beside the first ones.
    Extend::Warn("UIManager: Initialize has already run");
    return;
  }
  for (const engine::reflect::TypeInfo* type : AttributeHelp<WinAttribute>::Handle()) {
    std::unique_ptr<UIComponent> made = ReflectionHelp::CreateInstance<UIComponent>(type);
    if (!made) {
      Extend::Error("UIManager: cannot create the panel " + type->fullName);
      continue;
    }
    UIComponent* com = made.get();
    panels_.push_back(std::move(made));
    const WinAttribute* attr = AttributeHelp<WinAttribute>::Of(*type);
    // Registration must precede Awake, which reads the path back from this record. With
    // WinEnum::None there is no record, so UIComponent::Awake leaves the panel without a layout
    // and AddUI refuses it.
    if (attr->Data.enum_ != WinEnum::None) UIDataManager::Instance().Register(com, attr->Data);
    com->Awake();
    AddUI(com);
  }
  initialized_ = true;
  // Actions run after the filing loop, so they can look up any filed panel and already see
  // Initialized() as true.
  if (!onAfterUIInit.Empty()) onAfterUIInit.Invoke();
}

void UIManager::AddUI(UIComponent* com) {
  engine::SceneObject* layout = com->gameObject();
  if (!layout) {
    Extend::Error("UIManager: " + ClassNameOf(com) + " has no layout and cannot be filed");
    return;
  }
  // A layout named "Play" is filed as "PlayPanel", so Get<T>() finds it only if T's short name is
  // exactly that.
  const std::string key = layout->Name() + "Panel";
  if (!Find(key)) {
    UIMap.emplace_back(key, com);
    return;
  }
  // The rejected panel keeps its layout copy and window data, but lookup, destruction by name and
  // MatchableColleation do not reach it.
  Extend::Log(Extend::Colorful("UI has contained " + key, Extend::Red));
}

UIComponent* UIManager::Find(const std::string& key) const {
  for (const auto& [name, com] : UIMap)
    if (name == key) return com;
  return nullptr;
}

void UIManager::LogMissing(const std::string& key) {
  Extend::Log(Extend::Colorful("UI dont contains " + key, Extend::Red));
}

void UIManager::DestoryByName(const std::string& key) {
  for (auto it = UIMap.begin(); it != UIMap.end(); ++it) {
    if (it->first != key) continue;
    UIComponent* com = it->second;
    com->Destory();
    UIDataManager::Instance().Remove(com);
    // Erasing invalidates the iterator, so the loop must not continue past this point.
    UIMap.erase(it);
    // The panel object itself stays owned here: state actions and listeners it registered still
    // hold it, and find its controls empty.
    return;
  }
}

std::vector<engine::RectTransform*> UIManager::MatchableColleation() const {
  std::vector<engine::RectTransform*> out;
  // The rectangles belong to the layout copies, so a list taken earlier must not be used after one
  // of its panels is destroyed.
  for (const auto& [name, com] : UIMap)
    for (engine::RectTransform* r : com->MatchableList()) out.push_back(r);
  return out;
}

void UIManager::RegistAfterUIIInitAction(const engine::Delegate<void()>& action) { onAfterUIInit.Add(action); }

}  // namespace ORVEX::UIFramework
