// Readable C++ names of types ("ORVEX::Manager::LevelManager" and its short form "LevelManager"),
// used for singleton object names, pool keys and error texts.
//
// The names are read from the compiler's own type names (the Itanium C++ ABI's mangled form, as
// clang and gcc give them) by ReadableTypeName, which reads the plain names a type of the game
// has: classes and enumerations in namespaces, std ones and those of anonymous namespaces. It
// gives the same text as the C++ library's full demangler for those, which is not linked in: that
// demangler alone was a tenth of the browser's program.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <typeinfo>

namespace ORVEX {

// "N5ORVEX7Manager12LevelManagerE" -> "ORVEX::Manager::LevelManager"; "St13runtime_error" ->
// "std::runtime_error". A name this does not read (a template, a function or a built-in type)
// is given back as it is.
std::string ReadableTypeName(const char* mangled);

// Whether the type of the mangled name is declared inside the namespace `ns` (at the outermost
// level, e.g. "engine"), templates too.
bool InNamespace(const char* mangled, std::string_view ns);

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
  static const std::string name = ReadableTypeName(typeid(T).name());
  return name;
}

// Without namespaces, e.g. "LevelManager".
template <class T>
const std::string& ShortTypeName() {
  static const std::string name = StripNamespaces(FullTypeName<T>());
  return name;
}

}  // namespace ORVEX
