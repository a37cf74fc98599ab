// The naming rules that relate a layout node's name to a control kind, and the "@" mark of
// matchable controls (nodes scaled down on near-square screens). Layout tooling uses them; the
// running game does not.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "game/ui/UIControlRule.h"

namespace ORVEX::UIFramework {

class UIRule : public engine::Asset {
 public:
  static constexpr const char* kDefaultFileName = "UIRule";

  std::vector<UIControlRule> rules;

  // The control kind of the first rule (in order) with a fragment contained in `name1`
  // (case-sensitive); false and an empty `name2` when none matches.
  bool TryGetControlName(std::string_view name1, std::string& name2) const;
  // Every rule's control kind once, in rule order, whose fragments `name` contains.
  bool TryGetControlName(std::string_view name, std::vector<std::string>& names) const;
  // True when `name` contains "@".
  static bool CheckMatchableControl(std::string_view name);
};

}  // namespace ORVEX::UIFramework
