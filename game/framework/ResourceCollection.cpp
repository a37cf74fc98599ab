// The loading routine. It offers each started resource's Coroutine as its value; that is not a
// wait, so the loader moves on one frame later and the resources' routines run side by side.
#include "game/framework/ResourceCollection.h"

#include "engine/core/TypeRegistry.h"
#include "game/framework/Coroutine.h"
#include "game/framework/Extend.h"

namespace ORVEX::Manager {

void ResourceBase::OnCreate() { ResourceCollection::Instance().Regist(this, order); }

void ResourceCollection::Regist(ResourceBase* resource, int order) {
  ResourceMap[order].push_back(resource);
  ++totalProgress;
}

void ResourceCollection::Regist(const OnLoad& listener) { onLoad.Add(listener); }

void ResourceCollection::Load() {
  if (loading) {
    Extend::Warn("ResourceCollection.Load: a load is already running; this call is ignored");
    return;
  }
  if (totalProgress != 0) {
    loading = true;
    ORVEX::Coroutine::CoroutineManager::Instance().Start(ResourceLoad());
  } else {
    Extend::Log(Extend::Colorful("无加载项", Extend::Grey));
  }
}

engine::Routine ResourceCollection::ResourceLoad() {
  int count = 0;
  // Map nodes and indices stay valid if resources register while this runs: a resource added to
  // a group not yet finished is still started.
  for (auto group = ResourceMap.begin(); group != ResourceMap.end(); ++group) {
    for (size_t i = 0; i < group->second.size(); ++i) {
      std::shared_ptr<ORVEX::Coroutine::Coroutine> started;
      if (ResourceBase* r = group->second[i].Get())
        started = ORVEX::Coroutine::CoroutineManager::Instance().Start(r->Load());
      co_yield engine::OtherValue{started.get()};
      ++count;
      onLoad.Invoke(count, totalProgress);
    }
    co_yield nullptr;  // the group is done
  }
  totalProgress = 0;
  ResourceMap.clear();
  loading = false;
}

}  // namespace ORVEX::Manager

// Registered (without a way to create it) so that resources can name it as their reflected base.
EMBER_REGISTER(ResourceBase) {
  engine::reflect::Register<ORVEX::Manager::ResourceBase, engine::Component>("ResourceBase",
                                                                             "ORVEX::Manager::ResourceBase");
}
