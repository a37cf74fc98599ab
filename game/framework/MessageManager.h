// A message bus: listeners register per integer message type; SendMsg delivers one Msg (type and
// any payload) to every listener of the type, in registration order, before it returns. A failing
// listener is logged and ends the delivery of that message only.
#pragma once
#include <any>
#include <map>

#include "engine/core/Delegate.h"
#include "game/framework/Singleton.h"

namespace ORVEX::Message {

class Msg {
 public:
  Msg(int type, std::any data) : Type(type), Data(std::move(data)) {}

  int Type;
  std::any Data;  // may be empty; listeners may replace it for the listeners after them
};

class MessageManager : public ORVEX::Manager::Singleton<MessageManager> {
  friend class ORVEX::Manager::Singleton<MessageManager>;

 public:
  // Same function on the same object = same listener.
  using MsgDeletege = engine::Delegate<void(Msg&)>;

  // Appends (twice registered runs twice); an empty listener is ignored.
  void RegisterListener(int type, const MsgDeletege& handle);
  // Removes the last registration of `handle`; a type never registered is left alone.
  void RemoveListener(int type, const MsgDeletege& handle);
  // Forgets every type and listener.
  void Clear();
  // Listeners registered or removed during the send do not change who this send reaches.
  void SendMsg(int type, std::any data = {});

  size_t ListenerCount(int type) const;

 private:
  MessageManager() = default;

  std::map<int, engine::Action<Msg&>> MsgMap;
};

}  // namespace ORVEX::Message
