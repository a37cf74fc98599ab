// The window data of every live panel, by panel identity. The UI manager registers each panel
// when it creates it and removes it when the panel is destroyed.
#pragma once
#include <map>

#include "game/framework/Singleton.h"
#include "game/ui/UIBase.h"
#include "game/ui/WinData.h"

namespace ORVEX::UIFramework {

class UIDataManager : public ORVEX::Manager::Singleton<UIDataManager> {
  friend class ORVEX::Manager::Singleton<UIDataManager>;

 public:
  // Stores `data` for `com`; a panel already present keeps its first record and the error
  // "ComMap contains {class}" is logged.
  void Register(const UIBase* com, const WinData& data);
  // The record of `com`; for an unknown panel the error "ComMap dont contain {class}" and an
  // empty record.
  WinData GetUIData(const UIBase* com) const;
  // Forgets `com`; an unknown panel logs "ComMap dont contain {class}".
  void Remove(const UIBase* com);

  bool Contains(const UIBase* com) const { return ComDataMap.count(com) != 0; }
  size_t Count() const { return ComDataMap.size(); }

 private:
  UIDataManager() = default;
  ~UIDataManager() = default;

  std::map<const UIBase*, WinData> ComDataMap;
};

// The registered short class name of `com`'s type ("PlayPanel"), else its C++ name.
std::string ClassNameOf(const UIBase* com);

}  // namespace ORVEX::UIFramework
