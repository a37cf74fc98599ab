// Objects made from type information, and the lookup of one of the game's own types by class
// name (UI components are created this way from their names).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/TypeRegistry.h"

class ReflectionHelp {
 public:
  // A new default-constructed object of `type` as a T; nullptr when the type cannot be created
  // or is not a T.
  template <class T>
  static std::unique_ptr<T> CreateInstance(const engine::reflect::TypeInfo* type) {
    if (!type || !type->create) return nullptr;
    std::unique_ptr<engine::Reflected> made(type->create());
    T* t = dynamic_cast<T*>(made.get());
    if (!t) return nullptr;
    made.release();
    return std::unique_ptr<T>(t);
  }
};

class DLLExtend {
 public:
  // The module that holds the game's own types: every registered type outside the engine.
  static inline const std::string DLLName = "Emberline.Game";

  // The first game type (in registration order) whose name without namespace is `className`;
  // nullptr when none.
  static const engine::reflect::TypeInfo* GetConfigTypeByAssembley(std::string_view className);
  // Whether a registered type belongs to the game rather than the engine.
  static bool IsGameType(const engine::reflect::TypeInfo& type);
};
