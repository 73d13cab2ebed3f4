// CVAROProtocol: the protocol object that callers hold, and its lock.
//
// One object is one message document, a lock shared by its copies, and the
// designation of the working document on which the item-level operations work
// (the object itself until SetPtcParse names another document).
#ifndef VARO_VARO_PROTOCOL_H
#define VARO_VARO_PROTOCOL_H

#include <atomic>
#include <cstdint>

#include "varo/ptc_parse.h"

namespace varo {
namespace platform {
class CriticalSection;
}  // namespace platform
}  // namespace varo

// Mutual-exclusion lock usable from any thread of the process. Shared by an
// object and its copies; it lives as long as one of them refers to it.
class VARO_API CPtcLock {
 public:
  CPtcLock();
  ~CPtcLock();
  CPtcLock(const CPtcLock&) = delete;
  CPtcLock& operator=(const CPtcLock&) = delete;

  void Lock();
  void Unlock();

  // Reference counting of the objects that share this lock.
  void AddRef();
  // Drops one reference; true when it was the last (the caller then deletes).
  bool Release();

 private:
  varo::platform::CriticalSection* section_;
  std::atomic<int32_t> refs_;
};

class VARO_API CVAROProtocol : public CPtcParse {
 public:
  CVAROProtocol();
  // The copy holds a copy of the source's document, shares its lock and has
  // the source's working document.
  CVAROProtocol(const CVAROProtocol& source);
  CVAROProtocol& operator=(const CVAROProtocol& source);
  ~CVAROProtocol();

  // Makes `doc` the working document of the item-level operations.
  void SetPtcParse(CPtcParse* doc);
  // Makes `text` the own document and checks that it carries a command code:
  // PTC_ERR_PARAM for null text or zero length, PTC_ERR_NODE otherwise failing.
  int32_t ParseInit(const WChar* text, uint32_t length);
  // Appends the names of the children of data\param\<section> of the working
  // document; PTC_ERR_PARAM for null arguments; `names` emptied on failure.
  int32_t GetParamItems(const WChar* section, varo::WStringArray* names);

  // Base64 (RFC 4648 alphabet, no line breaks). Both return 1 on success and 0
  // on failure. encode: textLength is the capacity on entry (room for a NUL
  // is needed) and the characters written on success. decode: lenient, skips
  // characters outside the alphabet; dataLength is the capacity on entry (it
  // must exceed the decoded length) and the bytes decoded on success.
  static int32_t base64encode(const unsigned char* data, uint32_t length, char* text,
                              uint32_t& textLength);
  static int32_t base64decode(const char* text, uint32_t length, unsigned char* data,
                              uint32_t& dataLength);

  int32_t locked;       // 1 while GetHeartBeatInfo holds the lock
  CPtcLock* lock;       // shared with copies, reference counted
  CPtcParse* work_doc;  // the working document, not owned
};

#endif  // VARO_VARO_PROTOCOL_H
