// Readable C++ names of types ("ORVEX::Manager::LevelManager" and its short form "LevelManager"),
// used for singleton object names, pool keys and error texts.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ORVEX_HAS_CXXABI 1
#endif

namespace ORVEX {

inline std::string Demangle(const char* mangled) {
#ifdef ORVEX_HAS_CXXABI
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && out) return out.get();
#endif
  return mangled;
}

// The name without its namespaces; template arguments are kept as they are.
inline std::string StripNamespaces(const std::string& full) {
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
  }
  return full.substr(start);
}

// Namespace included, e.g. "ORVEX::Manager::LevelManager".
template <class T>
const std::string& FullTypeName() {
  static const std::string name = Demangle(typeid(T).name());
  return name;
}

// Without namespaces, e.g. "LevelManager".
template <class T>
const std::string& ShortTypeName() {
  static const std::string name = StripNamespaces(FullTypeName<T>());
  return name;
}

}  // namespace ORVEX
