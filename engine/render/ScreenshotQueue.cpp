// The pending screenshot requests; forgotten when a world ends, so a test starts with none.
#include "engine/render/ScreenshotQueue.h"

#include <utility>

#include "engine/core/World.h"

namespace engine {

namespace {
std::vector<std::string>& Queue() {
  static std::vector<std::string> q;
  return q;
}
const bool kResetRegistered = (World::AddResetHook([] { Queue().clear(); }), true);
}  // namespace

void ScreenshotQueue::Request(std::string path) { Queue().push_back(std::move(path)); }

std::vector<std::string> ScreenshotQueue::Take() {
  std::vector<std::string> out;
  out.swap(Queue());
  return out;
}

std::size_t ScreenshotQueue::Pending() { return Queue().size(); }

void ScreenshotQueue::Clear() { Queue().clear(); }

}  // namespace engine
