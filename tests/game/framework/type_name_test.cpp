// The game's readable type names: for every kind of name the game gives its types, the same text
// as the C++ library's full demangler (which the browser build leaves out), and a name it cannot
// read given back whole rather than half read.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/framework/Pool.h"
#include "game/framework/TypeName.h"
#include "game/core/LevelManager.h"

namespace {
struct Hidden {};
enum class Mood { Calm };
}  // namespace

namespace outer::inner {
struct Deep {};
}  // namespace outer::inner

struct AtTheTop {};

namespace {

std::string FullDemangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? out.get() : mangled;
}

TEST(TypeNameTest, ReadsTheGamesNamesAsTheDemanglerDoes) {
  const std::vector<const std::type_info*> types = {
      &typeid(ORVEX::Manager::LevelManager), &typeid(engine::SceneObject), &typeid(Hidden), &typeid(Mood),
      &typeid(outer::inner::Deep),           &typeid(AtTheTop),            &typeid(std::runtime_error),
      &typeid(std::out_of_range),            &typeid(std::bad_alloc),
  };
  for (const std::type_info* t : types) EXPECT_EQ(ORVEX::ReadableTypeName(t->name()), FullDemangle(t->name())) << t->name();

  EXPECT_EQ(ORVEX::FullTypeName<ORVEX::Manager::LevelManager>(), "ORVEX::Manager::LevelManager");
  EXPECT_EQ(ORVEX::ShortTypeName<ORVEX::Manager::LevelManager>(), "LevelManager");
  EXPECT_EQ(ORVEX::ShortTypeName<Hidden>(), "Hidden");
  EXPECT_EQ(ORVEX::ShortTypeName<engine::SceneObject>(), "SceneObject");
}

TEST(TypeNameTest, ANameItCannotReadIsGivenBackWhole) {
  struct Case {
    const char* mangled;
  };
  const Case cases[] = {
      {typeid(ORVEX::Manager::Pool<engine::SceneObject>).name()},  // a template
      {typeid(int).name()},                                // a built-in type
      {typeid(void (*)(int)).name()},                      // a function pointer
      {"N5ORVEX7Manager"},                                 // cut short
      {"N5ORVEX99ManagerE"},                               // a length past the end
      {"N5ORVEXE"},                                        // cut into a namespace alone
      {"7Manager12LevelManager"},                          // two names not nested
      {""},
  };
  for (const Case& c : cases) {
    const std::string read = ORVEX::ReadableTypeName(c.mangled);
    EXPECT_EQ(read, c.mangled);
  }
  EXPECT_EQ(ORVEX::ReadableTypeName(nullptr), "");
}

TEST(TypeNameTest, TellsTheOutermostNamespaceOfAnyType) {
  EXPECT_TRUE(ORVEX::InNamespace(typeid(engine::SceneObject).name(), "engine"));
  EXPECT_TRUE(ORVEX::InNamespace(typeid(ORVEX::Manager::Pool<engine::SceneObject>).name(), "ORVEX"));
  EXPECT_FALSE(ORVEX::InNamespace(typeid(ORVEX::Manager::Pool<engine::SceneObject>).name(), "engine"));
  EXPECT_FALSE(ORVEX::InNamespace(typeid(ORVEX::Manager::LevelManager).name(), "Manager"));
  EXPECT_FALSE(ORVEX::InNamespace(typeid(AtTheTop).name(), "engine"));
  EXPECT_FALSE(ORVEX::InNamespace(typeid(std::runtime_error).name(), "engine"));
  EXPECT_FALSE(ORVEX::InNamespace("N7engines3FooE", "engine"));
  EXPECT_FALSE(ORVEX::InNamespace(nullptr, "engine"));
}

}  // namespace
