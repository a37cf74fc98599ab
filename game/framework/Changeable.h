// A value holder that tells its listeners (old value, new value) whenever the value really
// changes, before it stores the new one.
#pragma once
#include <utility>

#include "engine/core/Delegate.h"

template <class T>
class Changeable {
 public:
  using Listener = engine::Delegate<void(const T&, const T&)>;

  Changeable() = default;
  explicit Changeable(T initial) : value(std::move(initial)) {}

  const T& Value() const { return value; }
  // Equal values (by T's ==) change nothing; otherwise listeners run while Value() still reads
  // the old value.
  void Value(const T& v) {
    if (value == v) return;
    const T old = value;
    const T next = v;
    onValueChange.Invoke(old, next);
    value = next;
  }

  // Calls the listener at once with (current, current), then keeps it.
  void Regist(const Listener& listener) {
    if (!listener) return;
    const T current = value;
    listener(current, current);
    onValueChange.Add(listener);
  }
  // Removes the last registration of that listener.
  void Remove(const Listener& listener) { onValueChange.RemoveLast(listener); }
  // Drops every listener; the value stays.
  void Clear() { onValueChange.Clear(); }

 private:
  T value{};
  engine::Action<const T&, const T&> onValueChange;
};
