// Window data records and the names of window enums and types.
#include "game/ui/WinData.h"

#include "engine/core/TypeRegistry.h"

namespace ORVEX::UIFramework {

namespace {
// Builds window records from a template path and turns enum values into readable text. MemberName
// prefers the registered member name and falls back to the decimal value when the enum or the
// member is unknown.
template <class E>
std::string MemberName(E value) {
  const engine::reflect::EnumInfo* info = engine::reflect::TypeRegistry::Instance().Enum<E>();
  const char* name = info ? info->NameOf(static_cast<int>(value)) : nullptr;
  if (name && *name) return name;
  return std::to_string(static_cast<int>(value));
}
}  // namespace

WinData::WinData(WinEnum e, std::string p, WinType t) : enum_(e), path(std::move(p)), type(t) {
  const size_t slash = path.rfind('/');
  // "UI/Play" has its slash at index 2, so the name becomes "PlayPanel". A path without a slash is
  // used whole, and an empty one gives just "Panel".
  name = (slash == std::string::npos ? path : path.substr(slash + 1)) + "Panel";
}

std::string WinData::ToString() const {
  return NameOf(enum_) + ": path => " + path + ", type => " + NameOf(type);
}

std::string NameOf(WinEnum e) { return MemberName(e); }
std::string NameOf(WinType t) { return MemberName(t); }

}  // namespace ORVEX::UIFramework
