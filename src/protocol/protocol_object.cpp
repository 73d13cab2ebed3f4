// The protocol object: one document, a lock shared by copies, and the
// designation of the working document.
#include <cstring>
#include <string>
#include "platform/platform.h"

#include "protocol/document.h"
#include "protocol/guard.h"
#include "protocol/lock.h"
#include "protocol/report.h"
#include "protocol/utf8.h"
#include "varo/varo_protocol.h"
#include "xml/chars.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::ObjectState;
using varo::detail::Own;
using varo::detail::SharedLock;
using varo::detail::Working;

namespace {

void ReleaseLock(SharedLock*& lock) {
  if (lock != nullptr && lock->Release()) delete lock;
  lock = nullptr;
}

}  // namespace

// An object whose document or lock cannot be allocated is still made: its
// operations then answer PTC_ERR_MEMORY (the document is made at the first
// call that can make it; a heartbeat needs the lock).
CVAROProtocol::CVAROProtocol() {
  if (!CPtcXml::Impl::Exists(*this)) return;
  ObjectState& state = Own(*this).object;
  state.workDoc = this;
  try {
    state.lock = new SharedLock();
  } catch (...) {
    state.lock = nullptr;
  }
}

// A copy of an object that is its own working document is its own working
// document too; copied as a plain pointer it would go on working in the
// source's document, which two threads with one copy each would then share,
// and which dies with the source. A redirected object's copy keeps the other
// document, which the caller owns.
namespace {

CPtcParse* CopiedWorkingDocument(CVAROProtocol& copy, const CVAROProtocol& source) {
  CPtcParse* designated = Own(source).object.workDoc;
  return designated == &source ? &copy : designated;
}

}  // namespace

CVAROProtocol::CVAROProtocol(const CVAROProtocol& source) : CPtcParse(source) {
  if (!CPtcXml::Impl::Exists(*this)) return;
  ObjectState& state = Own(*this).object;
  if (CPtcXml::Impl::Exists(source)) state = Own(source).object;
  state.workDoc = CPtcXml::Impl::Exists(source) ? CopiedWorkingDocument(*this, source) : this;
  if (state.lock != nullptr) state.lock->AddRef();
}

CVAROProtocol& CVAROProtocol::operator=(const CVAROProtocol& source) {
  if (this == &source) return *this;
  CPtcParse::operator=(source);  // the document stays as it was when it cannot be copied
  if (!CPtcXml::Impl::Exists(*this) || !CPtcXml::Impl::Exists(source)) return *this;
  ObjectState& state = Own(*this).object;
  const ObjectState& from = Own(source).object;
  if (from.lock != nullptr) from.lock->AddRef();  // before releasing ours: both may be the same
  ReleaseLock(state.lock);
  state = from;
  state.workDoc = CopiedWorkingDocument(*this, source);
  return *this;
}

CVAROProtocol::~CVAROProtocol() {
  if (CPtcXml::Impl::Exists(*this)) ReleaseLock(Own(*this).object.lock);
}

void CVAROProtocol::SetPtcParse(CPtcParse* doc) {
  // A null document would leave every item-level call without a document;
  // it designates the object itself again instead.
  varo::detail::GuardedValue<varo::detail::OnMemory::Keep>(*this, __func__, false, [&] {
    if (CPtcXml::Impl::Exists(*this)) Own(*this).object.workDoc = doc != nullptr ? doc : this;
    return true;
  });
}

CPtcParse* CVAROProtocol::GetPtcParse() const {
  return CPtcXml::Impl::Exists(*this) ? Own(*this).object.workDoc
                                      : const_cast<CVAROProtocol*>(this);
}

void CVAROProtocol::CopyDiagnostic(varo::Diagnostic& out) const {
  out.operation = "";
  out.status = PTC_OK;
  out.entries.clear();
  if (!CPtcXml::Impl::Exists(*this)) return;
  // Never const: the object was made by the library.
  varo::detail::ProtocolDocument& doc = const_cast<varo::detail::ProtocolDocument&>(Own(*this));
  SharedLock* lock = doc.object.lock;
  if (lock != nullptr) lock->Lock();
  try {
    varo::detail::PlaceEntries(doc);
    out = doc.diagnostics.last;
  } catch (...) {
    out.entries.clear();
  }
  if (lock != nullptr) lock->Unlock();
}

int32_t CVAROProtocol::ParseInit(const WChar* text, uint32_t length) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (text == nullptr || length == 0) return PTC_ERR_PARAM;
    return varo::detail::ReceiveMessage(Own(*this), text, varo::detail::kAnyCommand, nullptr);
  });
}

