// Matching node names against the naming rules.
#include "game/ui/UIRule.h"

#include "engine/core/TypeRegistry.h"

namespace ORVEX::UIFramework {

namespace {
bool Matches(std::string_view name, const UIControlRule& rule) {
  for (const std::string& fragment : rule.ruleNames)
    if (name.find(fragment) != std::string_view::npos) return true;
  return false;
}
}  // namespace

bool UIRule::TryGetControlName(std::string_view name1, std::string& name2) const {
  for (const UIControlRule& rule : rules) {
    if (Matches(name1, rule)) {
      name2 = rule.controlName;
      return true;
    }
  }
  name2.clear();
  return false;
}

bool UIRule::TryGetControlName(std::string_view name, std::vector<std::string>& names) const {
  names.clear();
  for (const UIControlRule& rule : rules)
    if (Matches(name, rule)) names.push_back(rule.controlName);
  return !names.empty();
}

bool UIRule::CheckMatchableControl(std::string_view name) { return name.find('@') != std::string_view::npos; }

}  // namespace ORVEX::UIFramework

// Data files can hold the rule table's control names; the fragment lists are strings, a field
// kind the data loader does not read, so tooling fills them in code.
EMBER_REGISTER(UIRule) {
  using namespace ORVEX::UIFramework;
  engine::reflect::Register<UIControlRule, UIControlRule>("UIControlRule", "ORVEX::UIFramework::UIControlRule")
      .Field("controlName", &UIControlRule::controlName);
  engine::reflect::Register<UIRule, engine::Asset>("UIRule", "ORVEX::UIFramework::UIRule")
      .Field("rules", &UIRule::rules);
}
