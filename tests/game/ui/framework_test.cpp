// The UI framework's pieces: window data, the window data registry, declarations read back from
// the type registry, field binding by path, and the naming rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/AttributeHelp.h"
#include "game/ui/RemarkAttribute.h"
#include "game/ui/UIComponent.h"
#include "game/ui/UIControlAttribute.h"
#include "game/ui/UIDataManager.h"
#include "game/ui/UINode.h"
#include "game/ui/UIRule.h"
#include "game/ui/WinAttribute.h"
#include "game/ui/panels/PlayPanel.h"

using namespace ORVEX::UIFramework;

// ---- fixtures registered for this program only -------------------------------------------------

// A base with one declaration of every access: only the protected ones may bind in a subclass.
class BindBase : public UIComponent {
 public:
  // Registers the fields with the type registry, which is where the binder finds them; a field
  // that is not declared here stays null.
  static void Declare();
  engine::Text* Open = nullptr;  // public: never bound
  // These accessors let the tests see what the binder wrote into fields they cannot reach
  // directly.
  engine::Text* title() const { return Title; }
  engine::Button* titleButton() const { return TitleBtn; }
  engine::Image* card() const { return Card; }
  engine::Text* secret() const { return Secret; }

  // Count the hook calls, to show when Show and Hide run them.
  int entered = 0;
  int exited = 0;
  void OnEnter() override { ++entered; }
  void OnExit() override { ++exited; }

 protected:
  engine::Text* Title = nullptr;       // "Header/Title"
  engine::Button* TitleBtn = nullptr;  // the same node, which has no button
  engine::Image* Card = nullptr;       // "@Card", matchable

 private:
  engine::Text* Secret = nullptr;  // private to the base: never bound in a subclass
};

class BindPanel : public BindBase {
 public:
  static void Declare();
  engine::Image* icon() const { return Icon; }
  engine::Text* missing() const { return Missing; }
  engine::Text* own() const { return OwnText; }

 private:
  engine::Image* Icon = nullptr;     // "@Card/Icon", matchable: own private fields bind
  engine::Text* Missing = nullptr;   // "Nowhere/Text": no such node
  engine::Text* OwnText = nullptr;   // "Header/Title"
};

void BindBase::Declare() {
  namespace r = engine::reflect;
  // The second type argument names the base, and through that link the binder reaches inherited
  // fields.
  auto b = r::Register<BindBase, UIComponent>("BindBase", "uitest::BindBase");
  // The access is passed by hand because C++ cannot report it, so it has to match the section the
  // field stands in. Open, Title and Secret share type and path, which leaves access as the only
  // reason for one to bind and another not.
  DeclareControl(b, "Open", &BindBase::Open, "Header/Title", false, r::Access::Public);
  DeclareControl(b, "Title", &BindBase::Title, "Header/Title");
  // The node exists but carries only a Text, so the lookup of a Button must give null.
  DeclareControl(b, "TitleBtn", &BindBase::TitleBtn, "Header/Title");
  // The true marks the control as matchable, which puts its rectangle into MatchableList.
  DeclareControl(b, "Card", &BindBase::Card, "@Card", true);
  DeclareControl(b, "Secret", &BindBase::Secret, "Header/Title", false, r::Access::Private);
}

void BindPanel::Declare() {
  namespace r = engine::reflect;
  // Naming BindBase as the base makes Title and Card bind in this panel too.
  auto b = r::Register<BindPanel, BindBase>("BindPanel", "uitest::BindPanel");
  DeclareControl(b, "Icon", &BindPanel::Icon, "@Card/Icon", true, r::Access::Private);
  DeclareControl(b, "Missing", &BindPanel::Missing, "Nowhere/Text", false, r::Access::Private);
  DeclareControl(b, "OwnText", &BindPanel::OwnText, "Header/Title", false, r::Access::Private);
}

// A subclass of a real panel: it inherits the WinAttribute's class but carries none itself.
class PlayPanelVariant : public PlayPanel {};

