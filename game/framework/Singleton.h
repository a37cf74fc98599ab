// Base of the plain-object managers: one instance per run, made on first use through the
// subclass's own private parameterless constructor.
//
//   class LevelManager : public ORVEX::Manager::Singleton<LevelManager> {
//     friend class ORVEX::Manager::Singleton<LevelManager>;
//     LevelManager();
//   };
#pragma once
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "engine/core/World.h"
#include "game/framework/TypeName.h"

namespace ORVEX::Manager {

template <class T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  // The one instance, created on the first read. The lock is taken on every read so that a first
  // use from two threads still makes a single instance.
  static T& Instance() {
    std::lock_guard<std::mutex> lock(locker);
    if (!_instance) {
      // Only a constructor the outside world cannot call keeps the instance single: a publicly
      // constructible subclass, or one without a parameterless constructor, is refused on every read.
      if constexpr (std::is_default_constructible_v<T> || !decltype(CanMake<T>(0))::value) {
        throw std::runtime_error(FullTypeName<T>() + "No NonPublic constructor without 0 parameter");
      } else {
        _instance = new T();
        RegisterReset();
      }
    }
    return *_instance;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  // Probes construction from inside the base, where the subclass's friendship applies.
  template <class U, class = decltype(::new U())>
  static std::true_type CanMake(int);
  template <class U>
  static std::false_type CanMake(...);

  // In the game one world lives for the whole run, so the instance lives to the end of the run;
  // every test builds its own world, and its end drops the instance so the next one starts fresh.
  static void RegisterReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::World::AddResetHook([] {
      T* old = nullptr;
      {
        std::lock_guard<std::mutex> lock(locker);
        old = _instance;
        _instance = nullptr;
      }
      delete old;
    });
  }

  static inline T* _instance = nullptr;
  static inline std::mutex locker;
};

}  // namespace ORVEX::Manager
