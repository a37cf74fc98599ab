// The handle table behind Ref<T>.
#include "engine/core/Object.h"

namespace engine {
namespace {
// Hands out table slots to objects and resolves an index and generation pair back to a pointer.
// The constructor reuses the most recently freed slot or appends one, and the destructor empties
// it and returns it to the free list.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
struct HandleTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero handle is none
  std::vector<std::uint32_t> free;
};
HandleTable& Table() {
  static HandleTable table;
  return table;
}
}  // namespace

Object::Object() {
  auto& t = Table();
  if (!t.free.empty()) {
    index_ = t.free.back();
    t.free.pop_back();
  } else {
    index_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index_].object = this;
  generation_ = t.slots[index_].generation;
}

Object::~Object() {
  auto& t = Table();
  auto& slot = t.slots[index_];
  slot.object = nullptr;
  // Handles made with the old generation stop matching before the slot is reused.
  ++slot.generation;
  t.free.push_back(index_);
}

Object* detail::ResolveHandle(std::uint32_t index, std::uint32_t generation) {
  auto& t = Table();
  if (index == 0 || index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.object : nullptr;
}

}  // namespace engine
