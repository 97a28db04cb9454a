/*
 * Routes the program's operator new through one malloc helper that also tallies requests while a
 * count is active on the calling thread. AllocCount switches this on and off by pointing a
 * thread-local pointer at its own tally, so it must be destroyed on the thread that built it.
 */
#include "tests/network/media/alloc_count.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

thread_local media_test::AllocTally* counting = nullptr;

void* allocate(std::size_t n) noexcept {
  if (counting != nullptr) {
    ++counting->blocks;
    counting->largest = std::max(counting->largest, n);
  }
  // malloc(0) may return null, which allocate_or_throw would take for exhausted memory; the tally
  // still sees the 0 asked for.
  return std::malloc(n != 0 ? n : 1);
}

void* allocate_or_throw(std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace media_test {

AllocCount::AllocCount() { counting = &tally_; }
AllocCount::~AllocCount() { counting = nullptr; }

}  // namespace media_test

void* operator new(std::size_t n) { return allocate_or_throw(n); }
void* operator new[](std::size_t n) { return allocate_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
