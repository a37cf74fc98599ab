// Run-time type information of the engine's and the game's own types: create by name, find a
// type by full or short name, registration order, attributes on types and fields, and field
// descriptors that the loaders and the cloner use to read scene data into objects.
//
// Register a type from its own .cpp file (see EMBER_REGISTER at the end):
//   EMBER_REGISTER(HeadNode) {
//     engine::reflect::Register<HeadNode, engine::Component>("HeadNode", "HeadNode")
//         .Field("moveSpeed", &HeadNode::moveSpeed)
//         .Field("addValue", &HeadNode::addValue);
//   }
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Curve;
}  // namespace engine

namespace engine::reflect {

class Attribute {
 public:
  virtual ~Attribute() = default;
};

// On a list of "asset:" references: an entry whose file cannot be loaded is reported and left
// out (none in its place) instead of failing the whole file, so one bad file among many does not
// take the others with it.
class LeaveOutUnloadable : public Attribute {
 public:
  static std::shared_ptr<const Attribute> Make() { return std::make_shared<const LeaveOutUnloadable>(); }
};

enum class Access { Public, Protected, Private };

enum class FieldKind {
  Int, Float, Bool, String, Vec2, Vec3, Vec4, Quat, Enum,
  Ref,        // Ref<T> to a scene object, component or asset (refType says which)
  RefList,    // std::vector<Ref<T>>
  FloatList,  // std::vector<float>
  StringList, // std::vector<std::string>
  Curve,      // engine::Curve
  StructList, // std::vector<S> of a registered plain struct
  Struct,     // a registered plain struct held by value
};

struct TypeInfo;

struct EnumInfo {
  std::vector<std::pair<std::string, int>> members;  // name, value in declaration order
  const char* NameOf(int v) const;
  bool ValueOf(std::string_view name, int& out) const;
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  Access access = Access::Public;
  bool serialized = true;               // read from scene data and copied by clones
  std::type_index valueType = typeid(void);  // the C++ type of the field
  std::type_index refType = typeid(void);    // Ref / RefList / Struct(List) element type
  const EnumInfo* enumInfo = nullptr;
  int enumSize = 4;                     // bytes of an Enum field
  std::function<void*(void*)> address;  // field address within an object of the declaring type
  // Ref fields: read and write the referenced object (write checks the type, false on mismatch).
  std::function<Object*(const void* field)> getRef;
  std::function<bool(void* field, Object* value)> setRef;
  // List fields: element count, resize, element address.
  std::function<size_t(const void* field)> size;
  std::function<void(void* field, size_t n)> resize;
  std::function<void*(void* field, size_t i)> element;
  std::vector<std::shared_ptr<const Attribute>> attributes;

  template <class A>
  const A* GetAttribute() const {
    for (const auto& a : attributes)
      if (auto* t = dynamic_cast<const A*>(a.get())) return t;
    return nullptr;
  }
};

enum class TypeKind { Component, Asset, Plain, Struct };

struct TypeInfo {
  std::string name;      // short name, e.g. "HeadNode"
  std::string fullName;  // with namespace, e.g. "ORVEX.UIFramework.PlayPanel"
  std::type_index type = typeid(void);
  TypeKind kind = TypeKind::Plain;
  mutable const TypeInfo* base = nullptr;  // resolved from baseType on first use
  std::type_index baseType = typeid(void);
  std::function<Reflected*()> create;  // new default instance (nullptr for abstract types)
  std::function<void*()> createStruct; // structs only
  std::vector<FieldInfo> fields;       // own fields in declaration order
  std::vector<std::shared_ptr<const Attribute>> attributes;
  const EnumInfo* enumInfo = nullptr;  // enums registered as types
  std::shared_ptr<const EnumInfo> enumStorage;

