// CPtcParse: the protocol document.
//
// Adds to the XML engine what every message needs: parsing a received message
// and reading its command and result codes, the outgoing envelope and its
// conversion to ANSI bytes, the typed parameter tree under data\param, and the
// destination list that the relay server reads. These are the building blocks
// of the exported operations of CCltProtocol and CSrvProtocol.
#ifndef VARO_PTC_PARSE_H
#define VARO_PTC_PARSE_H

#include <cstdint>

#include "varo/ptc_xml.h"

class VARO_API CPtcParse : public CPtcXml {
 public:
  // ---- Received messages ----
  // Replaces the document by `text`; PTC_OK, or PTC_ERR_NODE when the text is
  // not well formed (the document then holds it anyway).
  int32_t ParseMessage(const WChar* text);
  // Reads the `cmd` element of the root; PTC_ERR_NODE (cmd unchanged) if absent.
  int32_t GetCmd(int32_t& cmd);
  // Reads the `result` element of the root; PTC_ERR_NODE if absent.
  int32_t GetResult(int32_t& result);

  // ---- Outgoing envelope ----
  // Discards the document and writes the envelope for `cmd` (low 8 bits, signed).
  int32_t StartMessage(int32_t cmd);
  // Writes or replaces the envelope's result code (signed decimal of 32 bits).
  int32_t SetResult(uint32_t result);
  // Converts the document to ANSI bytes with a NUL. PTC_ERR_PARAM for a null
  // buffer or zero capacity; PTC_ERR_BUFFER when it does not fit (the size
  // needed then goes into the first 4 bytes if the capacity is 4 or more).
  int32_t SerializeAnsi(char* buffer, uint32_t& length);

  // ---- Parameter tree below data\param ----
  // Escapes markup characters as entities (true) or turns them back (false).
  static WString EscapeValue(const WChar* text, bool toEntities);
  // Appends the escaped form of `length` units of a value to `out`.
  static void AppendEscapedValue(const WChar* text, size_t length, WString& out);
  // Writes a typed value at data\param\<path>, creating branches; never fails.
  int32_t SetParam(const WChar* path, uint8_t type, const WChar* text);
  int32_t SetParamInt(const WChar* path, int32_t value);
  int32_t SetParamBool(const WChar* path, bool flag);
  int32_t SetParamString(const WChar* path, const WChar* text);
  int32_t SetParamBranch(const WChar* path);
  // Makes the element at a full path (from the root's children) current; the
  // last segment's occurrence number `index` counts from 0. PTC_ERR_PATH if absent.
  int32_t FindPath(const WChar* path, int32_t index);
  // Reads the value at data\param\<path> into `buffer` (capacity in units, NUL
  // included). PTC_ERR_PATH if absent; PTC_ERR_BUFFER (buffer untouched) if
  // the value does not fit.
  int32_t GetParam(const WChar* path, uint8_t& type, WChar* buffer, int32_t capacity);
  // Number of child elements at a full path; 0 when the path does not exist.
  uint32_t CountChildren(const WChar* path);
  // Name, type and raw value of child number `index` of data\param\<section>.
  int32_t GetParamChild(const WChar* section, int32_t index, WChar* name, int32_t nameCapacity,
                        uint8_t& type, WChar* value, int32_t valueCapacity);

  // ---- Building blocks of the record tables ----
  // A value's parent, found or made once for all the keys of an item. The
  // results are exactly those of GetParam and SetParam at `prefix` + key.
  // `prefix` is empty or ends with a backslash ("prm_ie\item3\").
  //
  // The element that GetParam of `prefix` + key walks to before the key; 0
  // when one of its segments is absent.
  ElementPos FindParamBranch(const WChar* prefix);
  // FindParamBranch, remembered until the element structure changes.
  ElementPos CachedParamBranch(const WString& prefix);
  // GetParam of the child `key` of `branch`, without the type: PTC_OK,
  // PTC_ERR_PATH (no branch or no such child) or PTC_ERR_BUFFER.
  int32_t ReadParamValue(ElementPos branch, const WChar* key, WChar* buffer, int32_t capacity);
  // The same for a plain key (no unit after its first among " =/[]") of
  // `keyLength` units whose name hash is known.
  int32_t ReadParamValue(ElementPos branch, const WChar* key, size_t keyLength, uint32_t keyHash,
                         WChar* buffer, int32_t capacity);
  // The value of the element at pos as GetParam reads it (0: PTC_ERR_PATH).
  int32_t ReadElementValue(ElementPos pos, WChar* buffer, int32_t capacity);
  // The branches that SetParam of `prefix` + key creates or finds; returns the last.
  ElementPos MakeParamBranch(const WChar* prefix);
  // SetParam's write of `key` below `branch` (made by MakeParamBranch).
  int32_t WriteParamValue(ElementPos branch, const WChar* key, uint8_t type, const WChar* text);
  // The same for a plain key whose name hash is known, and a value of
  // `textLength` units (not necessarily NUL-terminated).
  int32_t WriteParamValue(ElementPos branch, const WChar* key, size_t keyLength, uint32_t keyHash,
                          uint8_t type, const WChar* text, size_t textLength);

  // ---- Destination list data\dest ----
  // Removes the first data\dest element; always PTC_OK.
  int32_t RemoveDest();
  // Text of destination `index` (from 0): PTC_ERR_PATH without a list,
  // PTC_ERR_NODE beyond its end, PTC_ERR_BUFFER when it does not fit.
  int32_t GetDest(int32_t index, WChar* buffer, int32_t capacity);
  // Appends data\summary with total and succ; PTC_ERR_PATH without data.
  int32_t SetSummary(uint32_t total, uint32_t succ);
  // Destination type and count; PTC_ERR_PATH (as the result) without a list.
  uint32_t GetDestInfo(uint8_t& destType);

 protected:
  // Walks the segments of a parameter path as FindPath does; see param_tree.cpp.
  bool WalkSegments(const WChar*& rest);
  // WriteParamValue once the key has been searched for: `found` tells
  // whether the branch already has it (it is then the current child).
  int32_t WriteFoundValue(bool found, const WChar* key, size_t keyLength, uint8_t type,
                          const WChar* text, size_t textLength);
};

#endif  // VARO_PTC_PARSE_H
