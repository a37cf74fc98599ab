// Comparable callbacks and multicast actions.
//
// A Delegate is "the same" as another when it calls the same function on the same object:
// Delegate::Bind<&T::Method>(obj) compares by (obj, method); a lambda compares by
// (owner, lambda type), so registering the same lambda expression for the same owner twice gives
// two equal delegates. Multicast invocation runs over the list as it was when the call began,
// so listeners may add or remove listeners while they run.
//
// A method bound on an engine Object (a component, a scene object, an asset) holds a handle to
// it: once the object is destroyed the delegate is dead, an action skips it, and calling it
// directly does nothing (or raises, for a delegate that must return a value).
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <stdexcept>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}

  // A method of an object.
  template <auto Method, class T>
  static Delegate Bind(T* obj) {
    Delegate d;
    d.obj_ = const_cast<void*>(static_cast<const void*>(obj));
    d.stub_ = &MethodStub<T, Method>;
    d.key_ = reinterpret_cast<const void*>(&MethodStub<T, Method>);
    if constexpr (std::is_base_of_v<Object, T>) {
      d.guard_ = const_cast<Object*>(static_cast<const Object*>(obj));
      d.guarded_ = obj != nullptr;
    }
    return d;
  }
  // A free function.
  static Delegate Function(R (*fn)(Args...)) {
    Delegate d;
    d.fn_ = fn;
    d.key_ = reinterpret_cast<const void*>(fn);
    return d;
  }
  // A lambda or other callable, identified by its owner and its type.
  template <class F>
  static Delegate Lambda(const void* owner, F&& f) {
    Delegate d;
    d.obj_ = const_cast<void*>(owner);
    d.key_ = TypeKey<std::decay_t<F>>();
    d.fn_ = std::forward<F>(f);
    return d;
  }
  // Implicit from any callable without an owner (compares by type only).
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F&& f) : Delegate(Lambda(nullptr, std::forward<F>(f))) {}

  explicit operator bool() const { return stub_ != nullptr || static_cast<bool>(fn_); }
  // False once the object a method was bound on has been destroyed.
  bool Alive() const { return !guarded_ || guard_.Get() != nullptr; }

  R operator()(Args... args) const {
    if (!Alive()) {
      if constexpr (std::is_void_v<R>) return;
      else throw std::runtime_error("call to a method of a destroyed object");
    }
    if (stub_) return stub_(obj_, std::forward<Args>(args)...);
    return fn_(std::forward<Args>(args)...);
  }

  bool operator==(const Delegate& o) const {
    if (!*this || !o) return !*this && !o;
    return obj_ == o.obj_ && key_ == o.key_;
  }
  bool operator!=(const Delegate& o) const { return !(*this == o); }

  const void* Target() const { return obj_; }
  const void* Key() const { return key_; }

 private:
  template <class T, auto Method>
  static R MethodStub(void* obj, Args... args) {
    return (static_cast<T*>(obj)->*Method)(std::forward<Args>(args)...);
  }
  template <class F>
  static const void* TypeKey() {
    static const char tag = 0;
    return &tag;
  }

  void* obj_ = nullptr;
  R (*stub_)(void*, Args...) = nullptr;
  const void* key_ = nullptr;
  std::function<R(Args...)> fn_;
  Ref<Object> guard_;
  bool guarded_ = false;
};

// A multicast action: listeners run in registration order.
template <class... Args>
class Action {
 public:
  using Listener = Delegate<void(Args...)>;

  Action() = default;

  // Appends a listener (an empty one is ignored). Listeners whose object has been destroyed are
  // dropped on the way, so the list does not keep them for the rest of the run.
  void Add(const Listener& l) {
    if (!l) return;
    Own(1).push_back(l);
  }
  // Room for `more` listeners beyond those now listed, so adding that many allocates nothing
  // (unless an Invoke is running over the list then: it keeps the list it started with).
  void Reserve(size_t more) { Own(more); }
  Action& operator+=(const Listener& l) {
    Add(l);
    return *this;
  }
  // Removes the last registration equal to `l`; true when one was removed.
  bool RemoveLast(const Listener& l) {
    if (!list_) return false;
    for (size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i] == l) {
        auto next = std::make_shared<std::vector<Listener>>(*list_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        list_ = std::move(next);
        return true;
      }
    }
    return false;
  }
  Action& operator-=(const Listener& l) {
    RemoveLast(l);
    return *this;
  }
  void Clear() { list_.reset(); }

  bool Empty() const { return !list_ || list_->empty(); }
  size_t Count() const { return list_ ? list_->size() : 0; }
  bool Contains(const Listener& l) const {
    if (!list_) return false;
    for (const auto& x : *list_)
      if (x == l) return true;
    return false;
  }

  // Runs every listener of the list as it stands now; a failure stops the rest.
  void Invoke(Args... args) const {
    auto snapshot = list_;  // refcount only: no allocation
    if (!snapshot) return;
    for (const auto& l : *snapshot)
      if (l.Alive()) l(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  // The list to change, with dead listeners dropped and room for `more`: the action's own when
  // nothing else holds it, else a copy (an Invoke under way, or a copy of the action, keeps the
  // list it holds).
  std::vector<Listener>& Own(size_t more) {
    if (list_ && list_.use_count() == 1) {
      std::vector<Listener>& list = *list_;
      std::erase_if(list, [](const Listener& x) { return !x.Alive(); });
      if (list.capacity() < list.size() + more) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
      return list;
    }
    auto next = std::make_shared<std::vector<Listener>>();
    next->reserve((list_ ? list_->size() : 0) + more);
    if (list_)
      for (const auto& x : *list_)
        if (x.Alive()) next->push_back(x);
    list_ = std::move(next);
    return *list_;
  }

  std::shared_ptr<std::vector<Listener>> list_;
};

}  // namespace engine
