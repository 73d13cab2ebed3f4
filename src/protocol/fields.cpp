#include "protocol/fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "protocol/envelope.h"
#include "xml/chars.h"
#include "xml/name_index.h"
#include "xml/numbers.h"
#include "xml/scanner_simd.h"
#include "xml/vector_ops.h"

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

// What the read of the row will refuse or replace in a value written as
// it is: the builders that keep their statuses say it in the diagnostic
// (a mirror has refused such a value before writing it). It runs on every
// row written: the first test is all a usual row costs, the rest is out of
// line.
VARO_ALWAYS_INLINE bool MayBeRefusedText(const Field& field, size_t length) {
  return length == 0 || length >= field.capacity ||
         (field.checks & Field::kCheckLength) != 0;  // empty, too long, or an exact length
}

#if defined(_MSC_VER)
#define VARO_OUT_OF_LINE __declspec(noinline)
#else
#define VARO_OUT_OF_LINE __attribute__((noinline, cold))
#endif

VARO_OUT_OF_LINE void NoteUnread(ProtocolDocument& doc, const WString& prefix, const Field& field,
                                 uint64_t value) {
  if (doc.report == nullptr) return;
  DiagnosticCause cause;
  uint64_t limit = 0;
  if (field.store != Store::Text) {
    if (value >= field.minValue && value <= field.maxValue) return;
    cause = DiagnosticCause::OutOfRange;
    limit = value < field.minValue ? field.minValue : field.maxValue;
  } else if (value == 0) {
    if (!field.fail.nonEmpty) return;
    cause = DiagnosticCause::Empty;
  } else if (field.checks & Field::kCheckLength) {
    if (value == field.exactLength) return;
    cause = DiagnosticCause::WrongLength;
    limit = field.exactLength;
  } else {
    if (field.capacity == 0 || value < field.capacity) return;
    cause = DiagnosticCause::TooLong;
    limit = field.capacity;
  }
  if (DiagnosticEntry* e = NewEntry(doc, cause, DiagnosticEffect::Noted)) {
    SetPath(*e, prefix, field.key);
    e->field = field.member;
    e->value = value;
    e->limit = limit;
  }
}

int32_t WriteAt(ProtocolDocument& doc, const WString& prefix, ElementPos branch, const void* record,
                const Field& field) {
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
    if (MayBeRefusedText(field, length)) NoteUnread(doc, prefix, field, length);
  } else {
    const uint32_t value = FieldNumber(record, field);
    if (field.checks & Field::kCheckRange) NoteUnread(doc, prefix, field, value);
    const WString number = XmlDocument::FormatInt(static_cast<int32_t>(value));
    length = number.size();
    std::copy(number.begin(), number.end(), digits);
    text = digits;
  }
  if (field.keyLength != 0)
    return doc.params.WriteParamValue(branch, field.key, field.keyLength, field.keyHash, type, text,
                                      length);
  return doc.params.WriteParamValue(branch, field.key, type, WString(text, length).c_str());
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
        branch_(branch != 0 && doc.xml.IsLivePos(branch) ? branch : 0),
        next_(branch_ != 0 ? doc.xml.GetRecord(branch_).firstChild : 0) {}

  bool Valid() const { return branch_ != 0; }
  // The child the cursor stands before (0 past the last).
  ElementPos Next() const { return next_; }
  // The child it stands before bears the key of `field`: it passes it.
  void Took(const Field& field) {
    seen_.Add(field.keyHash);  // the child's name is the key, and so is its hash
    next_ = doc_.xml.GetRecord(next_).nextSibling;
  }

  // The element of a plain key; 0 when the branch has none.
  ElementPos Find(const Field& field) {
    if (branch_ == 0) return 0;
    if (seen_.Has(field.keyHash)) return FromFirst(field);
    for (ElementPos e = next_; e != 0; e = doc_.xml.GetRecord(e).nextSibling) {
      const uint32_t hash = doc_.xml.NameHashAt(e);
      seen_.Add(hash);
      if (hash == field.keyHash && doc_.xml.PlainNameIs(e, field.key, field.keyLength)) {
        next_ = doc_.xml.GetRecord(e).nextSibling;
        return e;
      }
    }
    next_ = 0;  // every child has been seen
    return 0;
  }

 private:
  ElementPos FromFirst(const Field& field) const {
    for (ElementPos e = doc_.xml.GetRecord(branch_).firstChild; e != 0;
         e = doc_.xml.GetRecord(e).nextSibling)
      if (doc_.xml.NameHashAt(e) == field.keyHash &&
          doc_.xml.PlainNameIs(e, field.key, field.keyLength))
        return e;
    return 0;
  }

  ProtocolDocument& doc_;
  const ElementPos branch_;
  ElementPos next_;
  SiblingCursors::Summary seen_;
};

// Finds the field's value by name below the branch, as GetParam walks to it:
// PTC_OK with its element current, else PTC_ERR_PATH.
int32_t FindValue(ProtocolDocument& doc, ElementPos branch, const Field& field) {
  if (branch == 0 || !doc.xml.IsLivePos(branch)) return PTC_ERR_PATH;
  doc.xml.MoveTo(branch);
  const bool found = field.keyLength != 0
                         ? doc.xml.FindChildElementHashed(field.key, field.keyLength, field.keyHash)
                         : doc.xml.FindChildElementN(field.key, WideLength(field.key));
  if (!found) return PTC_ERR_PATH;
  doc.xml.IntoElement();
  return PTC_OK;
}

