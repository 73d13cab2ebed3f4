// No exception crosses the exported boundary: every exported operation runs
// its body through Guarded, which turns an allocation that fails (or any
// other exception of the standard library) into PTC_ERR_MEMORY and leaves
// the document that the operation works on usable.
#ifndef VARO_PROTOCOL_GUARD_H
#define VARO_PROTOCOL_GUARD_H

#include <cstdint>
#include <type_traits>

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

// The diagnostic of an exported operation: started on the object's own
// document, which both it and the working document record into while the
// operation runs. Allocates nothing.
class CallScope {
 public:
  CallScope(ProtocolDocument* own, ProtocolDocument* working, const char* operation) noexcept
      : own_(own), working_(working) {
    if (own_ == nullptr) return;
    state_ = &own_->diagnostics;
    if (state_->depth++ == 0) StartDiagnostic(*state_, operation);
    savedOwn_ = own_->report;
    own_->report = state_;
    if (working_ != nullptr) {
      savedWorking_ = working_->report;
      working_->report = state_;
    }
  }
  ~CallScope() {
    if (own_ == nullptr) return;
    if (working_ != nullptr) working_->report = savedWorking_;
    own_->report = savedOwn_;
    --state_->depth;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // Ends the diagnostic with the status; positions are worked out in the
  // text of `positions` (the document the operation worked on).
  void Finish(int32_t status, ProtocolDocument* positions) noexcept {
    if (own_ == nullptr || state_->depth != 1) return;
    FinishDiagnostic(*state_, status, positions != nullptr ? *positions : *own_);
  }

 private:
  ProtocolDocument* own_;
  ProtocolDocument* working_;
  DiagnosticState* state_ = nullptr;
  DiagnosticState* savedOwn_ = nullptr;
  DiagnosticState* savedWorking_ = nullptr;
};

template <class Object>
ProtocolDocument* WorkingOf(Object& object) noexcept {
  if constexpr (std::is_base_of<CVAROProtocol, Object>::value)
    return WorkingIfAny(object);
  else
    return nullptr;
}

template <Touches kDoc, OnMemory kAfter, class Object, class Op>
[[nodiscard]] int32_t GuardedOn(Object& object, const char* operation, Op&& op) noexcept {
  if constexpr (kAfter == OnMemory::Nothing) {  // the operation does all itself
    try {
      return op();
    } catch (...) {
      return PTC_ERR_MEMORY;
    }
  } else {
    ProtocolDocument* own = OwnIfAny(object);
    ProtocolDocument* working = WorkingOf(object);
    CallScope scope(own, working != own ? working : nullptr, operation);
    int32_t status;
    try {
      status = op();
    } catch (...) {
      Recover(kDoc == Touches::Own ? OwnIfAny(object) : WorkingOf(object), kAfter);
      status = PTC_ERR_MEMORY;
    }
    scope.Finish(status, kDoc == Touches::Own ? OwnIfAny(object) : WorkingOf(object));
    return status;
  }
}

// The same for an operation that returns something else than a status:
// `fallback` when it fails.
template <OnMemory kAfter, class T, class Op>
T GuardedValue(CPtcXml& object, const char* operation, T fallback, Op&& op) noexcept {
  ProtocolDocument* own = OwnIfAny(object);
  CallScope scope(own, nullptr, operation);
  T result;
  int32_t status = PTC_OK;
  try {
    result = op();
  } catch (...) {
    if constexpr (kAfter != OnMemory::Nothing) Recover(OwnIfAny(object), kAfter);
    result = fallback;
    status = PTC_ERR_MEMORY;
  }
  scope.Finish(status, OwnIfAny(object));
  return result;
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
[[nodiscard]] int32_t Guarded(Object& object, const char* operation, Op&& op) noexcept {
  constexpr Touches doc = kGuard == Guard::BuildsWorking || kGuard == Guard::ReadsWorking
                              ? Touches::Working
                              : Touches::Own;
  constexpr OnMemory after = kGuard == Guard::RecoversItself ? OnMemory::Nothing
                             : kGuard == Guard::BuildsWorking || kGuard == Guard::BuildsOwn
                                 ? OnMemory::Empty
                                 : OnMemory::Keep;
  return GuardedOn<doc, after>(object, operation, static_cast<Op&&>(op));
}

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_GUARD_H
