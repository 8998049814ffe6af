#pragma once

#include <cstdint>

namespace bench {

// Heap allocations this process has made so far: every call of a replaceable
// operator new, and every block Dear ImGui takes through its allocator.
// Benchmarks read it before and after the code they measure; they run on one
// thread, so a plain counter is enough and costs next to nothing.
std::uint64_t AllocationCount();

// Routes Dear ImGui's allocations through the counter. Must run before the
// first context is created.
void CountGuiAllocations();

}  // namespace bench
