// What the frame dispatcher calls: IUpdate::GameUpdate() once per phase for every registered
// object, and the phases themselves.
#pragma once
#include <cstdint>

// The frame dispatcher's phases.
enum class UpdateMode : std::int32_t {
  Update = 0,       // each frame
  FixedUpdate = 1,  // each fixed physics step
  LateUpdate = 2,   // each frame, after all frame work
};

class IUpdate {
 public:
  virtual ~IUpdate() = default;
  virtual void GameUpdate() = 0;
};

// Companions of IUpdate that take one to five values. The frame dispatcher never calls them;
// they are here for objects that drive others with per-call data. (C++ cannot give a class and
// a class template one name, hence the "Of".)
template <class... Ts>
class IUpdateOf;

template <class T>
class IUpdateOf<T> {
 public:
  virtual ~IUpdateOf() = default;
  virtual void GameUpdate(T value) = 0;
};
template <class T1, class T2>
class IUpdateOf<T1, T2> {
 public:
  virtual ~IUpdateOf() = default;
  virtual void GameUpdate(T1 value1, T2 value2) = 0;
};
template <class T1, class T2, class T3>
class IUpdateOf<T1, T2, T3> {
 public:
  virtual ~IUpdateOf() = default;
  virtual void GameUpdate(T1 value1, T2 value2, T3 value3) = 0;
};
template <class T1, class T2, class T3, class T4>
class IUpdateOf<T1, T2, T3, T4> {
 public:
  virtual ~IUpdateOf() = default;
  virtual void GameUpdate(T1 value1, T2 value2, T3 value3, T4 value4) = 0;
};
template <class T1, class T2, class T3, class T4, class T5>
class IUpdateOf<T1, T2, T3, T4, T5> {
 public:
  virtual ~IUpdateOf() = default;
  virtual void GameUpdate(T1 value1, T2 value2, T3 value3, T4 value4, T5 value5) = 0;
};
