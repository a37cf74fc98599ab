// Reaching through a reference that may be gone: a missing object is a data or flow error, so it
// raises (and the world logs it at the hook boundary) instead of crashing the run.
#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/Object.h"

template <class T>
T& Need(T* p, const char* what) {
  if (!p) throw std::runtime_error(std::string(what) + " is missing");
  return *p;
}

template <class T>
T& Need(const engine::Ref<T>& r, const char* what) {
  return Need(r.Get(), what);
}
