// CPtcParse: a protocol message document.
//
// Adds to the XML document what every message has: the envelope (an XML
// declaration, the root `boot` with `ver`, the command code `cmd`, in replies
// the result code `result`, and `data`), its conversion to ANSI bytes, and the
// typed parameter tree below data\param. These are the generic calls for a
// command that no typed operation of CCltProtocol or CSrvProtocol covers; a
// CPtcParse is also how a caller keeps a document of its own and hands it to
// a protocol object with CVAROProtocol::SetPtcParse.
//
// Parameters are named by a backslash-separated path below data\param, such
// as "prm_ie\item1\home_page". Each parameter element carries its type letter
// in a `type` attribute (r, s, i, f, b, o: PARAM_BRANCH to PARAM_OPTION), and
// its value escaped once more than element text needs ('<' travels as
// "&amp;lt;"), which the reads undo. Nothing here throws.
#ifndef VARO_PTC_PARSE_H
#define VARO_PTC_PARSE_H

#include <cstdint>

#include "varo/ptc_xml.h"

/// A protocol message document: the envelope, its conversion to ANSI bytes
/// and the typed parameter tree below `data\param`.
///
/// These are the generic calls, for a command that no typed operation of
/// CCltProtocol or CSrvProtocol covers; a CPtcParse of its own is also how a
/// caller keeps a received message and hands it to a protocol object with
/// CVAROProtocol::SetPtcParse(). Each works on the document it is called on.
///
/// Parameters are named by a backslash-separated path below `data\param`,
/// such as `prm_ie\item1\home_page`. Each parameter element carries its type
/// letter in a `type` attribute (r, s, i, f, b, o: PARAM_BRANCH to
/// PARAM_OPTION) and its value escaped once more than element text needs
/// (`<` travels as `&amp;lt;`), which the reads undo.
///
/// Failure: every call returns a status (PTC_OK or a PTC_ERR_* code) and
/// leaves its diagnostic in LastDiagnostic(); nothing throws. When memory runs
/// out: PTC_ERR_MEMORY; a parse or a build leaves the empty document, a read
/// leaves the document as it was. Threads: one thread at a time per object.
class VARO_API CPtcParse : public CPtcXml {
 public:
  // ---- Received messages ----
  /// Replaces the document by `text` (null: the empty text) and indexes it.
  /// PTC_OK, or PTC_ERR_NODE when the text is not well formed (the document
  /// then holds it anyway, and reads find what its partial index holds);
  /// PTC_ERR_MEMORY, the document unchanged, for a text of more than
  /// varo::kMaxTextUnits units.
  int32_t ParseMessage(const WChar* text);
  /// Reads the `cmd` element under the first top-level element, as a signed
  /// decimal (leading white space and a sign taken, digits up to the first
  /// other character; none gives 0). PTC_ERR_NODE, `cmd` unchanged, if absent.
  int32_t GetCmd(int32_t& cmd);
  /// Reads the `result` element the same way; PTC_ERR_NODE, `result`
  /// unchanged, if absent.
  int32_t GetResult(int32_t& result);

  // ---- Outgoing envelope ----
  /// Discards the document and writes the envelope for `cmd`: only its low 8
  /// bits travel, as a signed byte (200 arrives as -56). Always PTC_OK.
  int32_t StartMessage(int32_t cmd);
  /// Writes the envelope's result code after `cmd` (signed decimal of the 32
  /// bits), or replaces it. Always PTC_OK.
  int32_t SetResult(uint32_t result);
  /// Converts the document to bytes in the ANSI code page with a terminating
  /// NUL. `length`: the buffer's capacity in bytes on entry, the bytes written
  /// (NUL included) on PTC_OK. PTC_ERR_PARAM for a null buffer or a zero
  /// capacity. PTC_ERR_BUFFER when the bytes do not fit: nothing of the message
  /// is written, but a buffer of 4 bytes or more receives the size needed (NUL
  /// included) as a 32-bit number in its first 4 bytes, and `length` is left
  /// as it was. The capacity compares as a signed 32-bit number: 2^31 or more
  /// is too small. PTC_ERR_MEMORY, nothing written, for a message of more
  /// than varo::kMaxMessageBytes bytes (NUL included), which no buffer takes.
  int32_t SerializeAnsi(char* buffer, uint32_t& length);

  // ---- Parameter tree ----
  /// Writes the value `text` (null: empty) of type `type` at
  /// `data\param\<path>`, creating `data`, `param` and every missing branch
  /// (type "r") on the way; an existing value is replaced.
  ///
  /// What the wire form changes: GetParam() gives back every text as it was
  /// written, except that entity text in it is taken for its character once
  /// more: "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;" written as text
  /// (not the characters `<`, `>`, `&`, `'`, `"`, which come back as they
  /// are) read back as `<`, `>`, `&`, `'` and `"` ("a&amp;b" reads as "a&b").
  /// The ANSI bytes of a message also carry only what the code page holds: a
  /// character it lacks travels as "?".
  ///
  /// PTC_OK. PTC_ERR_PARAM, nothing written and a NotAName entry in
  /// LastDiagnostic(), when a segment of `path` is not an XML name (null or
  /// empty paths, empty segments, "a b", "x/>", "&amp;", a NUL inside: a name
  /// that would write markup of its own, or read back as another).
  /// PTC_ERR_MEMORY, nothing written, when the text would pass
  /// varo::kMaxTextUnits units.
  int32_t SetParam(const WChar* path, uint8_t type, const WChar* text);
  /// SetParam of the signed decimal text of `value`, type "i".
  int32_t SetParamInt(const WChar* path, int32_t value);
  /// SetParam of "1" or "0", type "b".
  int32_t SetParamBool(const WChar* path, bool flag);
  /// SetParam of a text, type "s" (which texts change on the way: see
  /// SetParam()).
  int32_t SetParamString(const WChar* path, const WChar* text);
  /// SetParam of an empty branch, type "r".
  int32_t SetParamBranch(const WChar* path);
  /// Reads the value at `data\param\<path>` into `buffer`, unescaped, with a
  /// NUL; `capacity` counts units, the NUL included. `type` receives the
  /// value's type code when its `type` attribute is r, s, i or f, and is left
  /// as it was otherwise. PTC_ERR_PARAM for a null buffer; PTC_ERR_PATH when an
  /// element of the path is absent; PTC_ERR_BUFFER, buffer untouched, when the
  /// value needs `capacity` units or more.
  int32_t GetParam(const WChar* path, uint8_t& type, WChar* buffer, int32_t capacity);
  /// Number of child elements of the element at a path from the root's
  /// children (`data\param\prm_ie`); 0 when the path does not exist.
  uint32_t CountChildren(const WChar* path);
  /// Name, type and raw value (not unescaped) of child number `index` (from
  /// 0) of `data\param\<section>`, each into a buffer whose capacity counts
  /// units, NUL included. PTC_ERR_PARAM for a null buffer; PTC_ERR_PATH when
  /// the section or the child is absent (a negative index names none);
  /// PTC_ERR_BUFFER when the value or the name does not fit.
  int32_t GetParamChild(const WChar* section, int32_t index, WChar* name, int32_t nameCapacity,
                        uint8_t& type, WChar* value, int32_t valueCapacity);
  /// Makes the element at a path from the root's children current (the path's
  /// last name taken for its occurrence `index`, from 0), so that the
  /// navigation and reading calls of CPtcXml continue from it. PTC_ERR_PATH
  /// when it is absent, or for a negative `index`.
  int32_t FindPath(const WChar* path, int32_t index);
};

#endif  // VARO_PTC_PARSE_H
