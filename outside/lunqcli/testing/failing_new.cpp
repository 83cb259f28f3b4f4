/*
 * Replaces every global operator new and delete with malloc and free, and lets a test fail one
 * chosen allocation of its own thread. FailNthAllocation sets a thread-local countdown and clears
 * the thread-local flag. Each throwing operator new asks Refuse, which counts down and refuses
 * once it reaches zero, setting the flag. DisarmAllocation clears the countdown and returns that
 * flag. The array and nothrow forms all go through the plain operator new, so one countdown covers
 * every form, and the nothrow forms turn a refusal into null.
 */
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {

// Zero means disarmed; otherwise it counts the allocations still to come, including the one to
// fail. It is thread-local, so allocations on other threads never decrement it.
thread_local int t_countdown = 0;
thread_local bool t_failed = false;

// With countdown n, the first n - 1 calls decrement and pass, and the n-th reaches zero and
// refuses; later calls see zero and pass. For example, with n = 2 the first call goes 2 → 1 and
// passes, and the second goes 1 → 0 and refuses.
bool Refuse() {
  if (t_countdown <= 0) return false;
  if (--t_countdown > 0) return false;
  t_failed = true;
  return true;
}

}  // namespace

namespace velt::testing {

void FailNthAllocation(int n) {
  t_failed = false;
  t_countdown = n;
}

bool DisarmAllocation() {
  t_countdown = 0;
  return t_failed;
}

}  // namespace velt::testing

void* operator new(std::size_t size) {
  if (Refuse()) throw std::bad_alloc();
  // A zero-size request asks malloc for one byte, so a successful new never returns null even for
  // size 0.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Every form is malloc and free, so sanitizer builds see one allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new[](std::size_t size) { return operator new(size); }
// Catches the bad_alloc from a refusal or from a failed malloc and returns null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
