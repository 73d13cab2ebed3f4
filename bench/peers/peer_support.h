// What every peer needs besides its XML library: the text conversions between
// the UTF-16 of the callers, the UTF-8 of the XML libraries and the ANSI code
// page of the wire, and the protocol's own rules for values (the double
// escaping, the number conversions; the browser-policy and heartbeat keys and
// their read rules, taken from the library's catalogue). Written once here,
// so that the peers differ only in how they use their XML library.
#ifndef VARO_BENCH_PEERS_PEER_SUPPORT_H
#define VARO_BENCH_PEERS_PEER_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "peers/contestant.h"
#include "varo/records.h"
#include "varo/types.h"

namespace varo_bench {
namespace peers {

using varo::WChar;

// A growable array of trivially copyable units that is never value-initialised;
// reused between messages, so that a steady state allocates nothing.
template <typename T>
class Buffer {
 public:
  // Room for n units; the first `keep` units are kept.
  T* Reserve(size_t n, size_t keep = 0) {
    if (n > capacity_ || data_ == nullptr) {
      const size_t grown = n + n / 2 + 64;
      std::unique_ptr<T[]> bigger(new T[grown]);
      if (keep != 0) std::memcpy(bigger.get(), data_.get(), keep * sizeof(T));
      data_ = std::move(bigger);
      capacity_ = grown;
    }
    return data_.get();
  }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  size_t size = 0;

  void Append(const T* units, size_t n) {
    std::memcpy(Reserve(size + n, size) + size, units, n * sizeof(T));
    size += n;
  }
  void Append(T unit) {
    T* p = Reserve(size + 1, size);
    p[size++] = unit;
  }

 private:
  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
};

// ---- Encodings ----

// UTF-16 to UTF-8 into `out` (size set, NUL after the last byte).
void Utf16ToUtf8(const WChar* text, size_t length, Buffer<char>& out);
// Appends the UTF-8 of `length` units (no NUL).
void AppendUtf8(Buffer<char>& out, const WChar* text, size_t length);
// UTF-8 to UTF-16; `out` needs room for `length` units. Returns the units written.
size_t Utf8ToUtf16(const char* text, size_t length, WChar* out);
// The number of UTF-16 units of a UTF-8 text.
size_t Utf16Length(const char* text, size_t length);
bool IsAscii(const char* text, size_t length);
// The ANSI (CP936) bytes of a UTF-8 text and a NUL, by the library's own
// conversion (varo::WideToAnsi); ASCII text is its own ANSI form.
void Utf8ToAnsi(const char* text, size_t length, Bytes& out, Buffer<WChar>& scratch);
// ANSI bytes as UTF-8 (varo::AnsiToWide unless they are ASCII); returns the
// number of UTF-16 units they convert to.
size_t AnsiToUtf8(const char* bytes, size_t length, Buffer<char>& out);

// ---- The protocol's value rules ----

// Appends the wire form of a value (UTF-16, at most `maxUnits` units, up to a
// NUL) as UTF-8: '<' as "&amp;lt;", '>' as "&amp;gt;", '&' as "&amp;", '\'' as
// "&apos;", '"' as "&quot;" (the value's own escaping, escaped once more as
// element text).
void AppendWireValue(Buffer<char>& out, const WChar* text, size_t maxUnits);
void AppendDecimal(Buffer<char>& out, int32_t value);
// The value's own unescaping after the XML decoding, in place: the result of
// replacing "&lt;", "&gt;", "&amp;", "&apos;", "&quot;", each in its own pass,
// in this order, got in one pass. Returns the new length.
size_t UnescapeValue(char* text, size_t length);
// Whether UnescapeValue gives the five passes' result on the values where
// their order matters (checked before anything is timed).
bool UnescapeValueSelfCheck();
// Resolves the predefined entities and character references of raw element
// text (for parsers that leave text raw). Returns the new length.
size_t DecodeReferences(const char* text, size_t length, Buffer<char>& out);

// Unsigned decimal: white space, an optional sign, digits; '-' negates modulo
// 2^32; above 0xFFFFFFFF gives 0xFFFFFFFF.
uint32_t ParseUnsigned(const char* text, size_t length);
// Signed decimal, saturating at the 32-bit range.
int32_t ParseSigned(const char* text, size_t length);
// Unsigned hexadecimal with an optional "0x" (the destination type).
uint32_t ParseHex(const char* text, size_t length);

// ---- Browser policy ----
//
// The key table is the library's own, read from its catalogue of messages
// (the entry "browser_policy") when the program starts: the keys in the order
// they are written and read, their wire types, fields, capacities and read
// rules, and the section. The peers implement the rules that this table
// uses (a required text, and texts emptied and numbers set to a fallback when
// their read fails); a table with any other rule stops the program, so that
// the peers never drift from the library unnoticed.

enum class Store : uint8_t { Text, Flag, Number };

struct IeKey {
  const char* name;
  uint8_t nameLength;
  char typeLetter;  // of the wire element: s or i
  Store store;
  uint32_t offset;    // of the field in IEParamInfo
  uint32_t capacity;  // read capacity in units, NUL included
  uint32_t units;     // a text field's length in units: a write takes at most these
  uint32_t fallback;  // a number's value when its read fails
  int32_t required;   // a text that must be read and not be empty: the item's status
                      // when it is not (PTC_OK for the others)
};

// The most keys the peers take: IeItemValues keeps a bit per key.
constexpr size_t kMaxIeKeys = 32;

class IeKeyList {
 public:
  IeKeyList();  // from the catalogue
  IeKeyList(const IeKeyList&) = delete;
  IeKeyList& operator=(const IeKeyList&) = delete;
  const IeKey* begin() const { return keys_; }
  const IeKey* end() const { return keys_ + count_; }
  const IeKey& operator[](size_t k) const { return keys_[k]; }
  size_t size() const { return count_; }
  const char* section() const { return section_.c_str(); }

