// A layout node named together with its path below the panel root (for layout tooling).
#pragma once
#include <string>

namespace ORVEX::UIFramework {

struct UINode {
  UINode() = default;
  UINode(std::string name, std::string path) : name(std::move(name)), path(std::move(path)) {}
  std::string name;
  std::string path;
};

}  // namespace ORVEX::UIFramework
