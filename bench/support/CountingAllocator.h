// Counts every global operator new so a benchmark can report heap allocations per iteration.
#pragma once
#include <atomic>
#include <cstdint>

namespace bench {
// Number of global allocations since the program started.
std::uint64_t AllocationCount();
// Whether the counting allocation functions are the ones in use (false when another definition
// won at link time, so every count would read 0): one allocation is made to see it counted.
bool AllocationCountingActive();
// While on, every counted allocation writes its call stack to stderr (a debugging aid: a
// benchmark turns it on around the code whose allocations it reports).
void TraceAllocations(bool on);
}

// Adds a counter "allocs/iter" with the allocations made between construction and Report().
#define EMBER_COUNT_ALLOCS_BEGIN() const std::uint64_t ember_allocs_before_ = ::bench::AllocationCount()
#define EMBER_COUNT_ALLOCS_END(state)                                                        \
  state.counters["allocs/iter"] = benchmark::Counter(                                        \
      static_cast<double>(::bench::AllocationCount() - ember_allocs_before_),                \
      benchmark::Counter::kAvgIterations)
