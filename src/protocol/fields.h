// Domains as data: a record's wire keys, types, capacities and read rules in
// one constexpr table, written and read by one engine.
//
// A domain file describes its record with a table of Field rows, in reading
// order, and hands it to the engine: WriteFields / ReadRecord for the keys of
// one record, SetItem / GetItem for the item pattern, ReadRecordList for the
// answers that list records item by item, ReadValueList for lists of one
// value per item. What differs between domains is said by the rows (the
// failure rule, a required length, a range, whether a read's status becomes a
// list's result); only the rules that tie keys to each other (linked keys,
// password rules) are code beside the table.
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

// What a failed read (absent, too long for the capacity, empty where a value
// is required, of another length than required) does.
enum class OnFail : uint8_t {
  Stop,     // the record ends with the rule's status
  Pass,     // the record ends with the read's own status (PTC_ERR_PATH, PTC_ERR_BUFFER)
  Default,  // a text becomes empty, a number takes the rule's fallback
  Keep,     // the field keeps what the caller left in it
  EndList,  // the list being read has no such item: it ends before it, without error
};

struct FailRule {
  OnFail action;
  int32_t status;     // returned by a Stop rule
  uint32_t fallback;  // stored by a Default rule for a number
  bool nonEmpty;      // an empty value fails like an absent one
};

// "stop: PTC_ERR_MISSING; an empty value stops too"
constexpr FailRule Required(int32_t status = PTC_ERR_MISSING) {
  return {OnFail::Stop, status, 0, true};
}
// "stop with status; empty value allowed"
constexpr FailRule Stop(int32_t status = PTC_ERR_MISSING) {
  return {OnFail::Stop, status, 0, false};
}
// "stop with the read's own status"
constexpr FailRule PassStatus() {
  return {OnFail::Pass, PTC_OK, 0, false};
}
// "empty text" / "the number `value`"
constexpr FailRule Default(uint32_t value = 0) {
  return {OnFail::Default, PTC_OK, value, false};
}
// "field left as the caller passed it"
constexpr FailRule Keep() {
  return {OnFail::Keep, PTC_OK, 0, false};
}
// "the list ends before this item"
constexpr FailRule EndOfList() {
  return {OnFail::EndList, PTC_OK, 0, false};
}

struct Field {
  const WChar* key;    // wire key, below the item or section prefix
  uint32_t offset;     // offsetof the field in its record
  uint32_t size;       // sizeof the field, in bytes
  const char* member;  // the field's name in its record
  Store store;
  uint16_t capacity;  // read capacity in units, NUL included (numbers: 16 unless noted)
  FailRule fail;
  bool written;                     // the Set operation writes this key
  uint32_t keyHash;                 // KeyHash(key)
  uint16_t keyLength;               // PlainKeyLength(key): 0 when the key is not a plain name
  uint16_t exactLength = 0;         // a text of any other length fails; 0: any length
  bool counts = false;              // the read's status becomes a record list's result
  uint32_t minValue = 0;            // a number outside [minValue, maxValue] stops the
  uint32_t maxValue = 0xFFFFFFFFu;  //   record with PTC_ERR_VALUE (the field holds it)
  const WChar* literal = nullptr;   // written instead of the field's text, whatever it holds
  uint8_t wireType = kTypeOfStore;  // the type written; kTypeOfStore: s for texts, i for numbers
  uint8_t checks = 0;               // kCheck* bits: which of the rules above the row has

  static constexpr uint8_t kTypeOfStore = 0xFF;
  // The rules beyond the failure rule, as bits, so that a read tests for
  // them at once.
  static constexpr uint8_t kCheckLength = 1;
  static constexpr uint8_t kCheckCounts = 2;
  static constexpr uint8_t kCheckRange = 4;
  // The type code the row is written with.
  constexpr uint8_t WrittenType() const {
    return wireType != kTypeOfStore ? wireType : store == Store::Text ? PARAM_STRING : PARAM_INT;
  }
};

// Offset, size and name of a record member, for a table row.
#define VARO_MEMBER(Record, member) offsetof(Record, member), sizeof(Record::member), #member