// Reads the field's value: through the cursor for a plain key, else by name.
// `element` receives the value's element (0 when it is absent).
int32_t ReadValue(ProtocolDocument& doc, ElementPos branch, KeyCursor* cursor, const Field& field,
                  WChar* buffer, int32_t capacity, ElementPos& element) {
  int32_t status;
  if (field.keyLength != 0 && cursor != nullptr) {
    element = cursor->Find(field);
    return doc.params.ReadElementValue(element, buffer, capacity);
  }
  if (field.keyLength != 0)
    status = doc.params.ReadParamValue(branch, field.key, field.keyLength, field.keyHash, buffer,
                                       capacity);
  else
    status = doc.params.ReadParamValue(branch, field.key, buffer, capacity);
  element = status == PTC_ERR_PATH ? 0 : doc.xml.GetCurrentPos();
  return status;
}

// What one row's read did: the read's own status, and whether the value is
// usable by the row's rules (read, fitting, not empty where required, of the
// required length). An unusable value has already been replaced when the
// row's rule is Default.
struct RowRead {
  int32_t status;
  bool usable;
  ElementPos element = 0;  // the value's element, 0 when absent
  bool oddNumber = false;  // a number's text was not a plain number of the field's width
  NumberText number;       // what the number's text held (its `end` is not kept valid)
  bool trailing = false;   // other characters followed the number's digits
  uint32_t stored = 0;     // what a number field received
};

// The place of a value in the diagnostic: its element, or the branch where
// it was looked for.
uint32_t PlaceOf(const ProtocolDocument& doc, ElementPos element, ElementPos branch) {
  if (element != 0) return doc.xml.GetRecord(element).offset;
  if (branch != 0 && doc.xml.IsLivePos(branch)) return doc.xml.GetRecord(branch).offset;
  return DiagnosticEntry::kNowhere;
}

// The length the value of `element` has, once unescaped (for a value too long).
uint64_t ValueLength(ProtocolDocument& doc, ElementPos element) {
  WString value;
  doc.xml.ReadElementData(element, value);
  return value.size();
}

// What happens to an unusable value by the row's rule.
DiagnosticEffect EffectOf(const Field& field) {
  switch (field.fail.action) {
    case OnFail::Default:
      return field.store == Store::Text ? DiagnosticEffect::Emptied : DiagnosticEffect::Defaulted;
    case OnFail::Keep:
      return DiagnosticEffect::Kept;
    case OnFail::EndList:
      return DiagnosticEffect::Dropped;
    case OnFail::Stop:
    case OnFail::Pass:
      break;
  }
  return DiagnosticEffect::Failed;
}

// Records what a row's read replaced or failed on (the paths of problems only).
void NoteRow(ProtocolDocument& doc, const WString& prefix, ElementPos branch, const Field& field,
             const RowRead& row, const void* record) {
  DiagnosticCause cause = DiagnosticCause::None;
  uint64_t value = 0, limit = 0;
  if (!row.usable) {
    // The list of an EndList row ends at an absent value: that is how it ends.
    if (field.fail.action == OnFail::EndList && row.status == PTC_ERR_PATH) return;
    if (row.status == PTC_ERR_PATH) {
      cause = DiagnosticCause::Absent;
    } else if (row.status == PTC_ERR_BUFFER) {
      cause = DiagnosticCause::TooLong;
      value = ValueLength(doc, row.element);
      limit = field.store == Store::Text ? field.capacity : kNumberCapacity;
    } else if (field.store == Store::Text && (field.checks & Field::kCheckLength) &&
               std::char_traits<WChar>::length(reinterpret_cast<const WChar*>(
                   static_cast<const unsigned char*>(record) + field.offset)) != 0) {
      cause = DiagnosticCause::WrongLength;
      limit = field.exactLength;
      value = ValueLength(doc, row.element);
    } else {
      cause = DiagnosticCause::Empty;
    }
  } else if (row.oddNumber) {
    const NumberText& n = row.number;
    if (!n.hasDigits) {
      cause = DiagnosticCause::NotANumber;
    } else if (n.magnitude > 0xFFFFFFFFull) {
      cause = DiagnosticCause::Saturated;
    } else if (row.trailing) {
      cause = DiagnosticCause::TrailingText;
    } else if (n.negative && n.magnitude != 0) {
      cause = DiagnosticCause::Negative;
      value = n.magnitude;  // what the digits say; `stored` what the field received
    } else if (field.store == Store::Flag) {
      cause = DiagnosticCause::NotAFlag;
    } else {
      cause = DiagnosticCause::Narrowed;
      value = n.magnitude;
    }
  } else {
    return;
  }
  DiagnosticEntry* e =
      NewEntry(doc, cause, row.usable ? DiagnosticEffect::Replaced : EffectOf(field));
  if (e == nullptr) return;
  SetPath(*e, prefix, field.key);
  e->field = field.member;
  e->value = value;
  e->limit = limit;
  if (field.store != Store::Text) {
    e->stored = FieldNumber(record, field);
    if (cause == DiagnosticCause::Narrowed) e->limit = e->stored;
  }
  PlaceAt(*e, PlaceOf(doc, row.element, branch));
}

