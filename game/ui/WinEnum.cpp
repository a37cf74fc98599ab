// Registration of the window enums, with the remark each member carries.
#include "game/ui/WinEnum.h"

#include "engine/core/TypeRegistry.h"
#include "game/ui/AttributeHelp.h"
#include "game/ui/RemarkAttribute.h"
#include "game/ui/WinType.h"

// Runs as one registration step: it gives the reflection registry the member names and numbers of
// both window enums, then walks two tables and attaches a RemarkAttribute to each listed member. A
// new enum member touches both halves, its name and number above and its remark below.
EMBER_REGISTER(WinEnum) {
  using namespace ORVEX::UIFramework;
  // Names and numbers are spelled out by hand rather than taken from the enumerators, so they have
  // to be kept equal to WinEnum.h; Complete, for example, is 106 in both places.
  engine::reflect::RegisterEnum<WinEnum>("WinEnum", "ORVEX::UIFramework::WinEnum",
                                         {{"None", 100},
                                          {"Main", 101},
                                          {"Pause", 102},
                                          {"Setting", 103},
                                          {"Test", 104},
                                          {"Fail", 105},
                                          {"Complete", 106},
                                          {"Play", 107},
                                          {"Transition", 108}});
  engine::reflect::RegisterEnum<WinType>("WinType", "ORVEX::UIFramework::WinType",
                                         {{"None", 200}, {"Normal", 201}, {"Interlude", 202}, {"Notify", 203}});

  // Keyed by the enumerator itself, so a renumbered member keeps its remark.
  const std::pair<WinEnum, const char*> enumRemarks[] = {
      {WinEnum::None, "空"},          {WinEnum::Main, "主界面"},     {WinEnum::Pause, "暂停界面"},
      {WinEnum::Setting, "设置界面"}, {WinEnum::Test, "测试"},       {WinEnum::Fail, "失败"},
      {WinEnum::Complete, "完成，成功"}, {WinEnum::Play, "游玩界面"}, {WinEnum::Transition, "过渡页面"},
  };
  for (const auto& [member, remark] : enumRemarks) EnumMemberAttributes::Add(member, RemarkAttribute::Make(remark));

  const std::pair<WinType, const char*> typeRemarks[] = {
      {WinType::None, "空"},
      {WinType::Normal, "正常UI 隐藏游戏本体"},
      {WinType::Interlude, "过场 与游戏并存 并且可以操控（过场动画等）"},
      {WinType::Notify, "过场 与游戏并存 屏幕一边通知"},
  };
  for (const auto& [member, remark] : typeRemarks) EnumMemberAttributes::Add(member, RemarkAttribute::Make(remark));
}
