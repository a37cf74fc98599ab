// The message bus (delivery order, shared Msg, duplicates, failing listeners, Clear, changes
// during a send) and the observable value.
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/framework/Changeable.h"
#include "game/framework/MessageManager.h"

using ORVEX::Message::MessageManager;
using ORVEX::Message::Msg;
using Listener = MessageManager::MsgDeletege;

namespace {

// Bind is given the recorder's address, so a recorder must stay alive as long as the bus may call
// it. The stored Msg addresses serve for comparison and are not dereferenced after the send.
struct Recorder {
  std::string name;
  std::vector<std::string>* calls;
  std::vector<const Msg*>* seen;
  void On(Msg& m) {
    calls->push_back(name);
    seen->push_back(&m);
  }
};

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { world.SetFixedFrameTime(1.0f / 60.0f); }
  // One bus serves the whole process, and tests reuse type numbers such as 1 and 2. Each test
  // counts on finding no listeners from an earlier one.
  MessageManager& Bus() { return MessageManager::Instance(); }
  // All recorders of a test write to the same two lists, so the order of calls across listeners
  // can be read from one place.
  Recorder Make(const std::string& name) { return Recorder{name, &calls, &seen}; }
  engine::World world;
  std::vector<std::string> calls;
  std::vector<const Msg*> seen;
};

}  // namespace

TEST_F(MessageTest, ListenersRunInOrderWithTheSameMsg) {
  Recorder a = Make("A"), b = Make("B");
  Bus().RegisterListener(3, Listener::Bind<&Recorder::On>(&a));
  Bus().RegisterListener(3, Listener::Bind<&Recorder::On>(&b));
  Bus().RegisterListener(4, Listener::Lambda(this, [this](Msg&) { calls.push_back("other type"); }));
  Bus().SendMsg(3, 17);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(seen.size(), 2u);
  // Equal addresses mean that one Msg is handed along and not copied for each listener, which the
  // next test relies on.
  EXPECT_EQ(seen[0], seen[1]);
}

// any_cast needs the exact stored type, hence std::string and not a bare literal on both sides. A
// mismatch would throw, the bus would catch it, and got would stay 0; -1 would mean that the
// second listener saw the original text.
TEST_F(MessageTest, LaterListenersSeeTheDataAnEarlierOneChanged) {
  int got = 0, type = 0;
  Bus().RegisterListener(1, Listener::Lambda(&got, [](Msg& m) { m.Data = std::string("changed"); }));
  Bus().RegisterListener(1, Listener::Lambda(&type, [&](Msg& m) {
                           type = m.Type;
                           got = std::any_cast<std::string>(m.Data) == "changed" ? 1 : -1;
                         }));
  Bus().SendMsg(1, std::string("original"));
  EXPECT_EQ(got, 1);
  EXPECT_EQ(type, 1);
}

// Registrations are not merged, and a removal takes out one equal entry, not all of them. Each
// registration therefore needs its own removal.
TEST_F(MessageTest, DuplicateRegistrationRunsTwiceAndOneRemovalLeavesOne) {
  Recorder a = Make("A");
  const auto l = Listener::Bind<&Recorder::On>(&a);
  Bus().RegisterListener(5, l);
  Bus().RegisterListener(5, l);
  Bus().SendMsg(5);
  EXPECT_EQ(calls.size(), 2u);
  Bus().RemoveListener(5, l);
  calls.clear();
  Bus().SendMsg(5);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MessageTest, FailingListenerIsLoggedAndStopsTheRestOfThatMessage) {
  engine::CaptureSink sink;
  Recorder b = Make("B");
  Bus().RegisterListener(7, Listener::Lambda(this, [](Msg&) { throw std::runtime_error("boom"); }));
  Bus().RegisterListener(7, Listener::Bind<&Recorder::On>(&b));
  EXPECT_NO_THROW(Bus().SendMsg(7));
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(sink.Entries().size(), 1u);
  EXPECT_EQ(sink.Entries()[0].level, engine::LogLevel::Error);
  // The text holds the message type, the exception's message, a field that is blank here, and the
  // exception's type with its message again.
  EXPECT_EQ(sink.Entries()[0].text, "SendMessage: \n7,\n boom,\n ,\n std::runtime_error: boom");
}

// Clear leaves the bus usable. One call after registering again, not two, shows that the old entry
// did not come back.
TEST_F(MessageTest, ClearForgetsEveryone) {
  Recorder a = Make("A");
  Bus().RegisterListener(2, Listener::Bind<&Recorder::On>(&a));
  Bus().Clear();
  Bus().SendMsg(2);
  EXPECT_TRUE(calls.empty());
  Bus().RegisterListener(2, Listener::Bind<&Recorder::On>(&a));
  Bus().SendMsg(2);
  EXPECT_EQ(calls.size(), 1u);
}