// A declaration kind with an order, to see discovery sort by it rather than by registration.
class OrderedMark : public engine::reflect::Attribute {
 public:
  explicit OrderedMark(int o) : order(o) {}
  // AttributeHelp<OrderedMark>::Handle lists types by this value, lowest first; equal values keep
  // registration order.
  int order;
};
class MarkedLate : public engine::Reflected {};
class MarkedEarly : public engine::Reflected {};
class MarkedUnordered : public engine::Reflected {};

// One gets no remark and Two gets two, the two cases in which a single remark cannot be returned.
enum class Doubly { One = 1, Two = 2 };

EMBER_REGISTER(UiFrameworkTestTypes) {
  // Bases are registered before the types that derive from them.
  BindBase::Declare();
  BindPanel::Declare();
  engine::reflect::Register<PlayPanelVariant, PlayPanel>("PlayPanelVariant", "uitest::PlayPanelVariant");
  // Registered first but with order 2, so a listing in plain registration order would put it first
  // and fail the test.
  engine::reflect::Register<MarkedLate, MarkedLate>("MarkedLate", "uitest::MarkedLate")
      .Attr(std::make_shared<OrderedMark>(2));
  engine::reflect::Register<MarkedEarly, MarkedEarly>("MarkedEarly", "uitest::MarkedEarly")
      .Attr(std::make_shared<OrderedMark>(1));
  engine::reflect::Register<MarkedUnordered, MarkedUnordered>("MarkedUnordered", "uitest::MarkedUnordered")
      .Attr(std::make_shared<OrderedMark>(1));
  engine::reflect::RegisterEnum<Doubly>("Doubly", "uitest::Doubly", {{"One", 1}, {"Two", 2}});
  // The same member gets two remarks on purpose, so that looking up a single one is ambiguous and
  // logs an error.
  EnumMemberAttributes::Add(Doubly::Two, RemarkAttribute::Make("first"));
  EnumMemberAttributes::Add(Doubly::Two, RemarkAttribute::Make("second"));
}

namespace {

// Reduces the types to their short names in the given order, so a failed comparison prints
// something readable.
std::vector<std::string> Names(const std::vector<const engine::reflect::TypeInfo*>& types) {
  std::vector<std::string> out;
  for (const auto* t : types) out.push_back(t->name);
  return out;
}

// ---- window data ----------------------------------------------------------------------------------

TEST(WinData, NameIsTheLastPathSegmentPlusPanel) {
  // The text after the last slash counts: "A/B/Setting" gives "SettingPanel", a path without a
  // slash is used whole, and "UI/" has an empty last segment, which leaves just "Panel".
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"UI/Play", "PlayPanel"}, {"UI/Complete", "CompletePanel"}, {"Complete", "CompletePanel"},
               {"A/B/Setting", "SettingPanel"}, {"UI/", "Panel"}};
  // The enum value is the same for every case, so the name can only come from the path.
  for (const auto& c : cases) EXPECT_EQ(WinData(WinEnum::Play, c.path, WinType::Normal).name, c.name) << c.path;
}

TEST(WinData, TextFormNamesEnumPathAndType) {
  EXPECT_EQ(WinData(WinEnum::Complete, "UI/Complete", WinType::Normal).ToString(),
            "Complete: path => UI/Complete, type => Normal");
  // A default record has zero for enum and type and empty strings; GetUIData answers with the same
  // kind of record for a panel it does not know.
  const WinData empty;
  EXPECT_EQ(static_cast<int>(empty.enum_), 0);
  EXPECT_EQ(static_cast<int>(empty.type), 0);
  EXPECT_TRUE(empty.path.empty());
  EXPECT_TRUE(empty.name.empty());
}

TEST(WinEnums, MembersCarryTheirRemarks) {
  EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(WinEnum::Fail)->Remark, "失败");
  EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(WinEnum::Complete)->Remark, "完成，成功");
  EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(WinType::Normal)->Remark, "正常UI 隐藏游戏本体");
  // The numbers are pinned as well as the names, so renumbering the enums shows up here.
  EXPECT_EQ(static_cast<int>(WinEnum::Transition), 108);
  EXPECT_EQ(static_cast<int>(WinType::Notify), 203);
}