  template <class A>
  const A* GetAttribute() const {
    for (const auto& a : attributes)
      if (auto* t = dynamic_cast<const A*>(a.get())) return t;
    return nullptr;
  }
  const TypeInfo* Base() const;
  bool IsA(const TypeInfo& other) const;
  // Base fields first, then own, each group in declaration order.
  void AllFields(std::vector<const FieldInfo*>& out) const;
  const FieldInfo* FindField(std::string_view name) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  TypeInfo& Add(TypeInfo info);
  const TypeInfo* Find(std::type_index t) const;
  const TypeInfo* FindByName(std::string_view nameOrFullName) const;  // full name first, then short
  const TypeInfo* FindByShortName(std::string_view name) const;
  const TypeInfo* FindByFullName(std::string_view name) const;
  const std::vector<const TypeInfo*>& Types() const { return order_; }  // registration order

  template <class E>
  const EnumInfo* Enum() const {
    const TypeInfo* t = Find(typeid(E));
    return t ? t->enumInfo : nullptr;
  }

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::vector<const TypeInfo*> order_;
  // Look-ups by C++ type and by name without walking every type: a type_index compares by its
  // name's characters, and loading or cloning an object tree asks for each of its components.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, const TypeInfo*, NameHash, std::equal_to<>>;
  void IndexNames(const TypeInfo& t);
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  NameIndex byFullName_, byShortName_;  // the first registered of a name, as a walk in order finds
};

// ---- field type traits -----------------------------------------------------------------------

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class C, class F>
void FillFieldInfo(FieldInfo& fi, F C::*member);

// Builder returned by Register: chains fields and attributes.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  template <class F>
  TypeBuilder& Field(const char* name, F T::*member, Access access = Access::Public) {
    FieldInfo fi;
    fi.name = name;
    fi.access = access;
    FillFieldInfo<T, F>(fi, member);
    info_->fields.push_back(std::move(fi));
    return *this;
  }
  // A field the framework reads through attributes only (not scene data, not cloned).
  template <class F>
  TypeBuilder& Declared(const char* name, F T::*member, Access access,
                        std::shared_ptr<const Attribute> attribute) {
    FieldInfo fi;
    fi.name = name;
    fi.access = access;
    fi.serialized = false;
    fi.valueType = typeid(F);
    fi.address = [member](void* obj) -> void* { return &(static_cast<T*>(obj)->*member); };
    if (attribute) fi.attributes.push_back(std::move(attribute));
    info_->fields.push_back(std::move(fi));
    return *this;
  }
  TypeBuilder& FieldAttribute(std::shared_ptr<const Attribute> a) {
    info_->fields.back().attributes.push_back(std::move(a));
    return *this;
  }
  TypeBuilder& Attr(std::shared_ptr<const Attribute> a) {
    info_->attributes.push_back(std::move(a));
    return *this;
  }
  TypeInfo& Info() { return *info_; }

 private:
  TypeInfo* info_;
};

template <class T, class Base>
TypeBuilder<T> Register(const char* name, const char* fullName) {
  TypeInfo info;
  info.name = name;
  info.fullName = fullName;
  info.type = typeid(T);
  info.baseType = std::is_same_v<T, Base> ? std::type_index(typeid(void)) : std::type_index(typeid(Base));
  if constexpr (std::is_base_of_v<Reflected, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.create = [] { return static_cast<Reflected*>(new T()); };
  }
  if constexpr (std::is_base_of_v<Component, T>) {
    info.kind = TypeKind::Component;
  } else if constexpr (std::is_base_of_v<Asset, T>) {
    info.kind = TypeKind::Asset;
  } else if constexpr (std::is_base_of_v<Reflected, T>) {
    info.kind = TypeKind::Plain;
  } else {
    info.kind = TypeKind::Struct;
    if constexpr (std::is_default_constructible_v<T>) info.createStruct = [] { return static_cast<void*>(new T()); };
  }
  return TypeBuilder<T>(TypeRegistry::Instance().Add(std::move(info)));
}

// Enumerations: names and values in declaration order.
template <class E>
void RegisterEnum(const char* name, const char* fullName, std::vector<std::pair<std::string, int>> members) {
  TypeInfo info;
  info.name = name;
  info.fullName = fullName;
  info.type = typeid(E);
  info.kind = TypeKind::Struct;
  auto ei = std::make_shared<const EnumInfo>(EnumInfo{std::move(members)});
  info.enumInfo = ei.get();
  info.enumStorage = std::move(ei);
  TypeRegistry::Instance().Add(std::move(info));
}

