// The game's frame dispatcher: a component the engine's frame calls in three phases (its fixed,
// frame and late hooks, steps "fixed steps", "frame hooks" and "late hooks" of the frame's list),
// passing each on to the objects registered for that phase, in registration order. The frame phase first advances the
// framework's own coroutine scheduler.
#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/IUpdate.h"
#include "game/framework/MonoSingleton.h"

namespace ORVEX::Manager {

class UpdateManager : public MonoSingleton<UpdateManager> {
 public:
  // Appends `update` to the phase's list unless it is there already. Before the manager has
  // started there is no list, and this throws std::out_of_range.
  void Regist(IUpdate* update, UpdateMode mode);
  // Removes the first occurrence; an object that is not registered is ignored. Throws
  // std::out_of_range before the manager has started.
  void Remove(IUpdate* update, UpdateMode mode);

  // Number of entries of a phase (0 before start).
  size_t Count(UpdateMode mode) const;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnFixedStep() override;
  void OnLateFrame() override;

 private:
  void Walk(UpdateMode mode);

  // An entry that is an engine object (a component) holds a handle to it: once the object is
  // destroyed the entry is never called, and the next walk of its phase drops it.
  struct Entry {
    IUpdate* update = nullptr;
    engine::Ref<engine::Object> handle;
    bool guarded = false;
    bool Alive() const { return !guarded || handle.Get() != nullptr; }
  };

  std::map<UpdateMode, std::vector<Entry>> updateMap;
};

}  // namespace ORVEX::Manager
