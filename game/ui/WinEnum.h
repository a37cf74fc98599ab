// Identity of a window (panel). Each member carries a remark for people reading the data; the
// remarks are declared in WinEnum.cpp and read back with AttributeHelp<RemarkAttribute>.
#pragma once
#include <cstdint>

namespace ORVEX::UIFramework {

enum class WinEnum : std::int32_t {
  None = 100,  // 空: a panel class without window data of its own
  Main = 101,
  Pause = 102,
  Setting = 103,
  Test = 104,
  Fail = 105,
  Complete = 106,
  Play = 107,
  Transition = 108,
};

}  // namespace ORVEX::UIFramework