// What a number row stores of what its text holds, and whether the text was
// anything but plain digits that the field holds as they are.
// The largest number the field holds as it is (a flag: 1).
uint32_t Widest(const Field& field) {
  if (field.store == Store::Flag) return 1;
  if (field.store == Store::Low16 || field.size == 2) return 0xFFFF;
  return field.size == 1 ? 0xFF : 0xFFFFFFFFu;
}

void StoreNumber(void* record, const Field& field, RowRead& row) {
  const uint32_t value = ToUnsigned32(row.number);
  row.number.end = nullptr;  // it pointed into text the caller does not keep
  row.oddNumber = !row.number.hasDigits || row.trailing || row.number.negative ||
                  row.number.magnitude > 0xFFFFFFFFull || value > Widest(field);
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
}

int32_t NumberCapacity(const Field& field) {
  return field.capacity == 0                   ? kNumberCapacity
         : field.capacity > kMaxNumberCapacity ? kMaxNumberCapacity
                                               : field.capacity;
}

// The number row's read when the value of `element` is plain text that fits
// its capacity: its digits converted where they stand. False, with nothing
// done, for any other value.
bool ReadPlainNumber(ProtocolDocument& doc, ElementPos element, void* record, const Field& field,
                     RowRead& row) {
  const ElementRecord& r = doc.xml.GetRecord(element);
  if (r.firstChild != 0) return false;
  const WChar* first = doc.xml.GetDocText().data() + r.offset + r.startTagLength;
  const WChar* last = doc.xml.GetDocText().data() + r.offset + r.length - r.endTagLength;
  if (last < first) last = first;  // an empty element, or one left unended
  if (last - first >= NumberCapacity(field)) return false;
  for (const WChar* p = first; p < last; ++p)
    if (*p == '&' || *p == '<') return false;
  doc.xml.MoveTo(element);  // where reading the value leaves the navigation
  row.status = PTC_OK;
  row.usable = !(field.fail.nonEmpty && first == last);
  if (!row.usable) {
    if (field.fail.action == OnFail::Default) SetFieldNumber(record, field, field.fail.fallback);
    return true;
  }
  row.number = ScanNumber<10, true>(first, last, 0x100000000ull);
  row.trailing = row.number.end != last;
  StoreNumber(record, field, row);
  return true;
}

// Reads a row whose value's element is known (0: absent).
VARO_ALWAYS_INLINE RowRead ReadRowAt(ProtocolDocument& doc, ElementPos element, void* record,
                                     const Field& field) {
  RowRead row;
  row.element = element;
  if (field.store == Store::Text) {
    WChar* text = reinterpret_cast<WChar*>(At(record, field));
    row.status = doc.params.ReadElementValue(element, text, field.capacity);
    row.usable = row.status == PTC_OK;
    if (row.usable && field.fail.nonEmpty && text[0] == 0) row.usable = false;
    if (row.usable && (field.checks & Field::kCheckLength) &&
        std::char_traits<WChar>::length(text) != field.exactLength)
      row.usable = false;
    if (!row.usable && field.fail.action == OnFail::Default) text[0] = 0;
    return row;
  }
  if (element != 0 && doc.xml.IsLivePos(element) && doc.xml.FastReads()) {
    // The common value, a few decimal digits that the field holds as they
    // are, is converted where it stands; other plain text a little less
    // quickly, anything else from a copy.
    const ElementRecord& r = doc.xml.GetRecord(element);
    const WChar* first = doc.xml.GetDocText().data() + r.offset + r.startTagLength;
    const WChar* last = doc.xml.GetDocText().data() + r.offset + r.length - r.endTagLength;
    if (r.firstChild == 0 && first < last && last - first <= 9 &&
        last - first < NumberCapacity(field)) {
      uint32_t value = 0;
      const WChar* p = first;
      for (uint32_t digit; p < last && (digit = static_cast<uint32_t>(*p) - '0') <= 9; ++p)
        value = value * 10 + digit;
      if (p == last && value <= Widest(field)) {
        doc.xml.MoveTo(element);  // where reading the value leaves the navigation
        SetFieldNumber(record, field, value);
        row.status = PTC_OK;
        row.usable = true;
        return row;
      }
    }
    if (ReadPlainNumber(doc, element, record, field, row)) return row;
  }
  WChar digits[kMaxNumberCapacity];
  row.status = doc.params.ReadElementValue(element, digits, NumberCapacity(field));
  row.usable = row.status == PTC_OK && !(field.fail.nonEmpty && digits[0] == 0);
  if (row.usable) {
    row.number = ScanNumber<10, false>(digits, nullptr, 0x100000000ull);
    row.trailing = *row.number.end != 0;
    StoreNumber(record, field, row);
  } else if (field.fail.action == OnFail::Default) {
    SetFieldNumber(record, field, field.fail.fallback);
  }
  return row;
}

