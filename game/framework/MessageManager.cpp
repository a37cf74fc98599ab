// Delivery and failure logging of the message bus.
#include "game/framework/MessageManager.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "game/framework/TypeName.h"
#include "game/framework/Extend.h"

namespace ORVEX::Message {

void MessageManager::RegisterListener(int type, const MsgDeletege& handle) {
  if (!handle) return;
  MsgMap[type].Add(handle);
}

void MessageManager::RemoveListener(int type, const MsgDeletege& handle) {
  if (!handle) return;
  auto it = MsgMap.find(type);
  if (it != MsgMap.end()) it->second.RemoveLast(handle);
}

void MessageManager::Clear() { MsgMap.clear(); }

size_t MessageManager::ListenerCount(int type) const {
  auto it = MsgMap.find(type);
  return it == MsgMap.end() ? 0 : it->second.Count();
}

void MessageManager::SendMsg(int type, std::any data) {
  auto it = MsgMap.find(type);
  if (it == MsgMap.end()) return;
  Msg msg(type, std::move(data));
  if (it->second.Empty()) return;
  // A copy of the list as it is now (shared, no allocation): listeners may even Clear the bus.
  const engine::Action<Msg&> listeners = it->second;
  std::string message, kind;
  try {
    listeners.Invoke(msg);
    return;
  } catch (const std::exception& e) {
    message = e.what();
    kind = ORVEX::ReadableTypeName(typeid(e).name());
  } catch (...) {
    message = "unknown failure";
    kind = "unknown";
  }
  // C++ failures carry no stack trace, so that part stays empty.
  const std::string trace;
  Extend::Error("SendMessage: \n" + std::to_string(type) + ",\n " + message + ",\n " + trace + ",\n " + kind + ": " +
                message);
}

}  // namespace ORVEX::Message
