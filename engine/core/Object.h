// Base of everything the world can destroy (scene objects, components, assets), and Ref<T>:
// a weak handle that reads as none once its object is gone.
//
// Every Object holds a slot in one handle table; a slot's generation grows when its object dies,
// so a stale Ref is detected instead of dangling.
#pragma once
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <string>
#include <vector>

namespace engine {

// Base of every type the type registry can create.
class Reflected {
 public:
  virtual ~Reflected() = default;
};

class Object : public Reflected {
 public:
  Object();
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint32_t HandleIndex() const { return index_; }
  std::uint32_t HandleGeneration() const { return generation_; }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// A resource loaded by path that is not a scene object (materials, the level list, ...).
class Asset : public Object {
 public:
  const std::string& AssetPath() const { return assetPath_; }
  void SetAssetPath(std::string p) { assetPath_ = std::move(p); }

 private:
  std::string assetPath_;
};

namespace detail {
// Resolves a handle; nullptr when the object has died.
Object* ResolveHandle(std::uint32_t index, std::uint32_t generation);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) {  // NOLINT: implicit like a pointer
    if (obj) {
      const Object* o = obj;
      index_ = o->HandleIndex();
      generation_ = o->HandleGeneration();
      ptr_ = obj;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const {
    if (!ptr_) return nullptr;
    return detail::ResolveHandle(index_, generation_) ? ptr_ : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }  // NOLINT: reads like a pointer

  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator!=(const Ref& o) const { return Get() != o.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator!=(std::nullptr_t) const { return Get() != nullptr; }
  // The raw pointer the handle was made from, alive or not (for identity only).
  T* Unchecked() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// True when `obj` is non-null and still alive (a destroyed object counts as none).
template <class T>
bool Alive(const Ref<T>& r) {
  return r.Get() != nullptr;
}

}  // namespace engine
