// The type registry: types by name and in registration order, their fields and attributes.
#include "engine/core/TypeRegistry.h"

namespace engine::reflect {

// Returns the first declared name when several share a value, or null when none matches; the
// pointer belongs to the string in members.
const char* EnumInfo::NameOf(int v) const {
  for (const auto& m : members)
    if (m.second == v) return m.first.c_str();
  return nullptr;
}
// On failure, out keeps its previous value.
bool EnumInfo::ValueOf(std::string_view name, int& out) const {
  for (const auto& m : members)
    if (m.first == name) {
      out = m.second;
      return true;
    }
  return false;
}

TypeRegistry& TypeRegistry::Instance() {
  // Built on the first call, so registrations made during static initialization work whichever
  // source file runs first.
  static TypeRegistry r;
  return r;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
  // Assigning into the existing object keeps its address, so order_, byType_ and the bases cached
  // by derived types still point to it.
  if (auto it = byType_.find(info.type); it != byType_.end()) {
    *it->second = std::move(info);  // re-registration replaces (keeps the first position)
    // Its names may have changed: index them again in registration order.
    byFullName_.clear();
    byShortName_.clear();
    for (const TypeInfo* t : order_) IndexNames(*t);
    return *it->second;
  }
  // Each TypeInfo has its own allocation because the indexes hold raw pointers, which must survive
  // types_ growing.
  types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
  TypeInfo& added = *types_.back();
  order_.push_back(&added);
  byType_.emplace(added.type, &added);
  IndexNames(added);
  return added;
}

// emplace leaves an existing key alone, so the earliest registered type keeps a duplicated name.
void TypeRegistry::IndexNames(const TypeInfo& t) {
  byFullName_.emplace(t.fullName, &t);
  byShortName_.emplace(t.name, &t);
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
  const auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::FindByFullName(std::string_view n) const {
  const auto it = byFullName_.find(n);
  return it == byFullName_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::FindByShortName(std::string_view n) const {
  const auto it = byShortName_.find(n);
  return it == byShortName_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::FindByName(std::string_view n) const {
  if (const TypeInfo* t = FindByFullName(n)) return t;
  return FindByShortName(n);
}

const TypeInfo* TypeInfo::Base() const {
  // A failed look-up stays null and is retried on the next call, so a base may be registered after
  // its derived type.
  if (!base && baseType != std::type_index(typeid(void))) base = TypeRegistry::Instance().Find(baseType);
  return base;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    if (t == &other) return true;
  return false;
}

// Appends without clearing out; the pointers lead into each type's fields vector and dangle if it
// reallocates.
void TypeInfo::AllFields(std::vector<const FieldInfo*>& out) const {
  if (const TypeInfo* b = Base()) b->AllFields(out);
  for (const auto& f : fields) out.push_back(&f);
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // Walks from derived to base, so a derived field hides a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

}  // namespace engine::reflect
