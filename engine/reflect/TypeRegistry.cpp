// The type registry and field copying for clones.
#include "engine/reflect/TypeRegistry.h"

#include <cstring>

#include "engine/core/Curve.h"
#include "engine/core/World.h"

namespace engine::reflect {

// Keeps run-time descriptions of C++ types and uses them to copy fields between objects. Add
// registers a description, and lookups by type or name return pointers into the registry. A type
// reaches its base through Base, which resolves the link on first need. CopyFields collects the
// fields along that chain and hands the serialized ones to CopyOne, which switches on the field
// kind and comes back to CopyFields for structs. Object references pass through the clone map, so
// links inside a cloned group lead to the clones.
const char* EnumInfo::NameOf(int v) const {
  for (const auto& m : members)
    if (m.second == v) return m.first.c_str();
  return nullptr;
}
bool EnumInfo::ValueOf(std::string_view name, int& out) const {
  for (const auto& m : members)
    if (m.first == name) {
      out = m.second;
      return true;
    }
  return false;
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry r;
  return r;
}

// Replacement assigns into the existing object, so TypeInfo pointers handed out earlier and cached
// base links stay valid, but FieldInfo pointers into the replaced entry do not.
TypeInfo& TypeRegistry::Add(TypeInfo info) {
  for (auto& t : types_)
    if (t->type == info.type) {
      *t = std::move(info);  // re-registration replaces (keeps the first position)
      return *t;
    }
  types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
  order_.push_back(types_.back().get());
  return *types_.back();
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
  for (const auto& ti : types_)
    if (ti->type == t) return ti.get();
  return nullptr;
}
const TypeInfo* TypeRegistry::FindByFullName(std::string_view n) const {
  for (const TypeInfo* t : order_)
    if (t->fullName == n) return t;
  return nullptr;
}
const TypeInfo* TypeRegistry::FindByShortName(std::string_view n) const {
  // Short names may repeat; the first type registered wins.
  for (const TypeInfo* t : order_)
    if (t->name == n) return t;
  return nullptr;
}
const TypeInfo* TypeRegistry::FindByName(std::string_view n) const {
  if (const TypeInfo* t = FindByFullName(n)) return t;
  return FindByShortName(n);
}

const TypeInfo* TypeInfo::Base() const {
  // A baseType of void means no base. A failed lookup is not cached, so a base may be registered
  // after its derived type.
  if (!base && baseType != std::type_index(typeid(void))) base = TypeRegistry::Instance().Find(baseType);
  return base;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  // Compares addresses, so `other` must be the registry's own entry and not a copy.
  for (const TypeInfo* t = this; t; t = t->Base())
    if (t == &other) return true;
  return false;
}

void TypeInfo::AllFields(std::vector<const FieldInfo*>& out) const {
  if (const TypeInfo* b = Base()) b->AllFields(out);
  for (const auto& f : fields) out.push_back(&f);
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // Searches from the derived type upwards, so a derived field hides a base field of the same
  // name.
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

namespace {
Object* Remap(Object* o, const CloneMap& map) {
  if (!o) return nullptr;
  // A target outside the cloned group has no entry, so the clone keeps pointing at the original.
  if (Object* m = map.Find(o)) return m;
  return o;
}

void CopyOne(const FieldInfo& f, void* dstField, const void* srcField, const CloneMap& map) {
  switch (f.kind) {
    case FieldKind::Int: *static_cast<int*>(dstField) = *static_cast<const int*>(srcField); break;
    case FieldKind::Float: *static_cast<float*>(dstField) = *static_cast<const float*>(srcField); break;
    case FieldKind::Bool: *static_cast<bool*>(dstField) = *static_cast<const bool*>(srcField); break;
    case FieldKind::String: *static_cast<std::string*>(dstField) = *static_cast<const std::string*>(srcField); break;
    case FieldKind::Vec2: *static_cast<glm::vec2*>(dstField) = *static_cast<const glm::vec2*>(srcField); break;
    case FieldKind::Vec3: *static_cast<glm::vec3*>(dstField) = *static_cast<const glm::vec3*>(srcField); break;
    case FieldKind::Vec4: *static_cast<glm::vec4*>(dstField) = *static_cast<const glm::vec4*>(srcField); break;
    case FieldKind::Quat: *static_cast<glm::quat*>(dstField) = *static_cast<const glm::quat*>(srcField); break;
    // Enums differ in width, so the registered byte count is copied.
    case FieldKind::Enum: std::memcpy(dstField, srcField, static_cast<size_t>(f.enumSize)); break;
    case FieldKind::FloatList:
      *static_cast<std::vector<float>*>(dstField) = *static_cast<const std::vector<float>*>(srcField);
      break;
    case FieldKind::Curve: *static_cast<Curve*>(dstField) = *static_cast<const Curve*>(srcField); break;
    case FieldKind::Ref: f.setRef(dstField, Remap(f.getRef(srcField), map)); break;
    case FieldKind::RefList: {
      const size_t n = f.size(srcField);
      // Resize before taking element addresses, since resizing may move the storage.
      f.resize(dstField, n);
      for (size_t i = 0; i < n; ++i)
        f.setRef(f.element(dstField, i), Remap(f.getRef(f.element(const_cast<void*>(srcField), i)), map));
      break;
    }
    case FieldKind::Struct: {
      if (const TypeInfo* st = TypeRegistry::Instance().Find(f.refType)) CopyFields(*st, dstField, srcField, map);
      break;
    }
    case FieldKind::StructList: {
      const TypeInfo* st = TypeRegistry::Instance().Find(f.refType);
      const size_t n = f.size(srcField);
      f.resize(dstField, n);
      // With an unregistered element type the list gets its length but no element contents.
      if (st)
        for (size_t i = 0; i < n; ++i)
          CopyFields(*st, f.element(dstField, i), f.element(const_cast<void*>(srcField), i), map);
      break;
    }
  }
}
}  // namespace

void CopyFields(const TypeInfo& info, void* dst, const void* src, const CloneMap& map) {
  std::vector<const FieldInfo*> fields;
  info.AllFields(fields);
  for (const FieldInfo* f : fields) {
    // Skipped fields keep whatever value dst already had.
    if (!f->serialized) continue;
    CopyOne(*f, f->address(dst), f->address(const_cast<void*>(src)), map);
  }
}

}  // namespace engine::reflect
