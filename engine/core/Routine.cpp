// The kept frames of routines: one free list per 64-byte size class and thread.
#include "engine/core/Routine.h"

#include <array>
#include <new>
#include <vector>

namespace engine::routine_frames {
namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;  // up to 4 KiB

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

struct Lists {
  std::array<FreeFrame*, kClasses> heads{};
  ~Lists() {
    for (FreeFrame*& head : heads) {
      while (head) {
        FreeFrame* f = head;
        head = f->next;
        ::operator delete(f);
      }
    }
  }
};

Lists& ThreadLists() {
  thread_local Lists lists;
  return lists;
}

// 0 for a size the lists do not keep.
std::size_t ClassOf(std::size_t size) { return kKeepFrames && size <= kStep * kClasses ? (size + kStep - 1) / kStep : 0; }

}  // namespace

void* Allocate(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c == 0) return ::operator new(size);
  FreeFrame*& head = ThreadLists().heads[c - 1];
  if (FreeFrame* f = head) {
    head = f->next;
    return f;
  }
  return ::operator new(c * kStep);
}

void Free(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c == 0) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = ThreadLists().heads[c - 1];
  head = new (frame) FreeFrame{head};
}

}  // namespace engine::routine_frames
