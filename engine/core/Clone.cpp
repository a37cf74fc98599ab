// Cloning an object tree (see Clone.h).
#include "engine/core/Clone.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace reflect {

namespace {
// A reference to something in the copied tree becomes a reference to its clone. Anything not in
// the map comes back unchanged, so clone and source then share that object; this includes a
// component left out after `fail`. Null stays null.
Object* Remap(Object* o, const CloneMap& map) {
  if (!o) return nullptr;
  if (Object* m = map.Find(o)) return m;
  return o;
}

// The casts are unchecked: both pointers must address storage of the type that `f.kind` stands
// for. Strings, lists and curves are copied by value, so changing the clone's later leaves the
// source's alone.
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
    // Only the enum's width is known here, not its C++ type, so its bytes are copied.
    case FieldKind::Enum: std::memcpy(dstField, srcField, static_cast<size_t>(f.enumSize)); break;
    case FieldKind::FloatList:
      *static_cast<std::vector<float>*>(dstField) = *static_cast<const std::vector<float>*>(srcField);
      break;
    case FieldKind::StringList:
      *static_cast<std::vector<std::string>*>(dstField) = *static_cast<const std::vector<std::string>*>(srcField);
      break;
    case FieldKind::Curve: *static_cast<Curve*>(dstField) = *static_cast<const Curve*>(srcField); break;
    case FieldKind::Ref: f.setRef(dstField, Remap(f.getRef(srcField), map)); break;
    case FieldKind::RefList: {
      const size_t n = f.size(srcField);
      // Sized before the loop, since element i of the destination must exist before it is written.
      f.resize(dstField, n);
      for (size_t i = 0; i < n; ++i)
        f.setRef(f.element(dstField, i), Remap(f.getRef(f.element(const_cast<void*>(srcField), i)), map));
      break;
    }
    case FieldKind::Struct: {
      // Nested structs go back through CopyFields with the same map, so references inside them are
      // remapped at any depth.
      if (const TypeInfo* st = TypeRegistry::Instance().Find(f.refType)) CopyFields(*st, dstField, srcField, map);
      break;
    }
    case FieldKind::StructList: {
      const TypeInfo* st = TypeRegistry::Instance().Find(f.refType);
      const size_t n = f.size(srcField);
      f.resize(dstField, n);
      if (st)
        for (size_t i = 0; i < n; ++i)
          CopyFields(*st, f.element(dstField, i), f.element(const_cast<void*>(srcField), i), map);
      break;
    }
  }
}
}  // namespace

// `dst` and `src` must both point at the start of an object of the type `info` describes, because
// field addresses are worked out from there. A field not marked serialized keeps the value it had
// in `dst`.
void CopyFields(const TypeInfo& info, void* dst, const void* src, const CloneMap& map) {
  std::vector<const FieldInfo*> fields;
  info.AllFields(fields);
  for (const FieldInfo* f : fields) {
    if (!f->serialized) continue;
    CopyOne(*f, f->address(dst), f->address(const_cast<void*>(src)), map);
  }
}


}  // namespace reflect

namespace {

using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

// Works depth first: the object, its components, then its children. Fields are not copied yet;
// `map` and `pairs` collect what CloneTree needs to do so afterwards.
SceneObject* CopyObjects(const SceneObject& src, Transform* parent, bool active, const CloneOptions& options,
                         CloneMap& map, ComponentPairs& pairs) {
  SceneObject* dst = options.newObject(src.Name(), parent);
  map.Add(&src, dst);
  dst->SetTag(src.Tag());
  dst->SetLayer(src.Layer());
  // Set before any component is added, so each one joins an object whose own flag is already
  // final.
  if (!active) dst->SetActive(false);
  const Transform& s = src.GetTransform();
  Transform& t = dst->GetTransform();
  t.SetLocalPosition(s.LocalPosition());
  t.SetLocalRotation(s.LocalRotation());
  t.SetLocalScale(s.LocalScale());
  for (const auto& c : src.Components()) {
    // A destroyed component can still be listed until its memory is freed; copying it would bring
    // it back in the clone.
    if (c->Destroyed()) continue;
    const reflect::TypeInfo* info = reflect::TypeRegistry::Instance().Find(typeid(*c));
    if (!info || !info->create) {
      options.fail(src, "cannot copy a component of an unregistered type on '" + src.Name() + "'");
      continue;
    }
    // Owns the new object until it proves to be a Component, so it is freed on the failure path
    // even when `fail` throws.
    std::unique_ptr<Reflected> made;
    try {
      made.reset(info->create());
    } catch (const std::exception& e) {
      options.fail(src, "creating a " + info->name + " failed: " + e.what());
      continue;
    }
    auto* copy = dynamic_cast<Component*>(made.get());
    if (!copy) {
      options.fail(src, "component type '" + info->name + "' did not create a component");
      continue;
    }
    made.release();
    copy->SetEnabled(c->Enabled());  // not yet created, so this only sets the flag
    dst->AddComponent(std::unique_ptr<Component>(copy));
    map.Add(c.get(), copy);
    pairs.emplace_back(c.get(), copy);
  }
  // Children pass on their own flag, not the state inherited from their parents; only the root's
  // is chosen by the caller.
  for (Transform* child : s.Children())
    CopyObjects(child->Object(), &t, child->Object().ActiveSelf(), options, map, pairs);
  return dst;
}

}  // namespace

SceneObject* CloneTree(const SceneObject& source, Transform* parent, bool rootActive, const CloneOptions& options) {
  CloneMap map;
  ComponentPairs pairs;
  SceneObject* root = CopyObjects(source, parent, rootActive, options, map, pairs);
  // The type is looked up from the dynamic type, so the address must be that of the most derived
  // object. Casting to void* with dynamic_cast gives that, even where the Component base sits at
  // an offset inside it.
  for (const auto& [from, to] : pairs)
    if (const reflect::TypeInfo* info = reflect::TypeRegistry::Instance().Find(typeid(*from)))
      reflect::CopyFields(*info, dynamic_cast<void*>(to), dynamic_cast<const void*>(from), map);
  return root;
}

}  // namespace engine
