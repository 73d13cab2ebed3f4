// The lock as a Windows critical section (MinGW's win32 thread model has no
// std::mutex).
#include <windows.h>

#include "platform/platform.h"

namespace varo {
namespace platform {

CriticalSection::CriticalSection() : impl_(new CRITICAL_SECTION) {
  InitializeCriticalSection(static_cast<CRITICAL_SECTION*>(impl_));
}

CriticalSection::~CriticalSection() {
  DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(impl_));
  delete static_cast<CRITICAL_SECTION*>(impl_);
}

void CriticalSection::Enter() {
  EnterCriticalSection(static_cast<CRITICAL_SECTION*>(impl_));
}

void CriticalSection::Leave() {
  LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(impl_));
}

}  // namespace platform
}  // namespace varo
