// One naming rule: a layout node whose name contains any of `ruleNames` is a `controlName`.
#pragma once
#include <string>
#include <vector>

namespace ORVEX::UIFramework {

struct UIControlRule {
  std::string controlName;
  std::vector<std::string> ruleNames;
};

}  // namespace ORVEX::UIFramework
