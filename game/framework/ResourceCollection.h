// Ordered loading at start-up: scene components that must prepare something derive from
// ResourceBase and register under an order when they are created; Load() then starts their own
// loading routines on the framework's scheduler, one per frame, lower orders first, and reports
// (resources started, total) to progress listeners.
#pragma once
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/framework/Singleton.h"

namespace ORVEX::Manager {

class ResourceBase : public engine::Component {
 public:
  // The loading work; a routine on the framework's scheduler.
  virtual engine::Routine Load() = 0;

 protected:
  // Registers with ResourceCollection under `order` (set it before this runs).
  void OnCreate() override;

  int order = 0;          // the group: lower groups load first
  bool isLoaded = false;  // for the subclass's own bookkeeping
};

class ResourceCollection : public Singleton<ResourceCollection> {
  friend class Singleton<ResourceCollection>;

 public:
  // (started so far, total)
  using OnLoad = engine::Delegate<void(int, int)>;

  // Adds the resource to its order's group; registered twice, it is listed and counted twice.
  void Regist(ResourceBase* resource, int order);
  void Regist(const OnLoad& onLoad);
  // Starts the loading routine, or logs "无加载项" in grey when nothing is registered. While a
  // load runs a further call is ignored (with a warning): two routines would walk the same groups
  // and the first to finish would empty them under the other.
  void Load();
  bool Loading() const { return loading; }
  // The routine: one resource started per step; one extra step after each group.
  engine::Routine ResourceLoad();

  int TotalProgress() const { return totalProgress; }
  size_t GroupCount() const { return ResourceMap.size(); }

 private:
  ResourceCollection() = default;

  // Ascending order -> resources in registration order. A resource destroyed before its turn is
  // counted but not started.
  std::map<int, std::vector<engine::Ref<ResourceBase>>> ResourceMap;
  engine::Action<int, int> onLoad;
  int totalProgress = 0;
  bool loading = false;  // from Load() starting the routine until the routine ends
};

}  // namespace ORVEX::Manager
