// CSrvProtocol: the relay server's operations, all on the own document.
//
// The server reads a console message's head and destinations (numbers or IPv4
// address ranges), reads the parameters of the search and synchronisation
// commands, strips the destination list before forwarding, and answers the
// console with a result code and an optional summary. Every operation returns
// a status code (PTC_*); nothing throws. When memory runs out an operation
// returns PTC_ERR_MEMORY: one that parses or builds leaves the document empty,
// one that reads leaves it as it was.
#ifndef VARO_SRV_PROTOCOL_H
#define VARO_SRV_PROTOCOL_H

#include <cstdint>

#include "varo/varo_protocol.h"

/// The relay server's operations, all on the own document: it reads a console message's head and
/// destinations (numbers or IPv4 address ranges), reads the parameters of the terminal search and
/// synchronisation commands, strips the destination list before forwarding, and answers the console
/// with a result code and an optional summary. Every operation returns a status (PTC_OK or a
/// PTC_ERR_* code), leaves its diagnostic in LastDiagnostic() and throws nothing; when memory runs
/// out it returns PTC_ERR_MEMORY, one that parses or builds leaving the document empty, one that
/// reads leaving it as it was. Threads: one thread at a time per object; a server that gives each
/// connection its own object needs no locking.
class VARO_API CSrvProtocol : public CVAROProtocol {
 public:
  /// Parses a console message (`text`, NUL-terminated; `length` only tested against 0) into the own
  /// document and reads its head: the command code into `cmd` (any code is taken), the destination
  /// type (the hexadecimal `type` attribute of `data\dest`, 8 bits) into `destType` and the number
  /// of destinations (children of `data\dest`) into `destCount`. GetAllDest() and GetIPSeg() then
  /// read the destinations. PTC_ERR_PARAM for a null `text` or a zero `length`; PTC_ERR_NODE when
  /// the text is not well formed or has no `cmd`; PTC_ERR_MISSING when the message has no
  /// destination list (`cmd` is read either way).
  int32_t GetProtocolHeadInfo(const varo::WChar* text, uint32_t length, int32_t& cmd,
                              uint8_t& destType, uint32_t& destCount);
  /// Removes the destination list `data\dest` from the message that GetProtocolHeadInfo() took into
  /// the own document and writes the rest as the bytes to forward to the terminals. `buffer`,
  /// `length`: the message's bytes out, as CPtcParse::SerializeAnsi() writes them (capacity in
  /// bytes on entry, bytes written with the NUL on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word
  /// when they do not fit). PTC_ERR_PARAM for a null `buffer` or a zero `length`.
  int32_t SrvProtocolToClt(char* buffer, uint32_t& length);
  /// Builds the server's reply to the console in the own document (it discards it): the envelope
  /// for `cmd` with the result code `result`, and the summary `data\summary` with the number of
  /// terminals addressed (`total`) and reached (`succ`); writes its bytes. `buffer`, `length`: the
  /// message's bytes out, as CPtcParse::SerializeAnsi() writes them (capacity in bytes on entry,
  /// bytes written with the NUL on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word when they do not
  /// fit). PTC_ERR_PARAM for a null `buffer` or a zero `length` (nothing built).
  int32_t SetReplyUserParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result,
                            uint32_t total, uint32_t succ);
  /// The same reply without the summary. `buffer`, `length`: the message's bytes out, as
  /// CPtcParse::SerializeAnsi() writes them (capacity in bytes on entry, bytes written with the NUL
  /// on PTC_OK; PTC_ERR_BUFFER and the 4-byte size word when they do not fit). PTC_ERR_PARAM for a
  /// null `buffer` or a zero `length` (nothing built).
  int32_t SetReplyUserParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result);
  /// Reads the address range that starts at destination `index` of the own document: the IPv4
  /// addresses of destinations `index` and `index + 1` into `first` and `last`, in network byte
  /// order (as `inet_addr` gives them). PTC_ERR_SEGMENT for an odd `index`; PTC_ERR_PATH without a
  /// destination list; PTC_ERR_NODE when either destination is past the list's end; A destination
  /// that is not an address reads as 255.255.255.255 (the diagnostic notes it). PTC_ERR_VALUE when
  /// a destination does not fit 15 bytes in the ANSI code page, or when the two lie in different
  /// 24-bit networks (both are written then).
  int32_t GetIPSeg(uint32_t index, uint32_t& first, uint32_t& last);
  /// Reads the terminal search command of the own document (keys `term_type` and `time` directly
  /// below `data\param`) into `termType` and `time`, in that order; a value that is not read stays
  /// as the caller passed it. PTC_ERR_PATH when a key is absent, PTC_ERR_BUFFER when one is too
  /// long (the read ends there); PTC_ERR_VALUE, the value stored, when `term_type` lies outside 0
  /// to 3 or `time` is 0.
  int32_t GetSearchCmdParam(uint32_t& termType, uint32_t& time);
  /// Reads the database id of the terminal synchronisation command of the own document (key `dbid`
  /// directly below `data\param`) into `*dbid`, left as it was when it is not read. PTC_ERR_PARAM
  /// for a null `dbid`; PTC_ERR_PATH when `dbid` is absent, PTC_ERR_BUFFER when it is too long.
  int32_t GetTermSyncCmdParam(uint32_t* dbid);
  /// Empties `values`, then appends the first `count` destinations of the own document (the
  /// children of `data\dest`, each an unsigned decimal number), in list order. PTC_ERR_PARAM for a
  /// null `values` or a zero `count`; PTC_ERR_PATH without a destination list; PTC_ERR_NODE when
  /// `count` runs past the list's end; PTC_ERR_BUFFER when a destination has 16 units or more. The
  /// values read before a failure stay appended.
  int32_t GetAllDest(uint32_t count, varo::DWordArray* values);
};

#endif  // VARO_SRV_PROTOCOL_H
