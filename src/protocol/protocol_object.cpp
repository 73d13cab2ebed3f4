// The protocol object: one document, a lock shared by copies, and the
// designation of the working document.
#include "platform/platform.h"
#include "varo/varo_protocol.h"
#include "xml/chars.h"

// ---- CPtcLock ----

CPtcLock::CPtcLock() : section_(new varo::platform::CriticalSection()), refs_(1) {}

CPtcLock::~CPtcLock() {
  delete section_;
  section_ = nullptr;
}

void CPtcLock::Lock() {
  section_->Enter();
}
void CPtcLock::Unlock() {
  section_->Leave();
}
void CPtcLock::AddRef() {
  refs_.fetch_add(1, std::memory_order_relaxed);
}
bool CPtcLock::Release() {
  return refs_.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

namespace {

void ReleaseLock(CPtcLock*& lock) {
  if (lock != nullptr && lock->Release()) delete lock;
  lock = nullptr;
}

}  // namespace

// ---- CVAROProtocol ----

CVAROProtocol::CVAROProtocol() : locked(0), lock(new CPtcLock()), work_doc(this) {}

CVAROProtocol::CVAROProtocol(const CVAROProtocol& source)
    : CPtcParse(source), locked(source.locked), lock(source.lock), work_doc(source.work_doc) {
  lock->AddRef();
}

CVAROProtocol& CVAROProtocol::operator=(const CVAROProtocol& source) {
  if (this == &source) return *this;
  CopyDocument(source);
  locked = source.locked;
  source.lock->AddRef();  // before releasing ours: both may be the same lock
  ReleaseLock(lock);
  lock = source.lock;
  work_doc = source.work_doc;
  return *this;
}

CVAROProtocol::~CVAROProtocol() {
  ReleaseLock(lock);
}

void CVAROProtocol::SetPtcParse(CPtcParse* doc) {
  // A null document would leave every item-level call without a document;
  // it designates the object itself again instead.
  work_doc = doc != nullptr ? doc : this;
}

int32_t CVAROProtocol::ParseInit(const WChar* text, uint32_t length) {
  if (text == nullptr || length == 0) return PTC_ERR_PARAM;
  const int32_t status = ParseMessage(text);
  if (status != PTC_OK) return status;
  int32_t cmd = 0;
  return GetCmd(cmd);
}

int32_t CVAROProtocol::GetParamItems(const WChar* section, varo::WStringArray* names) {
  if (section == nullptr || names == nullptr) return PTC_ERR_PARAM;
  const bool whole = section[0] == 0;
  WString path = VARO_W("data\\param");
  if (!whole) {
    path.push_back('\\');
    path += section;
  }
  const uint32_t count = work_doc->CountChildren(path.c_str());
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
      work_doc->GetParamChild(child.c_str(), 0, name, kCapacity, type, value, kCapacity);
  for (uint32_t i = 0; status == PTC_OK; ++i) {
    names->push_back(name);
    if (i + 1 == count) return PTC_OK;
    if (!work_doc->FindElement()) {
      status = PTC_ERR_PATH;
      break;
    }
    const WString data = work_doc->GetElementData(work_doc->GetCurrentPos());
    const WString node = work_doc->GetNodeName();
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
