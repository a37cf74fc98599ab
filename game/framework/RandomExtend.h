// Random values of registered enumerations, drawn from the game's one seeded random source.
// The enum must be registered with engine::reflect::RegisterEnum.
#pragma once
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/TypeName.h"

class RandomExtend {
 public:
  // Any value of T, each equally likely.
  template <class T>
  static T RandomEnum() {
    const std::vector<int> values = SortedValues<T>();
    return static_cast<T>(values.at(static_cast<size_t>(engine::Random::Range(0, static_cast<int>(values.size())))));
  }
  // A value of T from the positions [begin, end) of the values in ascending order; `end` below
  // `begin` means "to the last value"; begin == end gives the value at `begin`.
  template <class T>
  static T RandomEnum(int begin, int end = 0) {
    const std::vector<int> values = SortedValues<T>();
    if (end < begin) end = static_cast<int>(values.size());
    const int position = begin == end ? begin : engine::Random::Range(begin, end);
    return static_cast<T>(values.at(static_cast<size_t>(position)));
  }

 private:
  template <class T>
  static std::vector<int> SortedValues() {
    const engine::reflect::EnumInfo* info = engine::reflect::TypeRegistry::Instance().Enum<T>();
    if (!info || info->members.empty())
      throw std::runtime_error(ORVEX::FullTypeName<T>() + " is not a registered enumeration");
    std::vector<int> values;
    values.reserve(info->members.size());
    for (const auto& m : info->members) values.push_back(m.second);
    std::sort(values.begin(), values.end());
    return values;
  }
};
