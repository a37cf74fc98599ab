// The shipped level list, as the tests that play every level need it.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/GameTestSupport.h"

namespace test_support {

int ShippedLevelCount() {
  std::ifstream in(SourceAssets() + "/Data/LevelFactory.json");
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false, true);
  return list.is_object() && list.contains("scenes") && list["scenes"].is_array() ? static_cast<int>(list["scenes"].size()) : 0;
}

}  // namespace test_support