// A send reaches the listeners registered when it began: the one added halfway is left out, and
// the one removed halfway still runs. An object that removes itself or another must therefore stay
// alive until the current send has finished.
TEST_F(MessageTest, ChangesDuringASendDoNotChangeWhoItReaches) {
  Recorder late = Make("late"), removed = Make("removed");
  const auto lateL = Listener::Bind<&Recorder::On>(&late);
  const auto removedL = Listener::Bind<&Recorder::On>(&removed);
  Bus().RegisterListener(9, Listener::Lambda(this, [&](Msg&) {
                           calls.push_back("first");
                           Bus().RegisterListener(9, lateL);
                           Bus().RemoveListener(9, removedL);
                         }));
  Bus().RegisterListener(9, removedL);
  Bus().SendMsg(9);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "removed"}));
}

// B still runs although the bus was emptied before its turn, so the send must not depend on the
// storage that Clear empties. The second send finds nobody.
TEST_F(MessageTest, ListenerMayClearTheBusWhileItRuns) {
  Recorder b = Make("B");
  Bus().RegisterListener(6, Listener::Lambda(this, [&](Msg&) { Bus().Clear(); }));
  Bus().RegisterListener(6, Listener::Bind<&Recorder::On>(&b));
  Bus().SendMsg(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
  calls.clear();
  Bus().SendMsg(6);
  EXPECT_TRUE(calls.empty());
}

// Sends are not queued. The inner one runs to its end inside the first listener's call, before the
// outer send reaches its second listener.
TEST_F(MessageTest, NestedSendIsDeliveredBeforeTheOuterGoesOn) {
  Bus().RegisterListener(1, Listener::Lambda(&calls, [&](Msg&) {
                           calls.push_back("outer-1");
                           Bus().SendMsg(2);
                         }));
  Bus().RegisterListener(1, Listener::Lambda(&seen, [&](Msg&) { calls.push_back("outer-2"); }));
  Bus().RegisterListener(2, Listener::Lambda(this, [&](Msg&) { calls.push_back("inner"); }));
  Bus().SendMsg(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer-1", "inner", "outer-2"}));
}

// Sending to, or removing from, a type without listeners does nothing. An empty listener is
// dropped when registered, as the count of 0 shows, so a send has no empty callable to run.
TEST_F(MessageTest, UnknownTypesAndEmptyListenersAreIgnored) {
  EXPECT_NO_THROW(Bus().SendMsg(99, 1));
  Bus().RemoveListener(98, Listener::Lambda(this, [](Msg&) {}));
  EXPECT_EQ(Bus().ListenerCount(98), 0u);
  Bus().RegisterListener(97, Listener());
  EXPECT_EQ(Bus().ListenerCount(97), 0u);
}

namespace {
struct Change {
  std::vector<std::pair<int, int>> calls;
  std::vector<int> valueDuring;
  Changeable<int>* holder = nullptr;
  void On(const int& oldV, const int& newV) {
    calls.emplace_back(oldV, newV);
    valueDuring.push_back(holder->Value());
  }
};
}  // namespace

TEST(ChangeableTest, TellsOldAndNewOnlyOnRealChanges) {
  Changeable<int> c;
  Change l;
  // Must come before Regist, which calls the listener at once; On reads through holder and would
  // dereference null.
  l.holder = &c;
  const auto listener = Changeable<int>::Listener::Bind<&Change::On>(&l);
  c.Regist(listener);
  // Registering reports the current value as both old and new, here the default 0. Setting 0 again
  // below is no change and adds no call.
  EXPECT_EQ(l.calls, (std::vector<std::pair<int, int>>{{0, 0}}));
  c.Value(0);
  EXPECT_EQ(l.calls.size(), 1u);
  c.Value(5);
  EXPECT_EQ(l.calls.back(), (std::pair<int, int>{0, 5}));
  EXPECT_EQ(l.valueDuring.back(), 0);  // still the old value while listeners run
  EXPECT_EQ(c.Value(), 5);

  c.Remove(listener);
  c.Value(6);
  EXPECT_EQ(l.calls.size(), 2u);
  c.Regist(listener);
  c.Clear();
  c.Value(7);
  EXPECT_EQ(l.calls.size(), 3u);  // only the at-once call of the second Regist
  EXPECT_EQ(c.Value(), 7);
}

// The value is compared by content, so setting "ember" again is no change. The call made on
// registering passes equal strings, which the lambda's own test leaves uncounted.
TEST(ChangeableTest, UsesTheValueTypesOwnEquality) {
  Changeable<std::string> name(std::string("ember"));
  int changes = 0;
  name.Regist(Changeable<std::string>::Listener::Lambda(&changes, [&](const std::string& a, const std::string& b) {
    if (a != b) ++changes;
  }));
  name.Value("ember");
  EXPECT_EQ(changes, 0);
  name.Value("ash");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(name.Value(), "ash");
}