namespace {

// The names of the children of data\param\<section>; see GetParamItems.
int32_t ListParamItems(varo::detail::ProtocolDocument& doc, const varo::WChar* section,
                       varo::WStringArray* names) {
  using varo::WChar;
  using varo::WString;
  const bool whole = section[0] == 0;
  WString path = VARO_W("data\\param");
  if (!whole) {
    path.push_back('\\');
    path += section;
  }
  const uint32_t count = doc.params.CountChildren(path.c_str());
  if (count == 0) {
    names->clear();
    return PTC_OK;
  }
  WString child = whole ? WString() : WString(section) + VARO_W("\\");
  constexpr int32_t kCapacity = 1024;
  WChar name[kCapacity];
  WChar value[kCapacity];
  // Child 0 is read as GetParamChild reads it; each later child is the next
  // sibling of the one before, which is what GetParamChild(i) would find
  // with i + 1 steps from the first, so n items cost n steps, not n^2 / 2.
  uint8_t type = 0;
  int32_t status =
      doc.params.GetParamChild(child.c_str(), 0, name, kCapacity, type, value, kCapacity);
  for (uint32_t i = 0; status == PTC_OK; ++i) {
    names->push_back(name);
    if (i + 1 == count) return PTC_OK;
    if (!doc.xml.FindElement()) {
      status = PTC_ERR_PATH;
      break;
    }
    const WString data = doc.xml.GetElementData(doc.xml.GetCurrentPos());
    const WString node = doc.xml.GetNodeName();
    if (data.size() >= static_cast<size_t>(kCapacity) ||
        node.size() >= static_cast<size_t>(kCapacity)) {
      status = PTC_ERR_BUFFER;
      break;
    }
    std::char_traits<WChar>::copy(name, node.c_str(), node.size() + 1);
  }
  names->clear();
  return status;
}

}  // namespace

int32_t CVAROProtocol::GetParamItems(const WChar* section, varo::WStringArray* names) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    if (section == nullptr || names == nullptr) return PTC_ERR_PARAM;
    try {
      return ListParamItems(Working(*this), section, names);
    } catch (...) {
      names->clear();  // the list is emptied on every failure
      throw;
    }
  });
}

namespace {

// ParseInit of bytes that the library converts itself: the diagnostic then
// also places each entry in those bytes.
template <class Convert>
int32_t ParseBytes(CVAROProtocol& object, const char* operation, const char* bytes, uint32_t length,
                   bool utf8, Convert convert) {
  return Guarded<Guard::BuildsOwn>(object, operation, [&]() -> int32_t {
    if (bytes == nullptr || length == 0) return PTC_ERR_PARAM;
    varo::detail::ProtocolDocument& doc = Own(object);
    const varo::WString text = convert(bytes, length);
    // Byte offsets are given where they are exact: up to the first place
    // where the text does not give back the very bytes (see report.cpp).
    if (doc.report != nullptr) {
      doc.report->bytes = bytes;
      doc.report->byteCount = length;
      doc.report->utf8 = utf8;
    }
    return varo::detail::ReceiveMessage(doc, text.c_str(), varo::detail::kAnyCommand, nullptr);
  });
}

// The n of "item<n>" as the item writers name item n: its number as a
// signed 32-bit decimal ("%d": item 4294967295 is "item-1"), without a plus
// sign or a leading zero; false for any other name, which no item read of a
// number finds.
bool ItemNumber(const varo::WString& name, uint32_t& n) {
  static constexpr varo::WChar kItem[] = VARO_W("item");
  if (name.size() < 5 || name.compare(0, 4, kItem) != 0) return false;
  const bool negative = name[4] == '-';
  const size_t first = negative ? 5 : 4;
  if (first >= name.size() || (name[first] == '0' && (negative || name.size() > first + 1)))
    return false;
  uint64_t value = 0;
  for (size_t i = first; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(name[i] - '0');
    if (value > 0x80000000ull) return false;
  }
  if (!negative && value > 0x7FFFFFFFull) return false;
  n = negative ? static_cast<uint32_t>(0x100000000ull - value) : static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int32_t CVAROProtocol::ParseInitAnsi(const char* bytes, uint32_t length) {
  return ParseBytes(*this, __func__, bytes, length, false, [](const char* b, uint32_t n) {
    return varo::platform::AnsiToWideString(b, n);
  });
}

int32_t CVAROProtocol::ParseInitUtf8(const char* bytes, uint32_t length) {
  return ParseBytes(*this, __func__, bytes, length, true,
                    [](const char* b, uint32_t n) { return varo::detail::DecodeUtf8(b, n); });
}

int32_t CVAROProtocol::GetParamItemNumbers(const WChar* section, varo::DWordArray* numbers) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    if (section == nullptr || numbers == nullptr) return PTC_ERR_PARAM;
    numbers->clear();
    varo::detail::ProtocolDocument& doc = Working(*this);
    varo::WString path = VARO_W("data\\param");
    if (section[0] != 0) {
      path.push_back('\\');
      path += section;
    }
    if (doc.params.FindPath(path.c_str(), 0) != PTC_OK) return PTC_OK;
    uint32_t n = 0;
    while (doc.xml.FindChildElement())
      if (ItemNumber(doc.xml.GetElementName(doc.xml.GetChildPos()), n)) numbers->push_back(n);
    return PTC_OK;
  });
}
