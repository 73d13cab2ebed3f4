// No exception crosses the exported boundary: every exported operation runs
// its body through Guarded, which turns an allocation that fails (or any
// other exception of the standard library) into PTC_ERR_MEMORY and leaves
// the document that the operation works on usable.
#ifndef VARO_PROTOCOL_GUARD_H
#define VARO_PROTOCOL_GUARD_H

#include <cstdint>

#include "protocol/document.h"

namespace varo {
namespace detail {

// Which document an operation works on, and what an allocation failure
// leaves in it.
enum class Touches : uint8_t { Own, Working };
enum class OnMemory : uint8_t {
  Keep,     // a read: the document stays as it was (what it remembers to go faster is dropped)
  Empty,    // a build or a parse: the document, perhaps half written, becomes the empty document
  Nothing,  // the operation recovers its document itself, where it may (under its lock)
};

// Makes a document consistent again after an allocation failed inside an
// operation on it; allocates nothing.
void Recover(ProtocolDocument* doc, OnMemory after) noexcept;

// The documents of an object, or null for an object whose construction
// could not allocate its document.
ProtocolDocument* OwnIfAny(CPtcXml& object) noexcept;
ProtocolDocument* WorkingIfAny(CVAROProtocol& object) noexcept;

template <Touches kDoc, OnMemory kAfter, class Object, class Op>
int32_t GuardedOn(Object& object, Op&& op) noexcept {
  try {
    return op();
  } catch (...) {
    if constexpr (kAfter == OnMemory::Nothing)
      return PTC_ERR_MEMORY;
    else if constexpr (kDoc == Touches::Own)
      Recover(OwnIfAny(object), kAfter);
    else
      Recover(WorkingIfAny(object), kAfter);
    return PTC_ERR_MEMORY;
  }
}

// The same for an operation that returns something else than a status:
// `fallback` when it fails.
template <OnMemory kAfter, class T, class Op>
T GuardedValue(CPtcXml& object, T fallback, Op&& op) noexcept {
  try {
    return op();
  } catch (...) {
    if constexpr (kAfter != OnMemory::Nothing) Recover(OwnIfAny(object), kAfter);
    return fallback;
  }
}

// What an exported operation does, for its guard.
enum class Guard : uint8_t {
  BuildsWorking,   // builds in the working document: emptied on failure
  ReadsWorking,    // reads the working document: kept
  BuildsOwn,       // builds in, or parses into, the own document: emptied
  ReadsOwn,        // reads the own document: kept
  RecoversItself,  // recovers its document itself (under the object's lock)
};

template <Guard kGuard, class Object, class Op>
int32_t Guarded(Object& object, Op&& op) noexcept {
  constexpr Touches doc = kGuard == Guard::BuildsWorking || kGuard == Guard::ReadsWorking
                              ? Touches::Working
                              : Touches::Own;
  constexpr OnMemory after = kGuard == Guard::RecoversItself ? OnMemory::Nothing
                             : kGuard == Guard::BuildsWorking || kGuard == Guard::BuildsOwn
                                 ? OnMemory::Empty
                                 : OnMemory::Keep;
  return GuardedOn<doc, after>(object, static_cast<Op&&>(op));
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_GUARD_H
