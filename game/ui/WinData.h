// The window data of a panel: which layout template it uses and under which name it is known.
#pragma once
#include <string>

#include "game/ui/WinEnum.h"
#include "game/ui/WinType.h"

namespace ORVEX::UIFramework {

struct WinData {
  // The empty record (enum 0, no path, type 0, no name), answered for unknown panels.
  WinData() = default;
  // `name` is the last segment of `path` (the whole path without "/") plus "Panel":
  // "UI/Complete" gives "CompletePanel".
  WinData(WinEnum e, std::string path, WinType type);

  WinEnum enum_ = static_cast<WinEnum>(0);  // `enum` is a keyword
  std::string path;                         // resource path of the layout template
  WinType type = static_cast<WinType>(0);
  std::string name;

  // "Complete: path => UI/Complete, type => Normal".
  std::string ToString() const;
};

// Member name of a window enum or type ("Complete"); the number for a value without a member.
std::string NameOf(WinEnum e);
std::string NameOf(WinType t);

}  // namespace ORVEX::UIFramework
