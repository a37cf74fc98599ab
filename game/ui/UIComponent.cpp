// A panel's life: load its layout, place a copy under the UI root, bind the declared controls.
#include "game/ui/UIComponent.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"
#include "game/ui/UI.h"
#include "game/ui/UIControlAttribute.h"
#include "game/ui/UIDataManager.h"

namespace ORVEX::UIFramework {

namespace r = engine::reflect;

engine::Transform* UIComponent::transform() const {
  engine::SceneObject* o = gameObject_.Get();
  return o ? &o->GetTransform() : nullptr;
}

void UIComponent::Awake() {
  const WinData data = UIDataManager::Instance().GetUIData(this);
  if (data.path.empty()) return;  // no window data: GetUIData has said so
  engine::SceneObject* layout = Extend::Load<engine::SceneObject>(data.path);
  if (!layout) {
    Extend::Error("UIComponent: no layout template '" + data.path + "' for " + ClassNameOf(this));
    return;
  }
  engine::SceneObject* copy = Extend::Instantiate(layout);
  Extend::SetParent(copy, UI::Root(), true);
  gameObject_ = copy;
  BindFields();
}

void UIComponent::Show() {
  if (engine::SceneObject* o = gameObject_.Get()) o->SetActive(true);
  OnEnter();
}

void UIComponent::Hide() {
  if (engine::SceneObject* o = gameObject_.Get()) o->SetActive(false);
  OnExit();
}

void UIComponent::Destory() {
  engine::SceneObject* o = gameObject_.Get();
  if (!o) return;
  Extend::Destory(o, 0);
  // The bound controls go with the layout copy; the listeners this panel registered elsewhere
  // still reach it, and must find none rather than dangling pointers.
  const r::TypeInfo* type = r::TypeRegistry::Instance().Find(typeid(*this));
  void* self = dynamic_cast<void*>(this);
  for (const r::TypeInfo* t = type; t; t = t->Base())
    for (const r::FieldInfo& f : t->fields)
      if (const auto* a = f.GetAttribute<UIControlAttribute>(); a && f.valueType == a->Kind)
        a->Bind(nullptr, f.address(self));
  matchableList_.clear();
  gameObject_ = nullptr;
}

void UIComponent::BindFields() {
  const r::TypeInfo* concrete = r::TypeRegistry::Instance().Find(typeid(*this));
  if (!concrete) {
    Extend::Error("UIComponent: " + ClassNameOf(this) + " is not registered, so nothing can be bound");
    return;
  }
  std::vector<const r::TypeInfo*> chain;
  for (const r::TypeInfo* t = concrete; t; t = t->Base()) chain.push_back(t);
  std::reverse(chain.begin(), chain.end());

  // Every registered class of a panel sits at the start of the object (each is the first base of
  // the next), so the whole object's address serves the field accessors of all of them.
  void* self = dynamic_cast<void*>(this);
  engine::Transform* root = transform();
  for (const r::TypeInfo* t : chain) {
    const bool own = t == concrete;
    for (const r::FieldInfo& f : t->fields) {
      if (f.access == r::Access::Public) continue;
      if (!own && f.access == r::Access::Private) continue;
      const auto* a = f.GetAttribute<UIControlAttribute>();
      if (!a) continue;
      if (f.valueType != a->Kind) {
        Extend::Error("UIComponent: " + t->name + "." + f.name + " is declared with another control kind");
        continue;
      }
      engine::Transform* node = root->Find(a->Path);
      if (!node) Extend::Warn("UIComponent: " + ClassNameOf(this) + " has no node '" + a->Path + "' for " + f.name);
      a->Bind(node ? &node->Object() : nullptr, f.address(self));
      if (a->Matchable) {
        engine::Transform* again = root->Find(a->Path);
        if (auto* rect = again ? again->Object().GetComponent<engine::RectTransform>() : nullptr)
          matchableList_.push_back(rect);
      }
    }
  }
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(UIComponent) {
  using namespace ORVEX::UIFramework;
  engine::reflect::Register<UIBase, UIBase>("UIBase", "ORVEX::UIFramework::UIBase");
  engine::reflect::Register<UIComponent, UIBase>("UIComponent", "ORVEX::UIFramework::UIComponent");
}
