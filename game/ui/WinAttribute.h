// Declares on a panel class which window it is and which layout template it loads. The UI
// manager creates one instance of every class that carries one directly.
//
// `order` is the class's place in the order in which the panels are created (and so stacked
// under the UI root): the static registrations of different files run in link order, which must
// not decide which panel draws over which. Classes with equal order keep registration order.
#pragma once
#include <memory>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "game/ui/WinData.h"

namespace ORVEX::UIFramework {

class WinAttribute : public engine::reflect::Attribute {
 public:
  WinAttribute(WinEnum e, std::string path, WinType type, int order = 0)
      : Data(e, std::move(path), type), order(order) {}

  WinData Data;
  int order = 0;

  static std::shared_ptr<const WinAttribute> Make(WinEnum e, std::string path, WinType type, int order) {
    return std::make_shared<const WinAttribute>(e, std::move(path), type, order);
  }
};

}  // namespace ORVEX::UIFramework
