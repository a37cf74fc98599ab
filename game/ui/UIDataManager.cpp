// Window data per live panel.
#include "game/ui/UIDataManager.h"

#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"

namespace ORVEX::UIFramework {

std::string ClassNameOf(const UIBase* com) {
  if (!com) return "null";
  // typeid on the dereferenced pointer yields the concrete panel class rather than UIBase, so
  // `com` must point to a live object here.
  if (const auto* t = engine::reflect::TypeRegistry::Instance().Find(typeid(*com))) return t->name;
  return ORVEX::StripNamespaces(ORVEX::ReadableTypeName(typeid(*com).name()));
}

void UIDataManager::Register(const UIBase* com, const WinData& data) {
  if (ComDataMap.count(com)) {
    Extend::Error("ComMap contains " + ClassNameOf(com));
    return;
  }
  // The map holds its own copy of `data`, keyed by address, so the caller's record may change or
  // go away afterwards.
  ComDataMap.emplace(com, data);
}

WinData UIDataManager::GetUIData(const UIBase* com) const {
  auto it = ComDataMap.find(com);
  if (it != ComDataMap.end()) return it->second;
  Extend::Error("ComMap dont contain " + ClassNameOf(com));
  return WinData();
}

void UIDataManager::Remove(const UIBase* com) {
  auto it = ComDataMap.find(com);
  if (it == ComDataMap.end()) {
    // Naming an unknown panel dereferences it, so pass null or a panel not yet destroyed.
    Extend::Error("ComMap dont contain " + ClassNameOf(com));
    return;
  }
  ComDataMap.erase(it);
}

}  // namespace ORVEX::UIFramework
