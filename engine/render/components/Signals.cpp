// The registry of signal operations.
#include "engine/render/components/Signals.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::map<std::string, Signals::Operation, std::less<>>& Table() {
  static std::map<std::string, Signals::Operation, std::less<>> table;
  return table;
}
}  // namespace

void Signals::Register(std::string name, Operation op) { Table()[std::move(name)] = std::move(op); }

bool Signals::Unregister(std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  Table().erase(it);
  return true;
}

bool Signals::Has(std::string_view name) { return Table().find(name) != Table().end(); }

bool Signals::Send(std::string_view name, SceneObject& target) {
  auto it = Table().find(name);
  if (it == Table().end() || !it->second) {
    Log::Warn("no operation registered for signal '" + std::string(name) + "'");
    return false;
  }
  // A copy, so an operation that re-registers or removes its own name runs to its end.
  const Operation op = it->second;
  op(target);
  return true;
}

}  // namespace engine
