// The store of enum member declarations.
#include "game/ui/AttributeHelp.h"

#include <map>
#include <utility>

namespace ORVEX::UIFramework {

namespace {
using Key = std::pair<std::type_index, int>;
using List = std::vector<std::shared_ptr<const engine::reflect::Attribute>>;

// Filled by static registrations of any file, so it must exist before the first of them runs.
std::map<Key, List>& Store() {
  static std::map<Key, List> store;
  return store;
}
}  // namespace

void EnumMemberAttributes::Add(std::type_index enumType, int value,
                               std::shared_ptr<const engine::reflect::Attribute> attribute) {
  if (attribute) Store()[Key(enumType, value)].push_back(std::move(attribute));
}

const List& EnumMemberAttributes::Of(std::type_index enumType, int value) {
  static const List empty;
  auto it = Store().find(Key(enumType, value));
  return it == Store().end() ? empty : it->second;
}

}  // namespace ORVEX::UIFramework