TEST(WinEnums, AFailedMemberLookupIsLoggedAndGivesNothing) {
  engine::World world;
  engine::CaptureSink log;
  // A value outside the enum gives null and one error that contains the number, so callers have to
  // check the result before using it.
  EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(static_cast<WinEnum>(999)), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "999"), 1);
  EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(Doubly::Two), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "more than one"), 1);
  // A member without a remark is not an error.
  EXPECT_EQ(AttributeHelp<RemarkAttribute>::GetAttribute(Doubly::One), nullptr);
  // Two entries in total, one for the unknown value and one for the doubled remark, prove that the
  // lookup of One logged nothing.
  EXPECT_EQ(log.Entries().size(), 2u);
}

// ---- the window data registry -----------------------------------------------------------------------

TEST(UIDataManager, KeepsTheFirstRecordAndNamesUnknownPanels) {
  engine::World world;
  engine::CaptureSink log;
  // Two objects of the same type: the registry keeps its records per object, so registering a must
  // not make b known.
  BindPanel a;
  BindPanel b;
  UIDataManager& data = UIDataManager::Instance();
  data.Register(&a, WinData(WinEnum::Test, "UI/First", WinType::Normal));
  // The second registration is reported and dropped; the record under a still has the first path.
  data.Register(&a, WinData(WinEnum::Test, "UI/Second", WinType::Normal));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ComMap contains BindPanel"), 1);
  EXPECT_EQ(data.GetUIData(&a).path, "UI/First");

  // An unknown panel logs an error and yields an empty record instead of failing, so an empty path
  // is the sign that nothing was found.
  const WinData none = data.GetUIData(&b);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ComMap dont contain BindPanel"), 1);
  EXPECT_TRUE(none.path.empty());
  EXPECT_EQ(static_cast<int>(none.enum_), 0);

  // Removing an unknown panel logs the same message again, which brings its count to 2.
  data.Remove(&b);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ComMap dont contain BindPanel"), 2);
  data.Remove(&a);
  EXPECT_FALSE(data.Contains(&a));
  // One duplicate and two unknown lookups make 3, so neither the successful removal nor Contains
  // logged anything. The removal also takes the local object's address out of the registry before
  // it goes out of scope.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ComMap"), 3);
}

// ---- discovery ------------------------------------------------------------------------------------------

TEST(AttributeHelp, FindsThePanelsInDeclarationOrder) {
  // PlayPanelVariant is registered too but missing from this list, because a type counts only by
  // an attribute of its own.
  EXPECT_EQ(Names(AttributeHelp<WinAttribute>::Handle()),
            (std::vector<std::string>{"CompletePanel", "FailPanel", "PlayPanel", "SettingPanel"}));
}

TEST(AttributeHelp, SortsByTheDeclaredOrderThenByRegistration) {
  // MarkedLate registers first but declares order 2; the two of order 1 keep registration order.
  EXPECT_EQ(Names(AttributeHelp<OrderedMark>::Handle()),
            (std::vector<std::string>{"MarkedEarly", "MarkedUnordered", "MarkedLate"}));
}

TEST(AttributeHelp, CreatesByFullNameAndRecognisesItsKind) {
  const auto* play = engine::reflect::TypeRegistry::Instance().FindByShortName("PlayPanel");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->fullName, "ORVEX::UIFramework::PlayPanel");
  // Type2Obj builds a new object from the type record and gives ownership to the caller; a null
  // type gives a null pointer.
  std::unique_ptr<engine::Reflected> made = AttributeHelp<WinAttribute>::Type2Obj(play);
  EXPECT_NE(dynamic_cast<PlayPanel*>(made.get()), nullptr);
  EXPECT_EQ(AttributeHelp<WinAttribute>::Type2Obj(nullptr), nullptr);
  EXPECT_TRUE(AttributeHelp<WinAttribute>::IsMyAttribute(play->attributes));
  const auto* variant = engine::reflect::TypeRegistry::Instance().FindByShortName("PlayPanelVariant");
  ASSERT_NE(variant, nullptr);
  // The variant derives from PlayPanel, yet its attribute list does not include the inherited
  // WinAttribute. Code that checks a type this way sees only what was declared on it.
  EXPECT_FALSE(AttributeHelp<WinAttribute>::IsMyAttribute(variant->attributes));
  const WinData& d = AttributeHelp<WinAttribute>::Of(*play)->Data;
  EXPECT_EQ(d.ToString(), "Play: path => UI/Play, type => Normal");
  EXPECT_EQ(d.name, "PlayPanel");
}