// Reads a row: its element found through the cursor for a plain key, else
// by name.
VARO_ALWAYS_INLINE RowRead ReadRow(ProtocolDocument& doc, ElementPos branch, KeyCursor* cursor,
                                   void* record, const Field& field) {
  if (field.keyLength != 0 && cursor != nullptr)
    return ReadRowAt(doc, cursor->Find(field), record, field);
  // By name: the walk leaves the value's element current.
  const int32_t found = FindValue(doc, branch, field);
  return ReadRowAt(doc, found == PTC_OK ? doc.xml.GetCurrentPos() : 0, record, field);
}

// Applies the row's rule to what its read did; false when the row ends the record.
VARO_ALWAYS_INLINE bool GoesOn(ProtocolDocument& doc, const WString& prefix, const Field& field,
                               const RowRead& row, const void* record, RecordRead& read) {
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
      if (DiagnosticEntry* e =
              NewEntry(doc, DiagnosticCause::OutOfRange, DiagnosticEffect::Failed)) {
        SetPath(*e, prefix, field.key);
        e->field = field.member;
        e->value = value;
        e->limit = value < field.minValue ? field.minValue : field.maxValue;
        e->stored = value;
        PlaceAt(*e, PlaceOf(doc, row.element, 0));
      }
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
  return WriteAt(doc, prefix, doc.params.MakeParamBranch(prefix.c_str()), record, field);
}

namespace {

// Writes every written key of the table below a branch that is still
// "<name .../>" in one splice, when the keys are plain and distinct: the same
// text and index as writing them one by one. False when that does not apply.
constexpr size_t kMaxBatchKeys = 64;

struct BatchContext {
  const void* record;
  const Field* const* fields;
  const uint32_t* lengths;  // of each text value (numbers: unused)
};

// The units of the field's text value: the literal, or the array up to its
// NUL and never past its end.
uint32_t TextLength(const void* record, const Field& field) {
  if (field.literal != nullptr)
    return static_cast<uint32_t>(std::char_traits<WChar>::length(field.literal));
  const WChar* text = reinterpret_cast<const WChar*>(At(record, field));
  const WChar* end = text + field.size / sizeof(WChar);
  return static_cast<uint32_t>(scan::FindEither(text, end, 0, 0) - text);
}

WChar* WriteValue(const void* context, size_t index, WChar* out) {
  const BatchContext& batch = *static_cast<const BatchContext*>(context);
  const Field& field = *batch.fields[index];
  if (field.literal != nullptr)
    return ParamTree::WriteEscapedValue(field.literal, batch.lengths[index], out);
  if (field.store == Store::Text)
    return ParamTree::WriteEscapedValue(reinterpret_cast<const WChar*>(At(batch.record, field)),
                                        batch.lengths[index], out);
  return XmlDocument::WriteInt(static_cast<int32_t>(FieldNumber(batch.record, field)), out);
}

// The letter of the type a row is written with, and its length.
const WChar* TypeLetter(uint8_t type, uint32_t& length) {
  static const WChar* const kLetters[] = {VARO_W("r"), VARO_W("s"), VARO_W("i"),
                                          VARO_W("f"), VARO_W("b"), VARO_W("o")};
  length = type <= PARAM_OPTION ? 1 : 0;
  return type <= PARAM_OPTION ? kLetters[type] : VARO_W("");
}

// The table's plan: its written rows, when their keys are plain and
// distinct and at most kMaxBatchKeys, and their tags.
void MakePlan(FieldTable table, TableState::TablePlan& plan) {
  plan.table = nullptr;  // until it is whole
  plan.batch = false;
  plan.fields.clear();
  XmlDocument::TypedChild children[kMaxBatchKeys];
  uint64_t seen = 0;  // a filter of the key hashes so far
  bool batch = true;
  for (const Field& field : table) {
    if (!field.written) continue;
    if (field.keyLength == 0 || plan.fields.size() == kMaxBatchKeys) {
      batch = false;
      break;
    }
    const uint64_t bit = uint64_t{1} << (field.keyHash & 63);
    if (seen & bit) {
      for (const void* f : plan.fields)
        if (static_cast<const Field*>(f)->keyHash == field.keyHash)
          batch = false;  // a key twice, or a collision
    }
    if (!batch) break;
    seen |= bit;
    XmlDocument::TypedChild& child = children[plan.fields.size()];
    child.name = field.key;
    child.nameLength = field.keyLength;
    child.nameHash = field.keyHash;
    child.letter = TypeLetter(field.WrittenType(), child.letterLength);
    plan.fields.push_back(&field);
  }
  plan.batch = batch && !plan.fields.empty() &&
               XmlDocument::PlanTypedChildren(children, plan.fields.size(), plan.children);
  plan.rows = table.count;
  plan.table = table.fields;
}

// The rows of a plan written in one splice that their read may refuse.
VARO_OUT_OF_LINE void NoteUnreadRows(ProtocolDocument& doc, const WString& prefix,
                                     const void* record, const TableState::TablePlan& plan,
                                     const uint32_t* lengths) {
  for (size_t k = 0; k < plan.fields.size(); ++k) {
    const Field& field = *static_cast<const Field*>(plan.fields[k]);
    if (field.literal != nullptr) continue;
    if (field.store == Store::Text) {
      if (MayBeRefusedText(field, lengths[k])) NoteUnread(doc, prefix, field, lengths[k]);
    } else if (field.checks & Field::kCheckRange) {
      NoteUnread(doc, prefix, field, FieldNumber(record, field));
    }
  }
}

bool WriteNewBranch(ProtocolDocument& doc, const WString& prefix, ElementPos branch,
                    const void* record, FieldTable table) {
  TableState::TablePlan& plan = doc.tables.writePlan;
  if (plan.table != table.fields || plan.rows != table.count) MakePlan(table, plan);
  if (!plan.batch) return false;
  const size_t count = plan.fields.size();
  uint32_t lengths[kMaxBatchKeys];
  uint32_t bounds[kMaxBatchKeys];
  bool suspect = false;  // a value its read may refuse: looked at once written
  for (size_t k = 0; k < count; ++k) {
    const Field& field = *plan.fields[k];
    if (field.literal != nullptr || field.store == Store::Text) {
      lengths[k] = TextLength(record, field);
      suspect = suspect || (field.literal == nullptr && MayBeRefusedText(field, lengths[k]));
      bounds[k] = lengths[k] * static_cast<uint32_t>(ParamTree::kEscapedUnitsPerUnit) + 8;
    } else {
      bounds[k] = static_cast<uint32_t>(XmlDocument::kMaxIntUnits);
      suspect = suspect || (field.checks & Field::kCheckRange) != 0;
    }
  }
  const BatchContext context{record, plan.fields.data(), lengths};
  if (!doc.xml.AddTypedChildren(branch, plan.children, bounds, WriteValue, &context)) return false;
  if (suspect) NoteUnreadRows(doc, prefix, record, plan, lengths);
  return true;
}

}  // namespace

