#include "protocol/guard.h"

namespace varo {
namespace detail {

void ProtocolDocument::Recover(bool empty) noexcept {
  if (empty) {
    xml.ResetToEmpty();
  } else {
    xml.DropAccelerators();
  }
  params.Forget();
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
