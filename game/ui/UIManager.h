// The registry of live panels. Initialize() finds every panel class (the game classes carrying a
// WinAttribute), creates one of each, lets it load and bind its layout and files it under its
// panel name (layout name + "Panel"); afterwards Get<T>() reaches a panel by its class.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/Singleton.h"
#include "game/framework/TypeName.h"
#include "game/ui/UIComponent.h"

namespace ORVEX::UIFramework {

class UIManager : public ORVEX::Manager::Singleton<UIManager> {
  friend class ORVEX::Manager::Singleton<UIManager>;

 public:
  // Creates, binds and files every panel in declaration order, then runs the after-init actions
  // once, in registration order.
  void Initialize();

  // The panel of class T, or nullptr: an unknown class logs "UI dont contains " + its name in red.
  template <class T>
  T* Get() {
    UIComponent* com = Find(ORVEX::ShortTypeName<T>());
    if (!com) {
      LogMissing(ORVEX::ShortTypeName<T>());
      return nullptr;
    }
    return dynamic_cast<T*>(com);
  }

  // Destroys the panel of class T (its layout copy at once), forgets its window data and its
  // entry. Nothing happens for a class that is not filed.
  template <class T>
  void Destory() {
    DestoryByName(ORVEX::ShortTypeName<T>());
  }

  // A new list of the matchable rectangles of all filed panels, in filing order.
  std::vector<engine::RectTransform*> MatchableColleation() const;

  // Keeps `action` to run at the end of Initialize(). It is never run at once, so an action
  // registered after Initialize() has run never runs.
  void RegistAfterUIIInitAction(const engine::Delegate<void()>& action);

  bool Initialized() const { return initialized_; }
  size_t Count() const { return UIMap.size(); }

 private:
  UIManager();
  ~UIManager();

  // Files `com` under its layout name + "Panel"; a taken name keeps its panel and logs
  // "UI has contained " + the name in red.
  void AddUI(UIComponent* com);
  UIComponent* Find(const std::string& key) const;
  void DestoryByName(const std::string& key);
  static void LogMissing(const std::string& key);

  // Filing order matters (MatchableColleation), so a list rather than a hash map.
  std::vector<std::pair<std::string, UIComponent*>> UIMap;
  // Every panel ever created, filed or not: a panel whose name was taken stays alive.
  std::vector<std::unique_ptr<UIComponent>> panels_;
  engine::Action<> onAfterUIInit;
  bool initialized_ = false;
};

}  // namespace ORVEX::UIFramework
