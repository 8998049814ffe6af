// Replaces the global operator new so that every C++ heap allocation in the
// process, the plugin's included, is counted. Dear ImGui allocates with
// malloc behind its own allocator hook, which is counted separately.

#include "allocation_counter.h"

#include <imgui.h>

#include <cstdlib>
#include <new>

namespace {

std::uint64_t allocations = 0;

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void* AllocateForGui(std::size_t size, void*) {
  ++allocations;
  return std::malloc(size);
}

void FreeForGui(void* block, void*) {
  std::free(block);
}

}  // namespace

namespace bench {

std::uint64_t AllocationCount() {
  return allocations;
}

void CountGuiAllocations() {
  ImGui::SetAllocatorFunctions(&AllocateForGui, &FreeForGui);
}

}  // namespace bench

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