// ---- binding --------------------------------------------------------------------------------------------

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::Instance().SetRoot(uiworld::SourceAssets());
    root = world.CreateObject("[UI]");
    root->AddComponent<engine::RectTransform>();
    // Sets the object under which Awake places the panel's copy, so it has to come before any
    // Awake.
    UI::Initialize(root);
    // The prefab is stored under "UI/Bind", the same path as in the window data below. Awake goes
    // from the panel object to its record, and from the record's path to this prefab. The tree has
    // one node for each declared path except "Nowhere/Text".
    ASSERT_TRUE(engine::Assets::Instance().LoadPrefabFromText("UI/Bind", R"({"prefab": {
      "name": "Bind", "position": [0, 0, 3], "scale": [2, 2, 2],
      "components": [{"type": "RectTransform", "anchoredPosition": [5, 6]}],
      "children": [
        {"name": "Header", "components": [{"type": "RectTransform"}],
         "children": [{"name": "Title", "components": [{"type": "Text", "text": "hello"}]}]},
        {"name": "@Card", "components": [{"type": "Image"}],
         "children": [{"name": "Icon", "components": [{"type": "Image"}]}]}
      ]}})"));
    // Has to precede Awake, which loads nothing for a panel without a record.
    UIDataManager::Instance().Register(&panel, WinData(WinEnum::Test, "UI/Bind", WinType::Normal));
  }

  // Members are destroyed in reverse order, so the panel goes first, while the world that owns its
  // copy still exists.
  engine::World world;
  engine::CaptureSink log;
  engine::SceneObject* root = nullptr;
  BindPanel panel;
};

TEST_F(BindingTest, AwakePlacesACopyUnderTheRootKeepingItsLocalPlacement) {
  panel.Awake();
  ASSERT_NE(panel.gameObject(), nullptr);
  EXPECT_EQ(panel.gameObject()->Name(), "Bind");
  EXPECT_EQ(panel.transform()->Parent(), &root->GetTransform());
  // The anchored position (5, 6) supplies x and y in place of the prefab's zeros, while z keeps
  // the 3 from its position.
  EXPECT_EQ(panel.transform()->LocalPosition(), glm::vec3(5, 6, 3));
  EXPECT_EQ(panel.transform()->LocalScale(), glm::vec3(2.0f));
}

TEST_F(BindingTest, BindsOwnAndInheritedProtectedFieldsOnly) {
  panel.Awake();
  engine::Transform* title = panel.transform()->Find("Header/Title");
  ASSERT_NE(title, nullptr);
  engine::Text* text = title->Object().GetComponent<engine::Text>();
  // Two fields with the same path and type end up with the same component; binding one does not
  // use up the node.
  EXPECT_EQ(panel.title(), text);                // inherited protected
  EXPECT_EQ(panel.own(), text);                  // own private
  EXPECT_EQ(panel.Open, nullptr);                // public
  EXPECT_EQ(panel.secret(), nullptr);            // private of the base
  EXPECT_EQ(panel.titleButton(), nullptr);       // the node has no button
  EXPECT_EQ(panel.icon(), panel.transform()->Find("@Card/Icon")->Object().GetComponent<engine::Image>());
  EXPECT_EQ(panel.missing(), nullptr);
  // A path without a node leaves the field null and logs one warning that names the path; the
  // other fields still bind.
  EXPECT_EQ(log.Count(engine::LogLevel::Warn, "Nowhere/Text"), 1);
}

TEST_F(BindingTest, MatchableImagesGiveTheirRectanglesInBindingOrder) {
  panel.Awake();
  // Title is bound as well but was not declared matchable, so only Card and Icon appear. Card
  // comes first because the fields of the base are bound before those of the subclass.
  const auto& list = panel.MatchableList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], panel.card()->GameObject().GetComponent<engine::RectTransform>());  // base first
  EXPECT_EQ(list[1], panel.icon()->GameObject().GetComponent<engine::RectTransform>());
}

