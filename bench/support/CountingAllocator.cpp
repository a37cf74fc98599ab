// Replaces the global allocation functions with counting ones for the benchmark programs.
#include "CountingAllocator.h"

#include <execinfo.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<bool> g_tracing{false};
thread_local bool t_inTrace = false;  // backtrace() may allocate the first time it runs

// Writes the caller's stack to stderr without allocating: "binary(+offset)" lines, which
// `addr2line -fCi -e <binary> <offset>` turns into functions and lines.
void TraceAllocation(std::size_t size) {
  if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
  t_inTrace = true;
  char head[64];
  const int n = snprintf(head, sizeof head, "allocation of %zu bytes:\n", size);
  if (n > 0) (void)!write(STDERR_FILENO, head, static_cast<std::size_t>(n));
  void* frames[24];
  const int depth = backtrace(frames, 24);
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  t_inTrace = false;
}
void Count(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  TraceAllocation(size);
}
}

namespace bench {
std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
void TraceAllocations(bool on) { g_tracing.store(on, std::memory_order_relaxed); }
bool AllocationCountingActive() {
  const std::uint64_t before = AllocationCount();
  // A direct call of the allocation function: the compiler may not leave it out.
  void* p = ::operator new(16);
  const bool counted = AllocationCount() != before;
  ::operator delete(p);
  return counted;
}
}

void* operator new(std::size_t size) {
  Count(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count(size);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void* operator new(std::size_t size, std::align_val_t al) {
  Count(size);
  std::size_t a = static_cast<std::size_t>(al);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) { return operator new(size, al); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
