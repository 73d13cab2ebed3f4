#include "protocol/fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
  uint8_t type;
  if (field.store == Store::Text) {
    // At most the array's length: an unterminated array is never read past.
    text = reinterpret_cast<const WChar*>(At(record, field));
    const size_t units = field.size / sizeof(WChar);
    length = 0;
    while (length < units && text[length] != 0)
      ++length;
    type = PARAM_STRING;
  } else {
    const WString number = XmlDocument::FormatInt(static_cast<int32_t>(FieldNumber(record, field)));
    length = number.size();
    std::copy(number.begin(), number.end(), digits);
    text = digits;
    type = PARAM_INT;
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

int32_t ReadAt(ProtocolDocument& doc, ElementPos branch, KeyCursor* cursor, void* record,
               const Field& field, bool* found) {
  bool ok;
  if (field.store == Store::Text) {
    WChar* text = reinterpret_cast<WChar*>(At(record, field));
    ok = ReadValue(doc, branch, cursor, field, text, field.capacity) == PTC_OK;
    if (ok && field.fail.nonEmpty && text[0] == 0) ok = false;
    if (!ok && field.fail.action == OnFail::Default) text[0] = 0;
  } else {
    WChar digits[kMaxNumberCapacity];
    const int32_t capacity = field.capacity == 0                   ? kNumberCapacity
                             : field.capacity > kMaxNumberCapacity ? kMaxNumberCapacity
                                                                   : field.capacity;
    ok = ReadValue(doc, branch, cursor, field, digits, capacity) == PTC_OK;
    if (ok) {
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
  }
  if (found != nullptr) *found = ok;
  if (!ok && field.fail.action == OnFail::Stop) return field.fail.status;
  return PTC_OK;
}

}  // namespace

// Writing a key at prefix + key is SetParam of that path: the branches are
// found or made once, then the value is written below them.
int32_t WriteField(ProtocolDocument& doc, const WString& prefix, const void* record,
                   const Field& field) {
  return WriteAt(doc, doc.MakeParamBranch(prefix.c_str()), record, field);
}

namespace {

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
  if (field.store == Store::Text) {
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
    children[count] = {field.key, field.keyLength, field.keyHash,
                       field.store == Store::Text ? VARO_W("s") : VARO_W("i")};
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
int32_t ReadField(ProtocolDocument& doc, const WString& prefix, void* record, const Field& field,
                  bool* found) {
  return ReadAt(doc, doc.CachedParamBranch(prefix), nullptr, record, field, found);
}

int32_t ReadFields(ProtocolDocument& doc, const WString& prefix, void* record, FieldTable table) {
  const ElementPos branch = doc.CachedParamBranch(prefix);
  KeyCursor cursor(doc, branch);
  for (const Field& field : table) {
    const int32_t status = ReadAt(doc, branch, &cursor, record, field, nullptr);
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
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

}  // namespace detail
}  // namespace varo