constexpr Field Key(const WChar* key, uint32_t offset, uint32_t size, const char* member,
                    Store store, uint16_t capacity, FailRule fail, bool written = true) {
  Field field{key,      offset, size,    member,       store,
              capacity, fail,   written, KeyHash(key), PlainKeyLength(key)};
  return field;
}

// The read capacity a row takes from its field: a text's array, the NUL
// included; 16 units for a number.
constexpr uint16_t FieldCapacity(Store store, size_t size) {
  return store == Store::Text ? static_cast<uint16_t>(size / sizeof(WChar)) : 16;
}

// A row as most are: its key is its member's name and its capacity the
// field's (FieldCapacity). VARO_ROW(TermCpuInfo, cpu_freq, Number, Required())
// reads "cpu_freq" into cpu_freq; Keyed and Capacity spell the exceptions.
#define VARO_ROW(Record, member, store, rule)                                              \
  ::varo::detail::Key(                                                                     \
      VARO_W(#member), VARO_MEMBER(Record, member), ::varo::detail::Store::store,          \
      ::varo::detail::FieldCapacity(::varo::detail::Store::store, sizeof(Record::member)), \
      ::varo::detail::rule)

// A row whose wire key is another than its member's name.
constexpr Field Keyed(Field field, const WChar* key) {
  field.key = key;
  field.keyHash = KeyHash(key);
  field.keyLength = PlainKeyLength(key);
  return field;
}
// A row that reads at most `capacity` units (the NUL included), not what its
// field holds: a text kept shorter than its array, a number of fewer digits,
// 0 for a text that a caller's buffer receives.
constexpr Field Capacity(Field field, uint16_t capacity) {
  field.capacity = capacity;
  return field;
}

// A row whose key is read but never written.
constexpr Field ReadOnly(Field field) {
  field.written = false;
  return field;
}
// A row whose read status becomes the result of a record list (see ReadRecordList).
enum class Counts : bool { No, Yes };
constexpr Field Counting(Field field, Counts counts = Counts::Yes) {
  field.counts = counts == Counts::Yes;
  if (field.counts) field.checks |= Field::kCheckCounts;
  return field;
}
// A text row that fails unless the text has exactly `length` units.
constexpr Field ExactLength(Field field, uint16_t length) {
  field.exactLength = length;
  field.checks |= Field::kCheckLength;
  return field;
}
// A text row whose key is always written as `text`, whatever the record holds
// (the record's field still receives what a read finds).
constexpr Field Literal(Field field, const WChar* text) {
  field.literal = text;
  return field;
}
// A flag row written as a boolean ("b") instead of an integer.
constexpr Field AsBool(Field field) {
  field.wireType = PARAM_BOOL;
  return field;
}
// A number row that stops the record with PTC_ERR_VALUE outside [low, high].
constexpr Field InRange(Field field, uint32_t low, uint32_t high) {
  field.minValue = low;
  field.maxValue = high;
  field.checks |= Field::kCheckRange;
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
        if (f.exactLength >= f.capacity) return false;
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
  constexpr FieldTable(const Field* first, size_t n) : fields(first), count(n) {}
  const Field* begin() const { return fields; }
  const Field* end() const { return fields + count; }
};

// ---- Writing ----

// Writes one field at prefix + key: texts with SetParamString (at most the
// array's length, so an unterminated array is never read past), numbers and
// flags with SetParamInt of the field's value (narrow fields zero-extended).
[[nodiscard]] int32_t WriteField(ProtocolDocument& doc, const WString& prefix, const void* record,
                                 const Field& field);
// Writes the table's written keys in table order; the first nonzero status
// is returned at once.
[[nodiscard]] int32_t WriteFields(ProtocolDocument& doc, const WString& prefix, const void* record,
                                  FieldTable table);

// ---- Reading ----

// What reading the rows of one record did.
struct RecordRead {
  int32_t status = PTC_OK;   // the status of the row that ended the record, else PTC_OK
  bool stopped = false;      // a Stop or Pass rule, or a range, ended the record early
  bool endOfList = false;    // an EndList rule ended it: the list has no such item
  int32_t counted = PTC_OK;  // the read status of the last counting row read
};

// Reads the table's keys from below prefix, in table order, applying each
// row's rules, until a row ends the record. `read` carries `counted` in
// (so that a list's reads chain) and out.
void ReadRecord(ProtocolDocument& doc, const WString& prefix, void* record, FieldTable table,
                RecordRead& read);
// ReadRecord from scratch; returns the status of the row that ended the
// record (PTC_OK for an EndList row), else PTC_OK.
[[nodiscard]] int32_t ReadFields(ProtocolDocument& doc, const WString& prefix, void* record,
                                 FieldTable table);
// Reads one row into its field as ReadRecord would; returns the status with
// which it ends the record, else PTC_OK.
[[nodiscard]] int32_t ReadField(ProtocolDocument& doc, const WString& prefix, void* record,
                                const Field& field);
// Reads a text row's value into a caller's buffer of `capacity` units (NUL
// included) instead of a record: the read's own status (PTC_OK,
// PTC_ERR_PATH, PTC_ERR_BUFFER), the rules left to the caller.
[[nodiscard]] int32_t ReadText(ProtocolDocument& doc, const WString& prefix, const Field& field,
                               WChar* buffer, int32_t capacity);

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
[[nodiscard]] int32_t SetItem(ProtocolDocument& doc, int32_t cmd, uint32_t item,
                              const WChar* section, const void* record, FieldTable table);
// Reads item <n> of the section into the record. A null record is PTC_ERR_PARAM.
[[nodiscard]] int32_t GetItem(ProtocolDocument& doc, uint32_t item, const WChar* section,
                              void* record, FieldTable table);
// Starts a single-record message: StartMessage, then the section branch.
[[nodiscard]] int32_t StartSection(ProtocolDocument& doc, int32_t cmd, const WChar* section);

// ---- Lists ----

// An answer that lists records: one per child of data\param\<section> (of
// data\param itself for an empty section), read from <section>\item<i>\ with
// i counted from 0.
struct RecordList {
  const WChar* section;
  FieldTable table;
  size_t recordSize;
};

// Reads a record list into `count` records (count: capacity on entry,
// records filled on return). PTC_ERR_PARAM for null records or a zero count,
// PTC_ERR_NODE for no entries, PTC_ERR_BUFFER (count unchanged) for more
// entries than records, all before any record is touched. An entry that a
// row stops is dropped and its record reused by the next. Returns the read
// status of the last counting row read, PTC_OK when none counts.
[[nodiscard]] int32_t ReadRecordList(ProtocolDocument& doc, const RecordList& list, void* records,
                                     uint32_t& count);

// A list of one text per item: the value `row` of data\param\<section>\item1,
// item2, ..., as many items as the section has children.
struct ItemValue {
  WChar value[256];
};
// Empties `values`, then appends the value of every item in item order. An
// absent section gives PTC_OK and an empty list. The first item that the
// row stops empties the list again and ends the call with the row's status.
// A null `values` is PTC_ERR_PARAM. `row` reads into an ItemValue.
// ---- Mirrors of the reads ----
// What a mirror writes, read back by the read of the same rows, gives every
// value back. The Fits checks come first, before the message is started:
// each takes every text against its row's read (a text the read could not
// take whole, or of another length than an exact-length row needs) and
// notes the first that does not fit (false), so that a builder can refuse
// it with PTC_ERR_PARAM and leave the document untouched.
bool MirrorFits(ProtocolDocument& doc, const WString& prefix, const void* record, FieldTable table);
bool RecordListFits(ProtocolDocument& doc, const RecordList& list, const void* records,
                    uint32_t count);
bool ValueListFits(ProtocolDocument& doc, const WString& section, const Field& row,
                   const WStringArray& values);
// Every row of the table at `prefix`, the read-only ones too.
[[nodiscard]] int32_t WriteMirror(ProtocolDocument& doc, const WString& prefix, const void* record,
                                  FieldTable table);
// The list's section, then its entries item0 .. item<count - 1>.
[[nodiscard]] int32_t WriteRecordList(ProtocolDocument& doc, const RecordList& list,
                                      const void* records, uint32_t count);
// `section`, then its items 1 .. n, each holding one value of `row`.
[[nodiscard]] int32_t WriteValueList(ProtocolDocument& doc, const WString& section,
                                     const Field& row, const WStringArray& values);

[[nodiscard]] int32_t ReadValueList(ProtocolDocument& doc, const WString& section, const Field& row,
                                    WStringArray* values);

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_FIELDS_H