int32_t WriteFields(ProtocolDocument& doc, const WString& prefix, const void* record,
                    FieldTable table) {
  ElementPos branch = 0;
  for (const Field& field : table) {
    if (!field.written) continue;
    if (branch == 0) {
      branch = doc.params.MakeParamBranch(prefix.c_str());
      if (WriteNewBranch(doc, prefix, branch, record, table)) return PTC_OK;
    }
    const int32_t status = WriteAt(doc, prefix, branch, record, field);
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
}

// Reading a key at prefix + key is GetParam of that path; the branch is
// remembered between the keys of one item.
int32_t ReadField(ProtocolDocument& doc, const WString& prefix, void* record, const Field& field) {
  RecordRead read;
  const ElementPos branch = doc.params.CachedParamBranch(prefix);
  const RowRead row = ReadRow(doc, branch, nullptr, record, field);
  if (doc.report != nullptr && (!row.usable || row.oddNumber))
    NoteRow(doc, prefix, branch, field, row, record);
  GoesOn(doc, prefix, field, row, record, read);
  return read.status;
}

int32_t ReadText(ProtocolDocument& doc, const WString& prefix, const Field& field, WChar* buffer,
                 int32_t capacity) {
  const ElementPos branch = doc.params.CachedParamBranch(prefix);
  ElementPos element = 0;
  const int32_t status = ReadValue(doc, branch, nullptr, field, buffer, capacity, element);
  if (status != PTC_OK && doc.report != nullptr) {
    RowRead row;
    row.status = status;
    row.usable = false;
    row.element = element;
    Field asRead = field;
    asRead.capacity = static_cast<uint16_t>(capacity > 0xFFFF ? 0xFFFF
                                            : capacity < 0    ? 0
                                                              : capacity);
    NoteRow(doc, prefix, branch, asRead, row, buffer);
  }
  return status;
}

namespace {

// Whether a table's rows may be taken in the order of the children: every
// key a plain name, no two alike. A message written from the table has its
// keys in that order, so that a read finds row k at child k, and child k is
// then surely the first child bearing that key. Found once per table and
// document.
const TableState::ReadPlan* PlanOf(ProtocolDocument& doc, FieldTable table) {
  for (const TableState::ReadPlan& plan : doc.tables.readPlans)
    if (plan.fields == table.fields && plan.count == table.count)
      return plan.inOrder ? &plan : nullptr;
  bool inOrder = true;
  for (size_t i = 0; i < table.count && inOrder; ++i) {
    const Field& a = table.fields[i];
    inOrder = a.keyLength != 0;
    for (size_t j = 0; j < i && inOrder; ++j) {
      const Field& b = table.fields[j];
      inOrder = a.keyLength != b.keyLength ||
                std::char_traits<WChar>::compare(a.key, b.key, a.keyLength) != 0;
    }
  }
  TableState::ReadPlan& slot = doc.tables.readPlans[doc.tables.nextReadPlan];
  doc.tables.nextReadPlan = (doc.tables.nextReadPlan + 1) % TableState::kReadPlans;
  slot.fields = nullptr;  // until the rows are made (an allocation may fail)
  slot.rows.clear();
  for (const Field& f : table) {
    // Digits the number read takes whole (fewer than its capacity), of a
    // row with no rule that a stored number must pass.
    const bool digits = f.store != Store::Text && (f.checks & ~Field::kCheckCounts) == 0;
    const int32_t most = NumberCapacity(f) - 1 < 9 ? NumberCapacity(f) - 1 : 9;
    TableState::RowPlan row{Widest(f), static_cast<uint8_t>(digits ? most : 0), 0, 0, {}};
    if (f.keyLength <= 16) {
      row.keyLength = static_cast<uint8_t>(f.keyLength);
      std::copy(f.key, f.key + f.keyLength, row.key);
      row.mask = f.keyLength == 16 ? 0xFFFFFFFFu : (1u << (2 * f.keyLength)) - 1;
    }
    slot.rows.push_back(row);
  }
  slot.fields = table.fields;
  slot.count = table.count;
  slot.inOrder = inOrder;
  return inOrder ? &slot : nullptr;
}

// Whether the child bears the row's key: its name token is the key.
VARO_ALWAYS_INLINE bool BearsKey(const ProtocolDocument& doc, ElementPos child, const Field& field,
                                 const TableState::RowPlan& row) {
#if VARO_SCAN_SSE2
  // Sixteen units from the name on lie inside the text: compared as two blocks.
  const uint32_t offset = doc.xml.GetRecord(child).offset;
  if (row.keyLength != 0 && offset + 17 <= doc.xml.GetDocText().size()) {
    const WChar* name = doc.xml.GetDocText().data() + offset + 1;
    const uint32_t same =
        vec::Sse2Ops::Equal(name, row.key) | (vec::Sse2Ops::Equal(name + 8, row.key + 8) << 16);
    return (same & row.mask) == row.mask && XmlDocument::NameTokenEndsAt(name[row.keyLength]);
  }
#else
  (void)row;  // the scalar build compares the key unit by unit
#endif
  return doc.xml.PlainNameIs(child, field.key, field.keyLength);
}

// The value of a row that the plan stores at once: a number of plain digits
// that the field holds as it is. False, with nothing done, for any other.
VARO_ALWAYS_INLINE bool StoreDigits(ProtocolDocument& doc, ElementPos child, void* record,
                                    const Field& field, const TableState::RowPlan& plan) {
  const ElementRecord& r = doc.xml.GetRecord(child);
  const int64_t units =
      static_cast<int64_t>(r.length) - r.startTagLength - static_cast<int64_t>(r.endTagLength);
  if (units < 1 || units > plan.digits || r.firstChild != 0) return false;
  const WChar* digit = doc.xml.GetDocText().data() + r.offset + r.startTagLength;
  uint32_t value = 0;
  for (int64_t k = 0; k < units; ++k) {
    const uint32_t d = static_cast<uint32_t>(digit[k]) - '0';
    if (d > 9) return false;
    value = value * 10 + d;
  }
  if (value > plan.widest) return false;
  SetFieldNumber(record, field, value);
  doc.xml.MoveTo(child);  // where reading the value leaves the navigation
  return true;
}

// Reads one row and applies its rule; false when the row ends the record.
VARO_ALWAYS_INLINE bool TakeRow(ProtocolDocument& doc, const WString& prefix, ElementPos branch,
                                void* record, const Field& field, const RowRead& row,
                                RecordRead& read) {
  if (doc.report != nullptr && (!row.usable || row.oddNumber))
    NoteRow(doc, prefix, branch, field, row, record);
  return GoesOn(doc, prefix, field, row, record, read);
}

}  // namespace

// The read plan: while the children bear the table's keys in the table's
// order (as every message written from the table has them), each row is
// read from the child the walk stands at, in one walk of the item's
// children and without a name search; from the first child that does not,
// the rows left are found by the cursor, which knows the keys passed.
void ReadRecord(ProtocolDocument& doc, const WString& prefix, void* record, FieldTable table,
                RecordRead& read) {
  const ElementPos branch = doc.params.CachedParamBranch(prefix);
  KeyCursor cursor(doc, branch);
  size_t r = 0;
  const TableState::ReadPlan* plan =
      cursor.Valid() && doc.xml.FastReads() ? PlanOf(doc, table) : nullptr;
  if (plan != nullptr) {
    for (; r < table.count; ++r) {
      const Field& field = table.fields[r];
      const ElementPos child = cursor.Next();
      if (child == 0 || !BearsKey(doc, child, field, plan->rows[r])) break;
      cursor.Took(field);
      if (plan->rows[r].digits != 0 && StoreDigits(doc, child, record, field, plan->rows[r])) {
        if (field.checks & Field::kCheckCounts) read.counted = PTC_OK;
        continue;
      }
      if (!TakeRow(doc, prefix, branch, record, field, ReadRowAt(doc, child, record, field), read))
        return;
    }
  }
  for (; r < table.count; ++r) {
    const Field& field = table.fields[r];
    if (!TakeRow(doc, prefix, branch, record, field, ReadRow(doc, branch, &cursor, record, field),
                 read))
      return;
  }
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

namespace {

// ItemPrefix into `prefix` (its room kept).
void FormItemPrefix(WString& prefix, const WChar* section, uint32_t item) {
  prefix.clear();
  if (section != nullptr && section[0] != 0) {
    prefix += section;
    prefix.push_back('\\');
  }
  prefix += VARO_W("item");
  XmlDocument::AppendInt(static_cast<int32_t>(item), prefix);
  prefix.push_back('\\');
}

}  // namespace

WString ItemPrefix(const WChar* section, uint32_t item) {
  WString prefix;
  FormItemPrefix(prefix, section, item);
  return prefix;
}

int32_t StartSection(ProtocolDocument& doc, int32_t cmd, const WChar* section) {
  doc.envelope.StartMessage(cmd);
  return doc.params.SetParamBranch(section);
}

namespace {

// An item after the first continues whatever message the document holds:
// worth a word when that is no message, a message of another command, or
// one without the section. Skipped when the document is as the item before
// left it (the usual case), so that a list costs one check.
void CheckContinuation(ProtocolDocument& doc, int32_t cmd, const WChar* section) {
  const TableState::Continuation& last = doc.tables.continued;
  if (last.version == doc.xml.TextVersion() && last.cmd == cmd && last.section == section) return;
  if (!doc.envelope.CheckEnvelope() || doc.report == nullptr) return;
  DiagnosticState* const report = doc.report;
  doc.report = nullptr;  // the reads below are the builder's own business
  int32_t found = 0;
  const bool hasCmd = doc.envelope.GetCmd(found) == PTC_OK;
  const bool hasSection = doc.params.FindParamBranch(SectionPrefix(section).c_str()) != 0;
  doc.report = report;
  const int32_t expected = TravellingCommand(cmd);  // as StartMessage writes it
  if (hasCmd && found != expected) {
    if (DiagnosticEntry* e =
            NewEntry(doc, DiagnosticCause::WrongCommand, DiagnosticEffect::Noted)) {
      SetPath(*e, VARO_W("cmd"));
      e->value = static_cast<uint32_t>(found);
      e->limit = static_cast<uint32_t>(expected);
    }
  } else if (!hasSection) {
    if (DiagnosticEntry* e = NewEntry(doc, DiagnosticCause::Absent, DiagnosticEffect::Noted))
      SetPath(*e, section);
  }
}

}  // namespace

int32_t SetItem(ProtocolDocument& doc, int32_t cmd, uint32_t item, const WChar* section,
                const void* record, FieldTable table) {
  if (record == nullptr) return PTC_ERR_PARAM;
  if (item == 1) {
    const int32_t status = StartSection(doc, cmd, section);
    if (status != PTC_OK) return status;
  } else {
    CheckContinuation(doc, cmd, section);
  }
  const int32_t status = WriteFields(doc, ItemPrefix(section, item), record, table);
  doc.tables.continued = {doc.xml.TextVersion(), cmd, section};
  return status;
}

int32_t GetItem(ProtocolDocument& doc, uint32_t item, const WChar* section, void* record,
                FieldTable table) {
  if (record == nullptr) return PTC_ERR_PARAM;
  FormItemPrefix(doc.tables.itemPrefix, section, item);  // no allocation once warm
  return ReadFields(doc, doc.tables.itemPrefix, record, table);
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
  const uint32_t entries = doc.params.CountChildren(SectionPath(list.section).c_str());
  if (entries == 0) {
    if (DiagnosticEntry* e = NewEntry(doc, DiagnosticCause::NoEntries, DiagnosticEffect::Failed))
      SetPath(*e, list.section);
    return PTC_ERR_NODE;
  }
  if (count < entries) {
    if (DiagnosticEntry* e =
            NewEntry(doc, DiagnosticCause::TooManyEntries, DiagnosticEffect::Failed)) {
      SetPath(*e, list.section);
      e->value = entries;
      e->limit = count;
    }
    return PTC_ERR_BUFFER;
  }
  unsigned char* const first = static_cast<unsigned char*>(records);
  count = 0;
  RecordRead read;
  for (uint32_t i = 0; i < entries; ++i) {
    void* record = first + static_cast<size_t>(count) * list.recordSize;
    read.status = PTC_OK;
    read.stopped = read.endOfList = false;
    const size_t noted = doc.report != nullptr ? doc.report->last.entries.size() : 0;
    const WString prefix = ItemPrefix(list.section, i);
    ReadRecord(doc, prefix, record, list.table, read);
    if (!read.stopped && !read.endOfList) {
      ++count;
      continue;
    }
    // A dropped entry leaves its record to the next: what failed it is not
    // the call's failure.
    if (doc.report != nullptr) {
      std::vector<DiagnosticEntry>& made = doc.report->last.entries;
      for (size_t k = noted; k < made.size(); ++k)
        if (made[k].effect == DiagnosticEffect::Failed) made[k].effect = DiagnosticEffect::Dropped;
      if (DiagnosticEntry* e =
              NewEntry(doc, DiagnosticCause::EntryDropped, DiagnosticEffect::Dropped)) {
        SetPath(*e, prefix, nullptr);
        e->value = i;
      }
    }
  }
  return read.counted;
}

int32_t ReadValueList(ProtocolDocument& doc, const WString& section, const Field& row,
                      WStringArray* values) {
  if (values == nullptr) return PTC_ERR_PARAM;
  values->clear();
  WString path = VARO_W("data\\param\\");
  path += section;
  const uint32_t count = doc.params.CountChildren(path.c_str());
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

namespace {

// Whether the read of `field` takes the text of `record` back whole; notes
// the text when not.
bool MirrorTextFits(ProtocolDocument& doc, const WString& prefix, const void* record,
                    const Field& field) {
  if (field.store != Store::Text || field.literal != nullptr || field.capacity == 0) return true;
  const WChar* text = reinterpret_cast<const WChar*>(At(record, field));
  const size_t units = field.size / sizeof(WChar);
  size_t length = 0;
  while (length < units && text[length] != 0)
    ++length;
  const bool exact = (field.checks & Field::kCheckLength) != 0;
  const bool empty = length == 0 && field.fail.nonEmpty;
  const bool fits = !empty && (exact ? length == field.exactLength : length < field.capacity);
  const size_t changed = fits ? ParamTree::FirstUnitNotCarried(text, length) : 0;
  if (fits && changed == ParamTree::kCarried) return true;
  const DiagnosticCause cause = fits    ? DiagnosticCause::NotCarried
                                : empty ? DiagnosticCause::Empty
                                : exact ? DiagnosticCause::WrongLength
                                        : DiagnosticCause::TooLong;
  if (DiagnosticEntry* e = NewEntry(doc, cause, DiagnosticEffect::Failed)) {
    SetPath(*e, prefix, field.key);
    e->field = field.member;
    e->value = fits ? changed : length;
    e->limit = fits ? 0 : exact ? field.exactLength : field.capacity;
  }
  return false;
}

// One value of a value list as the lister's record, or false (noted) when
// it is longer than the record holds.
bool TakeValue(ProtocolDocument& doc, const WString& prefix, const Field& row, const WString& value,
               ItemValue& item) {
  std::fill(std::begin(item.value), std::end(item.value), WChar{0});
  const size_t nul = value.find(WChar{0});  // the record would end the value there
  if (value.size() >= sizeof item.value / sizeof(WChar) || nul != WString::npos) {
    const bool tooLong = nul == WString::npos;
    if (DiagnosticEntry* e =
            NewEntry(doc, tooLong ? DiagnosticCause::TooLong : DiagnosticCause::NotCarried,
                     DiagnosticEffect::Failed)) {
      SetPath(*e, prefix, row.key);
      e->field = row.member;
      e->value = tooLong ? value.size() : nul;
      e->limit = tooLong ? row.capacity : 0;
    }
    return false;
  }
  std::copy(value.begin(), value.end(), item.value);
  return true;
}

WString ValuePrefix(const WString& section, size_t i) {
  return section + VARO_W("\\") + ItemPrefix(nullptr, static_cast<uint32_t>(i + 1));
}

}  // namespace

bool MirrorFits(ProtocolDocument& doc, const WString& prefix, const void* record,
                FieldTable table) {
  for (const Field& field : table)
    if (!MirrorTextFits(doc, prefix, record, field)) return false;
  return true;
}

bool RecordListFits(ProtocolDocument& doc, const RecordList& list, const void* records,
                    uint32_t count) {
  const unsigned char* first = static_cast<const unsigned char*>(records);
  for (uint32_t i = 0; i < count; ++i)
    if (!MirrorFits(doc, ItemPrefix(list.section, i), first + i * list.recordSize, list.table))
      return false;
  return true;
}

bool ValueListFits(ProtocolDocument& doc, const WString& section, const Field& row,
                   const WStringArray& values) {
  ItemValue item;
  for (size_t i = 0; i < values.size(); ++i) {
    const WString prefix = ValuePrefix(section, i);
    if (!TakeValue(doc, prefix, row, values[i], item) || !MirrorTextFits(doc, prefix, &item, row))
      return false;
  }
  return true;
}

int32_t WriteMirror(ProtocolDocument& doc, const WString& prefix, const void* record,
                    FieldTable table) {
  const ElementPos branch = doc.params.MakeParamBranch(prefix.c_str());
  for (const Field& field : table) {
    const int32_t status = WriteAt(doc, prefix, branch, record, field);
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
}

int32_t WriteRecordList(ProtocolDocument& doc, const RecordList& list, const void* records,
                        uint32_t count) {
  if (list.section[0] != 0) {
    const int32_t status = doc.params.SetParamBranch(list.section);
    if (status != PTC_OK) return status;
  }
  const unsigned char* first = static_cast<const unsigned char*>(records);
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t status =
        WriteMirror(doc, ItemPrefix(list.section, i), first + i * list.recordSize, list.table);
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
}

int32_t WriteValueList(ProtocolDocument& doc, const WString& section, const Field& row,
                       const WStringArray& values) {
  const int32_t branch = doc.params.SetParamBranch(section.c_str());
  if (branch != PTC_OK) return branch;
  ItemValue item;
  for (size_t i = 0; i < values.size(); ++i) {
    const WString prefix = ValuePrefix(section, i);
    TakeValue(doc, prefix, row, values[i], item);
    const int32_t status = WriteMirror(doc, prefix, &item, FieldTable(&row, 1));
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
}

}  // namespace detail
}  // namespace varo