template <class C, class F>
void FillFieldInfo(FieldInfo& fi, F C::*member) {
  fi.valueType = typeid(F);
  fi.address = [member](void* obj) -> void* { return &(static_cast<C*>(obj)->*member); };
  if constexpr (std::is_same_v<F, int>) fi.kind = FieldKind::Int;
  else if constexpr (std::is_same_v<F, float>) fi.kind = FieldKind::Float;
  else if constexpr (std::is_same_v<F, bool>) fi.kind = FieldKind::Bool;
  else if constexpr (std::is_same_v<F, std::string>) fi.kind = FieldKind::String;
  else if constexpr (std::is_same_v<F, glm::vec2>) fi.kind = FieldKind::Vec2;
  else if constexpr (std::is_same_v<F, glm::vec3>) fi.kind = FieldKind::Vec3;
  else if constexpr (std::is_same_v<F, glm::vec4>) fi.kind = FieldKind::Vec4;
  else if constexpr (std::is_same_v<F, glm::quat>) fi.kind = FieldKind::Quat;
  else if constexpr (std::is_enum_v<F>) {
    fi.kind = FieldKind::Enum;
    fi.enumSize = sizeof(F);
    fi.refType = typeid(F);
  } else if constexpr (IsRef<F>::value) {
    using Target = typename IsRef<F>::Target;
    fi.kind = FieldKind::Ref;
    fi.refType = typeid(Target);
    fi.getRef = [](const void* f) -> Object* { return static_cast<const F*>(f)->Get(); };
    fi.setRef = [](void* f, Object* v) -> bool {
      if (!v) {
        *static_cast<F*>(f) = nullptr;
        return true;
      }
      auto* t = dynamic_cast<Target*>(v);
      if (!t) return false;
      *static_cast<F*>(f) = t;
      return true;
    };
  } else if constexpr (IsVector<F>::value) {
    using E = typename IsVector<F>::Element;
    fi.size = [](const void* f) { return static_cast<const F*>(f)->size(); };
    fi.resize = [](void* f, size_t n) { static_cast<F*>(f)->resize(n); };
    fi.element = [](void* f, size_t i) -> void* { return &(*static_cast<F*>(f))[i]; };
    if constexpr (std::is_same_v<E, float>) {
      fi.kind = FieldKind::FloatList;
    } else if constexpr (std::is_same_v<E, std::string>) {
      fi.kind = FieldKind::StringList;
    } else if constexpr (IsRef<E>::value) {
      using Target = typename IsRef<E>::Target;
      fi.kind = FieldKind::RefList;
      fi.refType = typeid(Target);
      fi.getRef = [](const void* e) -> Object* { return static_cast<const E*>(e)->Get(); };
      fi.setRef = [](void* e, Object* v) -> bool {
        if (!v) {
          *static_cast<E*>(e) = nullptr;
          return true;
        }
        auto* t = dynamic_cast<Target*>(v);
        if (!t) return false;
        *static_cast<E*>(e) = t;
        return true;
      };
    } else {
      fi.kind = FieldKind::StructList;
      fi.refType = typeid(E);
    }
  } else if constexpr (std::is_same_v<F, engine::Curve>) {
    fi.kind = FieldKind::Curve;
  } else {
    fi.kind = FieldKind::Struct;
    fi.refType = typeid(F);
  }
}

}  // namespace engine::reflect

#define EMBER_REFLECT_CONCAT2(a, b) a##b
#define EMBER_REFLECT_CONCAT(a, b) EMBER_REFLECT_CONCAT2(a, b)
// Registers a type at start-up from its own translation unit; the body after the macro chains
// calls Register<T, Base>(...) and its .Field(...) calls (example at the top of this file).
#define EMBER_REGISTER(Tag)                                                            \
  static void EMBER_REFLECT_CONCAT(ember_register_, Tag)();                            \
  namespace {                                                                          \
  const bool EMBER_REFLECT_CONCAT(ember_registered_, Tag) =                            \
      (EMBER_REFLECT_CONCAT(ember_register_, Tag)(), true);                            \
  }                                                                                    \
  static void EMBER_REFLECT_CONCAT(ember_register_, Tag)()
