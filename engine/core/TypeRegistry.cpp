// The type registry: types by name and in registration order, their fields and attributes.
#include "engine/core/TypeRegistry.h"

namespace engine::reflect {

// Keeps one TypeInfo per C++ type and answers lookups by linear search, in registration order for
// names. Base types are stored as type ids and linked to their entries on first use, and the
// inheritance and field queries follow those links from derived to base.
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
  // Built on the first call, so start-up registrations in other source files can run in whatever
  // order.
  static TypeRegistry r;
  return r;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
  // Overwriting in place keeps the entry's address, so pointers in order_ and cached bases stay
  // valid.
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
  for (const TypeInfo* t : order_)
    if (t->name == n) return t;
  return nullptr;
}
const TypeInfo* TypeRegistry::FindByName(std::string_view n) const {
  if (const TypeInfo* t = FindByFullName(n)) return t;
  return FindByShortName(n);
}

const TypeInfo* TypeInfo::Base() const {
  // A base may register after its derived type, so a failed lookup is not cached and is tried
  // again next call.
  if (!base && baseType != std::type_index(typeid(void))) base = TypeRegistry::Instance().Find(baseType);
  return base;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    if (t == &other) return true;
  return false;
}

void TypeInfo::AllFields(std::vector<const FieldInfo*>& out) const {
  if (const TypeInfo* b = Base()) b->AllFields(out);
  for (const auto& f : fields) out.push_back(&f);
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // Derived types come first, so an own field hides a base field of the same name, though
  // AllFields lists both.
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

}  // namespace engine::reflect
