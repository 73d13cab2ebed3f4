// Domains as data: a record's wire keys, types, capacities and read rules in
// one constexpr table, written and read by one small engine.
//
// A domain file describes its record with a table of Field rows, in reading
// order, and calls WriteFields / ReadFields (or the item pattern, SetItem /
// GetItem) with it. Only the rules that really differ between domains (linked
// keys, password rules, lists) are code beside the table.
#ifndef VARO_PROTOCOL_FIELDS_H
#define VARO_PROTOCOL_FIELDS_H

#include <cstddef>
#include <cstdint>

#include "protocol/document.h"
#include "protocol/keys.h"

namespace varo {
namespace detail {

// What a successful read stores in the field.
enum class Store : uint8_t {
  Text,    // the text, into a WChar array
  Number,  // unsigned decimal conversion; a narrow field keeps the low bits
  Flag,    // flag normalisation: 0 or 1
  Low16,   // the low 16 bits of the conversion, the rest of the field 0
};

// What a failed read (absent, or too long for the capacity) does.
enum class OnFail : uint8_t {
  Stop,     // the read ends with the rule's status
  Default,  // a text becomes empty, a number takes the rule's fallback
  Keep,     // the field keeps what the caller left in it
};

struct FailRule {
  OnFail action;
  int32_t status;     // returned by a Stop rule
  uint32_t fallback;  // stored by a Default rule for a number
  bool nonEmpty;      // an empty text fails like an absent one
};

// "stop: PTC_ERR_MISSING; an empty text stops too"
constexpr FailRule Required(int32_t status = PTC_ERR_MISSING) {
  return {OnFail::Stop, status, 0, true};
}
// "stop with status; empty text allowed"
constexpr FailRule Stop(int32_t status = PTC_ERR_MISSING) {
  return {OnFail::Stop, status, 0, false};
}
// "empty text" / "the number `value`"
constexpr FailRule Default(uint32_t value = 0) {
  return {OnFail::Default, PTC_OK, value, false};
}
// "field left as the caller passed it"
constexpr FailRule Keep() {
  return {OnFail::Keep, PTC_OK, 0, false};
}

struct Field {
  const WChar* key;  // wire key, below the item or section prefix
  uint32_t offset;   // offsetof the field in its record
  uint32_t size;     // sizeof the field, in bytes
  Store store;
  uint16_t capacity;  // read capacity in units, NUL included (numbers: 16 unless noted)
  FailRule fail;
  bool written;        // the Set operation writes this key
  uint32_t keyHash;    // KeyHash(key)
  uint16_t keyLength;  // PlainKeyLength(key): 0 when the key is not a plain name
};

// Offset and size of a record member, for a table row.
#define VARO_MEMBER(Record, member) offsetof(Record, member), sizeof(Record::member)

constexpr Field Key(const WChar* key, uint32_t offset, uint32_t size, Store store,
                    uint16_t capacity, FailRule fail, bool written = true) {
  return {key, offset, size, store, capacity, fail, written, KeyHash(key), PlainKeyLength(key)};
}

// A row whose key is read but never written.
constexpr Field ReadOnly(Field field) {
  field.written = false;
  return field;
}

// Checks a table against its record: every field inside the record, text
// capacities within their arrays, numbers 1, 2 or 4 bytes wide, flags 4.
template <size_t N>
constexpr bool FitsRecord(const Field (&table)[N], size_t recordSize) {
  for (const Field& f : table) {
    if (f.offset + f.size > recordSize) return false;
    switch (f.store) {
      case Store::Text:
        if (f.capacity == 0 || f.capacity * sizeof(WChar) > f.size) return false;
        break;
      case Store::Flag:
        if (f.size != 4) return false;
        break;
      default:
        if (f.size != 1 && f.size != 2 && f.size != 4) return false;
    }
  }
  return true;
}

struct FieldTable {
  const Field* fields;
  size_t count;
  template <size_t N>
  constexpr FieldTable(const Field (&table)[N]) : fields(table), count(N) {}
  const Field* begin() const { return fields; }
  const Field* end() const { return fields + count; }
};

// ---- The engine ----

// Writes one field at prefix + key: texts with SetParamString (at most the
// array's length, so an unterminated array is never read past), numbers and
// flags with SetParamInt of the field's value (narrow fields zero-extended).
int32_t WriteField(ProtocolDocument& doc, const WString& prefix, const void* record,
                   const Field& field);
// Writes the table's written keys in table order; the first nonzero status
// is returned at once.
int32_t WriteFields(ProtocolDocument& doc, const WString& prefix, const void* record,
                    FieldTable table);

// Reads one field from prefix + key and applies its rules. Returns PTC_OK or
// the Stop status. `found`, when given, tells whether the value was read
// (present, fitting and, for a nonEmpty rule, not empty).
int32_t ReadField(ProtocolDocument& doc, const WString& prefix, void* record, const Field& field,
                  bool* found = nullptr);
// Reads the table's keys in table order; stops at the first Stop status.
int32_t ReadFields(ProtocolDocument& doc, const WString& prefix, void* record, FieldTable table);

// The number a Number, Flag or Low16 field holds (narrow fields zero-extended).
uint32_t FieldNumber(const void* record, const Field& field);
void SetFieldNumber(void* record, const Field& field, uint32_t value);

// ---- Paths ----

// "section\" (empty for no section).
WString SectionPrefix(const WChar* section);
// "section\item<n>\", the item number written as "%d" (a signed decimal).
WString ItemPrefix(const WChar* section, uint32_t item);

// ---- The item pattern of the list domains ----

// Item 1 starts the message (StartMessage, then the section branch); every
// item writes its keys under section\item<n>. A null record is PTC_ERR_PARAM.
int32_t SetItem(ProtocolDocument& doc, int32_t cmd, uint32_t item, const WChar* section,
                const void* record, FieldTable table);
// Reads item <n> of the section into the record. A null record is PTC_ERR_PARAM.
int32_t GetItem(ProtocolDocument& doc, uint32_t item, const WChar* section, void* record,
                FieldTable table);
// Starts a single-record message: StartMessage, then the section branch.
int32_t StartSection(ProtocolDocument& doc, int32_t cmd, const WChar* section);

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_FIELDS_H
