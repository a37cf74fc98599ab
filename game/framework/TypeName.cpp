// Reading the plain mangled names of the Itanium C++ ABI.
#include "game/framework/TypeName.h"

#include <cctype>

namespace ORVEX {
namespace {

// Reads one <source-name> (its length in decimal, then that many characters) at `at`.
bool ReadSourceName(std::string_view m, std::size_t& at, std::string& out) {
  std::size_t length = 0, digits = 0;
  while (at < m.size() && std::isdigit(static_cast<unsigned char>(m[at])) && digits < 6) {
    length = length * 10 + static_cast<std::size_t>(m[at++] - '0');
    ++digits;
  }
  if (digits == 0 || length == 0 || length > m.size() - at) return false;
  const std::string_view name = m.substr(at, length);
  at += length;
  // The compilers' name of an anonymous namespace.
  out += name.substr(0, 11) == "_GLOBAL__N_" ? std::string_view("(anonymous namespace)") : name;
  return true;
}

}  // namespace

std::string ReadableTypeName(const char* mangled) {
  if (!mangled) return {};
  std::string_view m(mangled);
  if (!m.empty() && m[0] == '*') m.remove_prefix(1);  // gcc's mark of a name local to its file
  std::string out;
  std::size_t at = 0;
  const bool nested = !m.empty() && m[0] == 'N';
  if (nested) ++at;
  if (m.substr(at, 2) == "St") {
    out = "std::";
    at += 2;
  }
  // A nested name holds two names at least (its scopes, then its own) and ends in E.
  int names = 0;
  for (;; ++names) {
    if (names > 0) {
      if (!nested) break;
      if (names > 1 && at < m.size() && m[at] == 'E') {
        ++at;
        break;
      }
      out += "::";
    }
    if (!ReadSourceName(m, at, out)) return std::string(m);
  }
  return at == m.size() ? out : std::string(m);
}

bool InNamespace(const char* mangled, std::string_view ns) {
  if (!mangled) return false;
  std::string_view m(mangled);
  if (!m.empty() && m[0] == '*') m.remove_prefix(1);
  // A name inside a namespace is nested: N, then the namespace as a source name, then the rest.
  const std::string prefix = "N" + std::to_string(ns.size()) + std::string(ns);
  return m.substr(0, prefix.size()) == prefix;
}

}  // namespace ORVEX
