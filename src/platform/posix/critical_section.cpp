// The lock as a std::mutex, kept behind an opaque pointer so that platform.h
// stays free of system headers.
#include <mutex>

#include "platform/platform.h"

namespace varo {
namespace platform {

CriticalSection::CriticalSection() : impl_(new std::mutex) {}

CriticalSection::~CriticalSection() {
  delete static_cast<std::mutex*>(impl_);
}

void CriticalSection::Enter() {
  static_cast<std::mutex*>(impl_)->lock();
}

void CriticalSection::Leave() {
  static_cast<std::mutex*>(impl_)->unlock();
}

}  // namespace platform
}  // namespace varo