TEST_F(BindingTest, ShowAndHideAlwaysCallTheirHooks) {
  panel.Awake();
  panel.Show();
  panel.Show();
  EXPECT_TRUE(panel.gameObject()->ActiveSelf());
  panel.Hide();
  panel.Hide();
  EXPECT_FALSE(panel.gameObject()->ActiveSelf());
  // Two calls to Show on a panel already visible still make two OnEnter calls, so hooks must cope
  // with being run again without a change of state.
  EXPECT_EQ(panel.entered, 2);
  EXPECT_EQ(panel.exited, 2);
}

TEST_F(BindingTest, DestoryRemovesTheCopyAndEmptiesTheControls) {
  panel.Awake();
  // A Ref becomes null when its object is destroyed, so it can be checked safely afterwards, where
  // a raw pointer would dangle.
  engine::Ref<engine::SceneObject> copy = panel.gameObject();
  panel.Destory();
  // The check follows a tick, which gives the world the chance to carry out the destruction.
  world.Tick(0.0f);
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_EQ(panel.gameObject(), nullptr);
  EXPECT_EQ(panel.title(), nullptr);
  EXPECT_TRUE(panel.MatchableList().empty());
  panel.Show();  // harmless without a copy
  // OnEnter runs even though there is no copy, so a hook cannot rely on gameObject() or its
  // controls being set.
  EXPECT_EQ(panel.entered, 1);
}

TEST_F(BindingTest, APanelWithoutWindowDataLoadsNothing) {
  BindPanel stray;
  // The type is registered, but this object has no record, and Awake looks up the record by
  // object. It logs the error and leaves the panel without a copy.
  stray.Awake();
  EXPECT_EQ(stray.gameObject(), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ComMap dont contain BindPanel"), 1);
}

// ---- naming rules ----------------------------------------------------------------------------------------

TEST(UIRule, MatchesNameFragmentsInRuleOrder) {
  UIRule rule;
  // Each rule pairs a control name with the fragments that select it, and the order of the rules
  // decides which control wins when several match.
  rule.rules = {{"Button", {"Btn", "Button"}}, {"Text", {"Txt", "Text"}}, {"Image", {"Img"}}};
  const struct {
    const char* name;
    bool found;
    const char* first;
    std::vector<std::string> all;
  } cases[] = {
      {"CompleteBtn", true, "Button", {"Button"}},
      {"CoinTxt", true, "Text", {"Text"}},
      {"BtnText", true, "Button", {"Button", "Text"}},  // both match: the earlier rule first
      {"TopBg", false, "", {}},
      {"btn", false, "", {}},  // case-sensitive
  };
  for (const auto& c : cases) {
    // Both outputs start with stale content, so the cases without a match prove that the call
    // clears them rather than leaving the old value.
    std::string first = "stale";
    std::vector<std::string> all = {"stale"};
    EXPECT_EQ(rule.TryGetControlName(c.name, first), c.found) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    // The vector overload collects every matching rule: "BtnText" gives Button and Text, while the
    // string overload stops at Button.
    EXPECT_EQ(rule.TryGetControlName(c.name, all), c.found) << c.name;
    EXPECT_EQ(all, c.all) << c.name;
  }
}

TEST(UIRule, AnEmptyFragmentMatchesEveryName) {
  UIRule rule;
  // An empty string is contained in every string, even an empty one, so a rule like this matches
  // any name and wins over all rules after it.
  rule.rules = {{"Anything", {""}}};
  std::string name;
  EXPECT_TRUE(rule.TryGetControlName("whatever", name));
  EXPECT_EQ(name, "Anything");
  EXPECT_TRUE(rule.TryGetControlName("", name));
}

TEST(UIRule, TheAtSignMarksMatchableControls) {
  EXPECT_TRUE(UIRule::CheckMatchableControl("@CompleteImg"));
  // The sign counts anywhere in the name, at the end as well as at the front.
  EXPECT_TRUE(UIRule::CheckMatchableControl("Coin@"));
  EXPECT_FALSE(UIRule::CheckMatchableControl("CoinBg"));
  // The node keeps the path exactly as given, with the at sign, because it is part of the object's
  // real name and the lookup needs it.
  EXPECT_EQ(UINode("Icon", "@Card/Icon").path, "@Card/Icon");
}

}  // namespace
