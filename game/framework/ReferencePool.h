// The registry of reference pools (plain objects derived from ReferenceBase), keyed by the short
// name of the type. Every reference pool has a limit of 10 entries.
#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/framework/Singleton.h"
#include "game/framework/TypeName.h"
#include "game/framework/Pool.h"

namespace ORVEX::Manager {

class ReferencePool : public Singleton<ReferencePool> {
  friend class Singleton<ReferencePool>;

 public:
  static constexpr int kMaxCount = 10;

  // A free K (woken), else a new one; nullptr when the pool is full.
  template <class K>
  std::shared_ptr<K> Instantiate() {
    return PoolOf<K>(true)->Instantiate();
  }
  // Gives `cls` back (making the pool if needed). Giving back nothing frees the whole pool of K,
  // logging the release, when there is one.
  template <class K>
  void Destory(std::shared_ptr<K> cls) {
    RPool<K>* pool = PoolOf<K>(false);
    if (pool && cls) {
      pool->Destroy(std::move(cls));
    } else if (pool) {
      Extend::Log(Extend::Colorful("释放" + ShortTypeName<K>() + "的所有" + std::string() + "引用", Extend::Yellow));
      pool->Free();
      ReferenceMap.erase(ShortTypeName<K>());
    } else if (cls) {
      PoolOf<K>(true)->Destroy(std::move(cls));
    }
  }
  template <class K>
  std::vector<RPool<K>*> GetPoolType() {
    std::vector<RPool<K>*> out;
    for (auto& [key, pool] : ReferenceMap)
      if (auto* p = dynamic_cast<RPool<K>*>(pool.get())) out.push_back(p);
    return out;
  }

  std::map<std::string, std::unique_ptr<PoolBase>> ReferenceMap;

 private:
  ReferencePool() = default;

  template <class K>
  RPool<K>* PoolOf(bool create) {
    const std::string& key = ShortTypeName<K>();
    auto it = ReferenceMap.find(key);
    if (it == ReferenceMap.end()) {
      if (!create) return nullptr;
      auto made = std::make_unique<RPool<K>>();
      made->Init(kMaxCount);
      it = ReferenceMap.emplace(key, std::move(made)).first;
    }
    auto* pool = dynamic_cast<RPool<K>*>(it->second.get());
    // Two types of one short name in different namespaces would share a key.
    if (!pool) throw std::runtime_error("reference pool " + key + " holds another type");
    return pool;
  }
};

}  // namespace ORVEX::Manager
