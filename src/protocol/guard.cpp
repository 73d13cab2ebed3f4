#include "protocol/guard.h"

#include <algorithm>

namespace varo {
namespace detail {

void ProtocolDocument::Recover(bool empty) noexcept {
  if (empty) {
    ResetToEmpty();
  } else {
    DropAccelerators();
  }
  // The branch cache names a path of a structure that may be gone; the
  // value buffers may hold a password.
  branch_.version = ~uint64_t{0};
  positions_.Clear();
  for (WString* buffer : {&buffers_.value, &buffers_.spare, &buffers_.escaped, &buffers_.path}) {
    std::fill(buffer->begin(), buffer->end(), WChar(0));
    buffer->clear();
  }
}

void Recover(ProtocolDocument* doc, OnMemory after) noexcept {
  if (doc != nullptr) doc->Recover(after == OnMemory::Empty);
}

ProtocolDocument* OwnIfAny(CPtcXml& object) noexcept {
  return CPtcXml::Impl::Exists(object) ? &CPtcXml::Impl::Of(object) : nullptr;
}

ProtocolDocument* WorkingIfAny(CVAROProtocol& object) noexcept {
  ProtocolDocument* own = OwnIfAny(object);
  if (own == nullptr || own->object.workDoc == nullptr) return nullptr;
  return OwnIfAny(*own->object.workDoc);
}

}  // namespace detail
}  // namespace varo
