// CVAROProtocol: the protocol object that callers hold.
//
// One object is one message document (its own document), a lock shared with
// its copies, and the designation of the working document on which the
// item-level operations work: the object itself until SetPtcParse names
// another document. Which operations use which document is said in
// clt_protocol.h and srv_protocol.h.
//
// Memory: nothing throws. A constructor that cannot allocate still makes the
// object: its document is then made by the first call that can, and until
// then every call answers PTC_ERR_MEMORY (a copy that cannot copy is the
// empty document; an assignment that cannot copy leaves its target as it
// was).
//
// Threads: an object and the documents it designates are used by one thread
// at a time, except CCltProtocol::GetHeartBeatInfo, which parses and reads
// under the object's lock, so that threads reading heartbeats on one object,
// or on copies sharing its lock, follow one another.
#ifndef VARO_VARO_PROTOCOL_H
#define VARO_VARO_PROTOCOL_H

#include <cstdint>

#include "varo/ptc_parse.h"

/// The protocol object that callers hold: one message document (its own
/// document), a lock shared with its copies, and the designation of the
/// working document on which the item-level operations work (the object
/// itself until SetPtcParse() names another). Which operations use which
/// document is said in CCltProtocol and CSrvProtocol.
///
/// Memory: nothing throws. A constructor that cannot allocate still makes the
/// object: its document is then made by the first call that can, and until
/// then every call answers PTC_ERR_MEMORY.
///
/// Threads: an object and the documents it designates are used by one thread
/// at a time, except CCltProtocol::GetHeartBeatInfo(), which parses and reads
/// under the object's lock, so that threads reading heartbeats on one object,
/// or on copies sharing its lock, follow one another.
class VARO_API CVAROProtocol : public CPtcParse {
 public:
  /// An empty document with a lock of its own; the object is its own working
  /// document.
  CVAROProtocol();
  /// The copy holds a copy of the source's document and shares its lock. Its
  /// working document is itself when the source's was the source itself, and
  /// the source's working document when SetPtcParse had named another one.
  CVAROProtocol(const CVAROProtocol& source);
  /// Copies the source's document, then shares its lock (releasing the former
  /// one); the working document follows the rule of the copy constructor.
  CVAROProtocol& operator=(const CVAROProtocol& source);
  /// Releases the object's share of the lock.
  ~CVAROProtocol();

  /// Makes `doc` the working document of the item-level operations; null
  /// designates the object itself again. `doc` must outlive its designation.
  void SetPtcParse(CPtcParse* doc);
  /// The working document: the object itself unless SetPtcParse named another.
  CPtcParse* GetPtcParse() const;
  /// Makes `text` (NUL-terminated; `length` is only tested against 0) the own
  /// document and checks that it carries a command code: PTC_OK;
  /// PTC_ERR_PARAM for a null text or a zero length, the document untouched;
  /// PTC_ERR_NODE when the text is not well formed or has no `cmd` element
  /// (the document holds the text either way); PTC_ERR_MEMORY, the empty
  /// document, when memory runs out.
  int32_t ParseInit(const WChar* text, uint32_t length);
  /// ParseInit of `length` bytes in the ANSI code page (as GetProtocolBuf
  /// writes them; a NUL among them ends the text), converted by the library,
  /// so that diagnostics also give each place's offset in these bytes.
  /// PTC_ERR_PARAM for null bytes or a zero length; otherwise as ParseInit.
  int32_t ParseInitAnsi(const char* bytes, uint32_t length);
  /// The same for `length` bytes of UTF-8 (invalid sequences become U+FFFD).
  int32_t ParseInitUtf8(const char* bytes, uint32_t length);
  /// Appends to `names` the names of the children of
  /// `data\param\<section>` (of `data\param` itself for an empty section) of the working document,
  /// in document order. PTC_OK, with `names` emptied, when the section is absent or empty.
  /// PTC_ERR_PARAM for a null argument; PTC_ERR_BUFFER when a name or a child's value has 1,024
  /// units or more; `names` is emptied on failure.
  int32_t GetParamItems(const WChar* section, varo::WStringArray* names);
  /// The numbers n of the children named "item<n>" of `data\param\<section>`
  /// of the working document, in document order, as the item writers name
  /// item n and the item reads look for it: n as a signed 32-bit decimal
  /// without a plus sign or leading zero, so that item 4294967295 is
  /// "item-1" and listed as 4294967295. Other children ("item01",
  /// "item4294967295", which no read of a number finds) are skipped.
  /// PTC_OK with `numbers` emptied for an absent or empty section;
  /// PTC_ERR_PARAM for a null argument.
  int32_t GetParamItemNumbers(const WChar* section, varo::DWordArray* numbers);

  /// Copies LastDiagnostic() into `out` under the object's lock: a whole
  /// diagnostic, never one that a heartbeat of another thread is writing,
  /// while threads read heartbeats on this object or on copies sharing its
  /// lock (any other call on the object must not run meanwhile). It is the
  /// diagnostic of the last call that ended, which may be another thread's:
  /// a thread that needs the one of its own heartbeat takes the
  /// CCltProtocol::GetHeartBeatInfo() overload that hands it over. `out` is
  /// left empty when memory runs out.
  void CopyDiagnostic(varo::Diagnostic& out) const;

  /// Base64 (RFC 4648 alphabet, "=" padding, no line breaks). Both return 1 on
  /// success and 0 on failure; on failure the length is left as it was and the
  /// buffer may hold part of the result.
  ///
  /// Encodes `length` bytes of `data` into `text` with a NUL. `textLength`:
  /// the capacity in bytes on entry (the NUL needs room), the characters
  /// written (without the NUL) on success. 0 for a null pointer, a zero length
  /// or a capacity that is too small.
  static int32_t base64encode(const unsigned char* data, uint32_t length, char* text,
                              uint32_t& textLength);
  /// Decodes `length` characters of `text` into `data`, skipping characters
  /// outside the alphabet; a "=" in the third or fourth place of a group ends
  /// the text. `dataLength`: the capacity in bytes on entry,
  /// which must exceed the decoded length; the bytes decoded on success. 0 for
  /// a null pointer, a zero length or a capacity that is too small.
  static int32_t base64decode(const char* text, uint32_t length, unsigned char* data,
                              uint32_t& dataLength);
};

#endif  // VARO_VARO_PROTOCOL_H
