#include "protocol/fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "xml/chars.h"
#include "xml/name_index.h"
#include "xml/numbers.h"

namespace varo {
namespace detail {
namespace {

const unsigned char* At(const void* record, const Field& field) {
  return static_cast<const unsigned char*>(record) + field.offset;
}

unsigned char* At(void* record, const Field& field) {
  return static_cast<unsigned char*>(record) + field.offset;
}

// Numbers are read into a 16-unit text unless the table says otherwise.
constexpr int32_t kNumberCapacity = 16;
constexpr int32_t kMaxNumberCapacity = 64;

}  // namespace

uint32_t FieldNumber(const void* record, const Field& field) {
  const unsigned char* p = At(record, field);
  switch (field.size) {
    case 1:
      return *p;
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
  }
}

void SetFieldNumber(void* record, const Field& field, uint32_t value) {
  unsigned char* p = At(record, field);
  switch (field.size) {
    case 1:
      *p = static_cast<uint8_t>(value);
      break;
    case 2: {
      const uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    default:
      std::memcpy(p, &value, sizeof value);
  }
}

namespace {

int32_t WriteAt(ProtocolDocument& doc, ElementPos branch, const void* record, const Field& field) {
  const WChar* text;
  size_t length;
  WChar digits[12];
  const uint8_t type = field.WrittenType();
  if (field.literal != nullptr) {
    text = field.literal;
    length = std::char_traits<WChar>::length(text);
  } else if (field.store == Store::Text) {
    // At most the array's length: an unterminated array is never read past.
    text = reinterpret_cast<const WChar*>(At(record, field));
    const size_t units = field.size / sizeof(WChar);
    length = 0;
    while (length < units && text[length] != 0)
      ++length;
  } else {
    const WString number = XmlDocument::FormatInt(static_cast<int32_t>(FieldNumber(record, field)));
    length = number.size();
    std::copy(number.begin(), number.end(), digits);
    text = digits;
  }
  if (field.keyLength != 0)
    return doc.WriteParamValue(branch, field.key, field.keyLength, field.keyHash, type, text,
                               length);
  return doc.WriteParamValue(branch, field.key, type, WString(text, length).c_str());
}

// Finds, for the keys of a table read in order, the first child of a branch
// that bears each key, exactly as a search from the first child finds it:
// children are taken in order, and a summary of the names already passed
// tells when a key cannot occur before the cursor. A key that may (a repeated
// or out-of-order key, or a false alarm of the summary) is searched for from
// the first child.
class KeyCursor {
 public:
  KeyCursor(ProtocolDocument& doc, ElementPos branch)
      : doc_(doc),
        branch_(branch != 0 && doc.IsLivePos(branch) ? branch : 0),
        next_(branch_ != 0 ? doc.GetRecord(branch_).firstChild : 0) {}

  // The element of a plain key; 0 when the branch has none.
  ElementPos Find(const Field& field) {
    if (branch_ == 0) return 0;
    if (seen_.Has(field.keyHash)) return FromFirst(field);
    for (ElementPos e = next_; e != 0; e = doc_.GetRecord(e).nextSibling) {
      const uint32_t hash = doc_.GetRecord(e).nameHash;
      seen_.Add(hash);
      if (hash == field.keyHash && doc_.PlainNameIs(e, field.key, field.keyLength)) {
        next_ = doc_.GetRecord(e).nextSibling;
        return e;
      }
    }
    next_ = 0;  // every child has been seen
    return 0;
  }

 private:
  ElementPos FromFirst(const Field& field) const {
    for (ElementPos e = doc_.GetRecord(branch_).firstChild; e != 0;
         e = doc_.GetRecord(e).nextSibling)
      if (doc_.GetRecord(e).nameHash == field.keyHash &&
          doc_.PlainNameIs(e, field.key, field.keyLength))
        return e;
    return 0;
  }

  ProtocolDocument& doc_;
  const ElementPos branch_;
  ElementPos next_;
  SiblingCursors::Summary seen_;
};

// Reads the field's value: through the cursor for a plain key, else by name.
int32_t ReadValue(ProtocolDocument& doc, ElementPos branch, KeyCursor* cursor, const Field& field,
                  WChar* buffer, int32_t capacity) {
  if (field.keyLength != 0 && cursor != nullptr)
    return doc.ReadElementValue(cursor->Find(field), buffer, capacity);
  if (field.keyLength != 0)
    return doc.ReadParamValue(branch, field.key, field.keyLength, field.keyHash, buffer, capacity);
  return doc.ReadParamValue(branch, field.key, buffer, capacity);
}

// What one row's read did: the read's own status, and whether the value is
// usable by the row's rules (read, fitting, not empty where required, of the
// required length). An unusable value has already been replaced when the
// row's rule is Default.
struct RowRead {
  int32_t status;
  bool usable;
};

VARO_ALWAYS_INLINE RowRead ReadRow(ProtocolDocument& doc, ElementPos branch, KeyCursor* cursor,
                                   void* record, const Field& field) {
  RowRead row;
  if (field.store == Store::Text) {
    WChar* text = reinterpret_cast<WChar*>(At(record, field));
    row.status = ReadValue(doc, branch, cursor, field, text, field.capacity);
    row.usable = row.status == PTC_OK;
    if (row.usable && field.fail.nonEmpty && text[0] == 0) row.usable = false;
    if (row.usable && (field.checks & Field::kCheckLength) &&
        std::char_traits<WChar>::length(text) != field.exactLength)
      row.usable = false;
    if (!row.usable && field.fail.action == OnFail::Default) text[0] = 0;
    return row;
  }
  WChar digits[kMaxNumberCapacity];
  const int32_t capacity = field.capacity == 0                   ? kNumberCapacity
                           : field.capacity > kMaxNumberCapacity ? kMaxNumberCapacity
                                                                 : field.capacity;
  row.status = ReadValue(doc, branch, cursor, field, digits, capacity);
  row.usable = row.status == PTC_OK && !(field.fail.nonEmpty && digits[0] == 0);
  if (row.usable) {
    const uint32_t value = ParseUnsigned(digits);
    switch (field.store) {
      case Store::Flag:
        SetFieldNumber(record, field, value != 0 ? 1 : 0);
        break;
      case Store::Low16:
        SetFieldNumber(record, field, value & 0xFFFF);
        break;
      default:
        SetFieldNumber(record, field, value);
    }
  } else if (field.fail.action == OnFail::Default) {
    SetFieldNumber(record, field, field.fail.fallback);
  }
  return row;
}

// Applies the row's rule to what its read did; false when the row ends the record.
VARO_ALWAYS_INLINE bool GoesOn(const Field& field, const RowRead& row, const void* record,
                               RecordRead& read) {
  if (field.checks & Field::kCheckCounts) read.counted = row.status;
  if (!row.usable) {
    switch (field.fail.action) {
      case OnFail::Stop:
        read.stopped = true;
        read.status = field.fail.status;
        return false;
      case OnFail::Pass:
        read.stopped = true;
        read.status = row.status;
        return false;
      case OnFail::EndList:
        read.endOfList = true;
        return false;
      case OnFail::Default:
      case OnFail::Keep:
        return true;
    }
  }
  if (field.checks & Field::kCheckRange) {
    const uint32_t value = FieldNumber(record, field);
    if (value < field.minValue || value > field.maxValue) {
      read.stopped = true;
      read.status = PTC_ERR_VALUE;
      return false;
    }
  }
  return true;
}

}  // namespace

// Writing a key at prefix + key is SetParam of that path: the branches are
// found or made once, then the value is written below them.
int32_t WriteField(ProtocolDocument& doc, const WString& prefix, const void* record,
                   const Field& field) {
  return WriteAt(doc, doc.MakeParamBranch(prefix.c_str()), record, field);
}

namespace {

const WChar* TypeLetter(uint8_t type) {
  static const WChar* const kLetters[] = {VARO_W("r"), VARO_W("s"), VARO_W("i"),
                                          VARO_W("f"), VARO_W("b"), VARO_W("o")};
  return type <= PARAM_OPTION ? kLetters[type] : VARO_W("");
}

// Writes every written key of the table below a branch that is still
// "<name .../>" in one splice, when the keys are plain and distinct: the same
// text and index as writing them one by one. False when that does not apply.
constexpr size_t kMaxBatchKeys = 64;

struct BatchContext {
  const void* record;
  const Field* const* fields;
};

void AppendValue(const void* context, size_t index, WString& out) {
  const BatchContext& batch = *static_cast<const BatchContext*>(context);
  const Field& field = *batch.fields[index];
  if (field.literal != nullptr) {
    ProtocolDocument::AppendEscapedValue(field.literal,
                                         std::char_traits<WChar>::length(field.literal), out);
  } else if (field.store == Store::Text) {
    const WChar* text = reinterpret_cast<const WChar*>(At(batch.record, field));
    const size_t units = field.size / sizeof(WChar);
    size_t length = 0;
    while (length < units && text[length] != 0)
      ++length;
    ProtocolDocument::AppendEscapedValue(text, length, out);
  } else {
    XmlDocument::AppendInt(static_cast<int32_t>(FieldNumber(batch.record, field)), out);
  }
}

bool WriteNewBranch(ProtocolDocument& doc, ElementPos branch, const void* record,
                    FieldTable table) {
  const Field* fields[kMaxBatchKeys];
  XmlDocument::TypedChild children[kMaxBatchKeys];
  size_t count = 0;
  uint64_t seen = 0;  // a filter of the key hashes so far
  for (const Field& field : table) {
    if (!field.written) continue;
    if (field.keyLength == 0 || count == kMaxBatchKeys) return false;
    const uint64_t bit = uint64_t{1} << (field.keyHash & 63);
    if (seen & bit) {
      for (size_t k = 0; k < count; ++k)
        if (fields[k]->keyHash == field.keyHash) return false;  // a key twice, or a collision
    }
    seen |= bit;
    fields[count] = &field;
    children[count] = {field.key, field.keyLength, field.keyHash, TypeLetter(field.WrittenType())};
    ++count;
  }
  if (count == 0) return false;
  const BatchContext context{record, fields};
  return doc.AddTypedChildren(branch, children, count, AppendValue, &context);
}

}  // namespace

int32_t WriteFields(ProtocolDocument& doc, const WString& prefix, const void* record,
                    FieldTable table) {
  ElementPos branch = 0;
  for (const Field& field : table) {
    if (!field.written) continue;
    if (branch == 0) {
      branch = doc.MakeParamBranch(prefix.c_str());
      if (WriteNewBranch(doc, branch, record, table)) return PTC_OK;
    }
    const int32_t status = WriteAt(doc, branch, record, field);
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
}

// Reading a key at prefix + key is GetParam of that path; the branch is
// remembered between the keys of one item.
int32_t ReadField(ProtocolDocument& doc, const WString& prefix, void* record, const Field& field) {
  RecordRead read;
  const RowRead row = ReadRow(doc, doc.CachedParamBranch(prefix), nullptr, record, field);
  GoesOn(field, row, record, read);
  return read.status;
}

int32_t ReadText(ProtocolDocument& doc, const WString& prefix, const Field& field, WChar* buffer,
                 int32_t capacity) {
  return ReadValue(doc, doc.CachedParamBranch(prefix), nullptr, field, buffer, capacity);
}

void ReadRecord(ProtocolDocument& doc, const WString& prefix, void* record, FieldTable table,
                RecordRead& read) {
  const ElementPos branch = doc.CachedParamBranch(prefix);
  KeyCursor cursor(doc, branch);
  for (const Field& field : table)
    if (!GoesOn(field, ReadRow(doc, branch, &cursor, record, field), record, read)) return;
}

int32_t ReadFields(ProtocolDocument& doc, const WString& prefix, void* record, FieldTable table) {
  RecordRead read;
  ReadRecord(doc, prefix, record, table, read);
  return read.status;
}

WString SectionPrefix(const WChar* section) {
  WString prefix;
  if (section != nullptr && section[0] != 0) {
    prefix = section;
    prefix.push_back('\\');
  }
  return prefix;
}

WString ItemPrefix(const WChar* section, uint32_t item) {
  WString prefix = SectionPrefix(section);
  prefix += VARO_W("item");
  prefix += XmlDocument::FormatInt(static_cast<int32_t>(item));
  prefix.push_back('\\');
  return prefix;
}

int32_t StartSection(ProtocolDocument& doc, int32_t cmd, const WChar* section) {
  doc.StartMessage(cmd);
  return doc.SetParamBranch(section);
}

int32_t SetItem(ProtocolDocument& doc, int32_t cmd, uint32_t item, const WChar* section,
                const void* record, FieldTable table) {
  if (record == nullptr) return PTC_ERR_PARAM;
  if (item == 1) {
    const int32_t status = StartSection(doc, cmd, section);
    if (status != PTC_OK) return status;
  }
  return WriteFields(doc, ItemPrefix(section, item), record, table);
}

int32_t GetItem(ProtocolDocument& doc, uint32_t item, const WChar* section, void* record,
                FieldTable table) {
  if (record == nullptr) return PTC_ERR_PARAM;
  return ReadFields(doc, ItemPrefix(section, item), record, table);
}

namespace {

WString SectionPath(const WChar* section) {
  WString path = VARO_W("data\\param");
  if (section != nullptr && section[0] != 0) {
    path.push_back('\\');
    path += section;
  }
  return path;
}

}  // namespace

int32_t ReadRecordList(ProtocolDocument& doc, const RecordList& list, void* records,
                       uint32_t& count) {
  if (records == nullptr || count == 0) return PTC_ERR_PARAM;
  const uint32_t entries = doc.CountChildren(SectionPath(list.section).c_str());
  if (entries == 0) return PTC_ERR_NODE;
  if (count < entries) return PTC_ERR_BUFFER;
  unsigned char* const first = static_cast<unsigned char*>(records);
  count = 0;
  RecordRead read;
  for (uint32_t i = 0; i < entries; ++i) {
    void* record = first + static_cast<size_t>(count) * list.recordSize;
    read.status = PTC_OK;
    read.stopped = read.endOfList = false;
    ReadRecord(doc, ItemPrefix(list.section, i), record, list.table, read);
    if (!read.stopped && !read.endOfList) ++count;  // a dropped entry leaves its record to the next
  }
  return read.counted;
}

int32_t ReadValueList(ProtocolDocument& doc, const WString& section, const Field& row,
                      WStringArray* values) {
  if (values == nullptr) return PTC_ERR_PARAM;
  values->clear();
  WString path = VARO_W("data\\param\\");
  path += section;
  const uint32_t count = doc.CountChildren(path.c_str());
  // The item paths are "<section>\item<n>\<key>" whatever the section holds,
  // an empty section name included.
  const WString sectionPrefix = section + VARO_W("\\");
  ItemValue item;
  for (uint32_t i = 0; i < count; ++i) {
    RecordRead read;
    ReadRecord(doc, sectionPrefix + ItemPrefix(nullptr, i + 1), &item, FieldTable(&row, 1), read);
    if (read.stopped || read.endOfList) {
      values->clear();
      return read.status;
    }
    values->push_back(item.value);
  }
  return PTC_OK;
}

}  // namespace detail
}  // namespace varo
