// The game's types are those registered outside the engine: judged by the C++ type itself, so a
// registered name without the "engine::" prefix (some engine types use "engine." or none) does not
// make an engine type look like the game's.
#include "game/framework/ReflectionHelp.h"

#include "game/framework/TypeName.h"

namespace {
bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool DLLExtend::IsGameType(const engine::reflect::TypeInfo& type) {
  if (StartsWith(type.fullName, "engine::") || StartsWith(type.fullName, "engine.")) return false;
  return !ORVEX::InNamespace(type.type.name(), "engine");
}

const engine::reflect::TypeInfo* DLLExtend::GetConfigTypeByAssembley(std::string_view className) {
  for (const engine::reflect::TypeInfo* t : engine::reflect::TypeRegistry::Instance().Types())
    if (t && t->name == className && IsGameType(*t)) return t;
  return nullptr;
}
