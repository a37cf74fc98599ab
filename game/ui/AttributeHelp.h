// Reads declarations back from the type registry: the game classes that carry a declaration kind
// directly, creating a class by name, and declarations on enum members (which the registry does
// not hold itself, so they are kept here).
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/ReflectionHelp.h"

namespace ORVEX::UIFramework {

// Declarations attached to enum members, by (enum type, member value).
class EnumMemberAttributes {
 public:
  template <class E>
  static void Add(E member, std::shared_ptr<const engine::reflect::Attribute> attribute) {
    Add(std::type_index(typeid(E)), static_cast<int>(member), std::move(attribute));
  }
  static void Add(std::type_index enumType, int value, std::shared_ptr<const engine::reflect::Attribute> attribute);
  // The declarations of one member; empty when it has none.
  static const std::vector<std::shared_ptr<const engine::reflect::Attribute>>& Of(std::type_index enumType,
                                                                                  int value);
};

template <class T>
class AttributeHelp {
 public:
  using Attributes = std::vector<std::shared_ptr<const engine::reflect::Attribute>>;

  // The game's own classes that carry a T (or a kind derived from T) directly, not through a
  // base class, in declaration order: by the declaration's `order` when it has one, then in
  // registration order.
  static std::vector<const engine::reflect::TypeInfo*> Handle() {
    std::vector<const engine::reflect::TypeInfo*> out;
    for (const engine::reflect::TypeInfo* t : engine::reflect::TypeRegistry::Instance().Types())
      if (t && DLLExtend::IsGameType(*t) && IsMyAttribute(t->attributes))
        out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [](const engine::reflect::TypeInfo* a, const engine::reflect::TypeInfo* b) {
      return OrderOf(*a) < OrderOf(*b);
    });
    return out;
  }

  // True when some declaration in the list is a T.
  static bool IsMyAttribute(const Attributes& attrs) {
    for (const auto& a : attrs)
      if (dynamic_cast<const T*>(a.get())) return true;
    return false;
  }

  // The first T declared directly on `type`, or nullptr.
  static const T* Of(const engine::reflect::TypeInfo& type) { return type.GetAttribute<T>(); }

  // A new object of the game class with `type`'s full name; nullptr when there is none.
  static std::unique_ptr<engine::Reflected> Type2Obj(const engine::reflect::TypeInfo* type) {
    if (!type) return nullptr;
    const engine::reflect::TypeInfo* found = engine::reflect::TypeRegistry::Instance().FindByFullName(type->fullName);
    if (!found || !DLLExtend::IsGameType(*found)) return nullptr;
    return ReflectionHelp::CreateInstance<engine::Reflected>(found);
  }

  // The T declared on the member of enum E whose value is `enumObj`. A value without a member,
  // or a member with more than one T, is an error: it is logged and nullptr is returned. A
  // member without a T gives nullptr quietly.
  template <class E>
  static const T* GetAttribute(E enumObj) {
    const engine::reflect::EnumInfo* info = engine::reflect::TypeRegistry::Instance().Enum<E>();
    const int value = static_cast<int>(enumObj);
    const char* name = info ? info->NameOf(value) : nullptr;
    if (!name || !*name) {
      engine::Log::Error("GetAttribute: no member of the enumeration has the value " + std::to_string(value));
      return nullptr;
    }
    const T* found = nullptr;
    for (const auto& a : EnumMemberAttributes::Of(typeid(E), value)) {
      const T* t = dynamic_cast<const T*>(a.get());
      if (!t) continue;
      if (found) {
        engine::Log::Error(std::string("GetAttribute: more than one declaration of that kind on member ") + name);
        return nullptr;
      }
      found = t;
    }
    return found;
  }

 private:
  static int OrderOf(const engine::reflect::TypeInfo& type) {
    if constexpr (requires(const T& a) { a.order; }) {
      const T* a = type.GetAttribute<T>();
      return a ? a->order : 0;
    } else {
      return 0;
    }
  }
};

}  // namespace ORVEX::UIFramework
