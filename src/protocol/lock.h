// The lock of a protocol object, shared by the object and its copies.
#ifndef VARO_PROTOCOL_LOCK_H
#define VARO_PROTOCOL_LOCK_H

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

namespace varo {
namespace detail {

// A mutual-exclusion lock with a count of the objects that refer to it; it
// lives as long as one of them does.
class SharedLock {
 public:
  SharedLock() = default;
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

  void Lock() { section_.Enter(); }
  void Unlock() { section_.Leave(); }

  // One more object refers to the lock.
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; true when it was the last (the caller then deletes).
  bool Release() { return refs_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  // The number of objects that refer to the lock (for tests).
  int32_t References() const { return refs_.load(std::memory_order_relaxed); }

 private:
  platform::CriticalSection section_;
  std::atomic<int32_t> refs_{1};
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_LOCK_H
