// Developer key bindings.
#include "game/framework/devtools/KeyboardManager.h"

#include "engine/core/Input.h"
#include "engine/core/TypeRegistry.h"
// Up into core/: the developer keys switch the game's state and grant coins.
#include "game/core/GameManager.h"
#include "game/core/MoneyManager.h"
#include "game/framework/Extend.h"

namespace ORVEX::Manager {

namespace {
// Falls back to the number as text when the enum is not registered or the value has no name, so
// the log line can still be written: an unnamed 9 gives "9".
std::string NameOf(SpecialAction a) {
  const engine::reflect::EnumInfo* info = engine::reflect::TypeRegistry::Instance().Enum<SpecialAction>();
  const char* name = info ? info->NameOf(static_cast<int>(a)) : nullptr;
  return name && *name ? name : std::to_string(static_cast<int>(a));
}

// The state is a template argument, so each state has its own parameterless function whose address
// can be bound as a void() delegate.
template <GameState S>
void SwitchTo() {
  GameManager::Instance().Switch(S);
}
void GainMoney() { MoneyManager::Instance().Gain(1000); }
}  // namespace

// The first action for a value creates its list through operator[]; later ones are appended to it.
void KeyboardManager::RegistSpecialAction(SpecialAction specialAction, const engine::Delegate<void()>& action) {
  specialActionMap[specialAction].Add(action);
}

// Scans the rows in order and stops at the first match, logging before anything runs. A row bound
// to None still counts as found and returns true, so the result tells whether the key is bound,
// not whether an action exists for it.
bool KeyboardManager::GetSpecialAction(int key, SpecialAction& specialAction) {
  for (const KeyboardActionMap& row : registKeyAction) {
    if (row.key != key) continue;
    specialAction = row.specialAction;
    Extend::Log(Extend::Colorful("运行" + NameOf(specialAction) + "事件", Extend::Green));
    return true;
  }
  // Overwrites whatever the caller passed in, so a stale action cannot survive a failed lookup.
  specialAction = SpecialAction::None;
  return false;
}

// These are added to the same lists that RegistSpecialAction fills for other callers, so an action
// registered earlier under one of these values runs before the built-in one.
void KeyboardManager::OnStart() {
  using D = engine::Delegate<void()>;
  RegistSpecialAction(SpecialAction::SwitchReady, D::Function(&SwitchTo<GameState::Ready>));
  RegistSpecialAction(SpecialAction::SwitchPlay, D::Function(&SwitchTo<GameState::Playing>));
  RegistSpecialAction(SpecialAction::SwitchPause, D::Function(&SwitchTo<GameState::Pause>));
  RegistSpecialAction(SpecialAction::SwitchFail, D::Function(&SwitchTo<GameState::Fail>));
  RegistSpecialAction(SpecialAction::SwitchComplete, D::Function(&SwitchTo<GameState::Complete>));
  RegistSpecialAction(SpecialAction::GetMoney, D::Function(&GainMoney));
}

void KeyboardManager::OnKeyEvent(const engine::KeyEvent& e) {
  // Only the key going down acts: a quick tap brings its release in the same frame, and that
  // event must not run the action a second time.
  if (!e.down || !engine::Input::AnyKeyDown()) return;
  SpecialAction action = SpecialAction::None;
  if (!GetSpecialAction(e.key, action)) return;
  // Uses find rather than operator[], so pressing a key whose action has nothing registered, such
  // as None by default, adds no empty entry to the map and does nothing.
  auto it = specialActionMap.find(action);
  if (it != specialActionMap.end() && !it->second.Empty()) it->second.Invoke();
}

}  // namespace ORVEX::Manager

EMBER_REGISTER(KeyboardManager) {
  namespace r = engine::reflect;
  // The names and numbers repeat the SpecialAction enum by hand and must be kept in step with it.
  // NameOf reads them for the log, so a value left out here is logged as its number.
  r::RegisterEnum<SpecialAction>("SpecialAction", "SpecialAction",
                                 {{"None", 0},
                                  {"SwitchReady", 1},
                                  {"SwitchPlay", 2},
                                  {"SwitchPause", 3},
                                  {"SwitchFail", 4},
                                  {"SwitchComplete", 5},
                                  {"GetMoney", 6}});
  // The row type is registered along with its two fields because registKeyAction, registered
  // below, is a vector of these rows.
  r::Register<KeyboardActionMap, KeyboardActionMap>("KeyboardActionMap", "KeyboardActionMap")
      .Field("key", &KeyboardActionMap::key)
      .Field("specialAction", &KeyboardActionMap::specialAction);
  r::Register<ORVEX::Manager::KeyboardManager, engine::Component>("KeyboardManager", "ORVEX::Manager::KeyboardManager")
      .Field("registKeyAction", &ORVEX::Manager::KeyboardManager::registKeyAction);
}