 private:
  IeKey keys_[kMaxIeKeys];
  size_t count_ = 0;
  std::string names_[kMaxIeKeys];
  std::string section_;
};

extern const IeKeyList kIeKeys;
extern const char* const kIeSection;  // "prm_ie"

// The index of the key named [name, name + length), or -1.
int IeKeyIndex(const char* name, size_t length);
// n for a name "item<n>" with 1 <= n <= maxItem written as "%d", else 0.
uint32_t ItemNumber(const char* name, size_t length, uint32_t maxItem);
// "item<n>" into `out`, NUL-terminated; returns its length.
size_t ItemName(uint32_t item, char* out);

// The texts of one item's keys as the XML library decoded them: the first
// element of each name counts, as a path lookup finds it.
struct IeItemValues {
  const char* text[kMaxIeKeys];
  uint32_t length[kMaxIeKeys];
  uint32_t present = 0;  // bit per key
  void Clear() { present = 0; }
  // Offers the text of a child named by key index `key`; kept if first.
  void Offer(int key, const char* value, size_t valueLength) {
    if (key < 0 || (present >> key & 1) != 0) return;
    present |= 1u << key;
    text[key] = value;
    length[key] = static_cast<uint32_t>(valueLength);
  }
};

// Applies the read rules of GetIEParam to the values: a required text
// (`user`) read and not empty, else the item's status with the rest untouched;
// texts empty and numbers their fallback when absent or too long, flags
// normalised to 0 or 1.
int32_t FillIeRecord(const IeItemValues& values, IEParamInfo* record, Buffer<char>& scratch);

// The wire text of key `key` of a record (already escaped as the wire has it).
void AppendIeValue(Buffer<char>& out, const IEParamInfo& record, const IeKey& key);

// ---- Heartbeat ----

// The heartbeat's values under data\param, in reading order, from the
// catalogue's entry "heartbeat": read as text, fewer than `capacity` units,
// not empty where `nonEmpty`, handed over as `value`.
constexpr size_t kHeartbeatKeyCount = 4;  // GetHeartBeatInfo's four values
struct HeartbeatKey {
  const char* name;
  size_t capacity;
  bool nonEmpty;
  varo::WString HeartbeatOut::*value;
};
extern const HeartbeatKey* const kHeartbeatKeys;  // kHeartbeatKeyCount of them
// The longest heartbeat, in UTF-16 units, that GetHeartBeatInfo converts.
constexpr size_t kHeartbeatMaxUnits = 511;

// The four values as they are read; the caller's strings are set only when
// all four were read, as GetHeartBeatInfo leaves them on a failure.
class HeartbeatValues {
 public:
  // Reads value i (unescaped); false when it fails its rule.
  bool Read(size_t i, const char* text, size_t length, Buffer<char>& scratch);
  void HandOver(HeartbeatOut& out) const;

 private:
  varo::WString values_[kHeartbeatKeyCount];
};

// ---- Forwarding ----

// The ANSI bytes of a UTF-8 message without the element at [begin, end), and
// without the white space after it when markup or the end of the text follows
// (the library's removal leaves one element per line); the whole message when
// `found` is false.
void Forward(const Buffer<char>& message, bool found, size_t begin, size_t end, Buffer<WChar>& wide,
             Bytes& out);

}  // namespace peers
}  // namespace varo_bench

#endif  // VARO_BENCH_PEERS_PEER_SUPPORT_H
