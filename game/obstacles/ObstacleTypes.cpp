// The table of declared obstacle types, keyed by the C++ type.
#include "game/obstacles/ObstacleTypes.h"

#include <cstdio>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "game/obstacles/ColliderBase.h"

namespace obstacles {
namespace {

struct Table {
  std::unordered_map<std::type_index, std::unique_ptr<ObstacleType>> byType;
  std::vector<const ObstacleType*> order;
};

// Built on first use: the types declare themselves from static initialisers in their own files.
Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

std::string Number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

void detail::Declare(const std::type_info& type, ObstacleType declared) {
  Table& t = TheTable();
  auto& slot = t.byType[std::type_index(type)];
  if (slot) {
    *slot = std::move(declared);  // declared again: the later one stands, in the first one's place
    return;
  }
  slot = std::make_unique<ObstacleType>(std::move(declared));
  t.order.push_back(slot.get());
}

const ObstacleType* TypeOf(const ColliderBase& c) {
  const Table& t = TheTable();
  const auto it = t.byType.find(std::type_index(typeid(c)));
  return it == t.byType.end() ? nullptr : it->second.get();
}

const std::vector<const ObstacleType*>& Types() { return TheTable().order; }

PlanView PlanOf(const ColliderBase& c, const PlanContext& context) {
  const ObstacleType* type = TypeOf(c);
  return type && type->plan ? type->plan(c, context) : PlanView{};
}

std::string HazardOf(const ColliderBase& c) {
  const ObstacleType* type = TypeOf(c);
  return type && type->hazard ? type->hazard(c) : std::string();
}

bool IsEdgeZone(const ColliderBase& c) {
  const ObstacleType* type = TypeOf(c);
  return type && type->edgeZone && type->edgeZone(c);
}

}  // namespace obstacles
