// The kept frames of routines: one free list per 16-byte size class and thread.
#include "engine/core/Routine.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace engine::routine_frames {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 256;  // up to 4 KiB

// Address sanitizer builds hand every frame straight to the heap, so a frame used after its
// routine ended is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif
#else
constexpr bool kKeepFrames = true;
#endif

struct FreeFrame {
  FreeFrame* next;
};

// First in, first out: frames come back in the order they were given back, so routines started
// one after another get frames in the order of the earlier ones (a walk over them stays in step
// with memory) instead of the reverse.
struct FreeList {
  FreeFrame* head = nullptr;
  FreeFrame* tail = nullptr;
  std::size_t count = 0;  // frames kept now
  std::size_t quota = 0;  // frames it may keep (Keep); the rest go back to the heap
  void Push(void* frame) {
    auto* f = new (frame) FreeFrame{nullptr};
    if (tail) tail->next = f;
    else head = f;
    tail = f;
    ++count;
  }
  void* Pop() {
    FreeFrame* f = head;
    if (!f) return nullptr;
    head = f->next;
    if (!head) tail = nullptr;
    --count;
    return f;
  }
};

struct Lists {
  std::array<FreeList, kClasses> lists{};
};

// The lists themselves are trivially destructible, so a routine that ends late in the thread's
// life (held by a static object) still finds them; the kept frames are given back to the heap
// when the thread ends, and from then on nothing is kept.
thread_local Lists t_lists;

struct GiveBackAtThreadEnd {
  ~GiveBackAtThreadEnd() {
    for (FreeList& list : t_lists.lists) {
      list.quota = 0;
      while (void* f = list.Pop()) ::operator delete(f);
    }
  }
};
thread_local GiveBackAtThreadEnd t_giveBack;

Lists& ThreadLists() { return t_lists; }

thread_local std::size_t t_lastSize = 0;

// 0 for a size the lists do not keep.
std::size_t ClassOf(std::size_t size) { return kKeepFrames && size <= kStep * kClasses ? (size + kStep - 1) / kStep : 0; }

}  // namespace

void* Allocate(std::size_t size) {
  t_lastSize = size;
  const std::size_t c = ClassOf(size);
  if (c == 0) return ::operator new(size);
  if (void* f = ThreadLists().lists[c - 1].Pop()) return f;
  return ::operator new(c * kStep);
}

void Free(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c == 0) {
    ::operator delete(frame);
    return;
  }
  FreeList& list = ThreadLists().lists[c - 1];
  if (list.count < list.quota) list.Push(frame);
  else ::operator delete(frame);
}

std::size_t LastSize() { return t_lastSize; }

void Keep(std::size_t frameSize, std::size_t count) {
  const std::size_t c = ClassOf(frameSize);
  if (c == 0) return;
  (void)&t_giveBack;  // made on this thread, so it runs when the thread ends
  FreeList& list = ThreadLists().lists[c - 1];
  list.quota = std::max(list.quota, count);
}

}  // namespace engine::routine_frames
