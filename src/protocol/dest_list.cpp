// The destination list data\dest and the summary data\summary.
#include "protocol/dest_list.h"

#include <cstring>

#include "protocol/destinations.h"
#include "varo/codes.h"
#include "xml/numbers.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {

int32_t DestinationList::FindDestList() {
  if (params_.FindPath(kDestPath, 0) == PTC_OK) return PTC_OK;
  if (DiagnosticEntry* e = NewEntry(report_, DiagnosticCause::Absent, DiagnosticEffect::Failed)) {
    SetPath(*e, VARO_W("dest"));
    const ElementPos root = xml_.GetRecord(0).firstChild;
    if (root != 0) PlaceAt(*e, xml_.GetRecord(root).offset);
  }
  return PTC_ERR_PATH;
}

int32_t DestinationList::ReadNextDest(WChar* buffer, int32_t capacity) {
  // The next child of any name: one step along the sibling links.
  const ElementPos previous = xml_.GetChildPos();
  const ElementPos child = previous != 0 ? xml_.GetRecord(previous).nextSibling
                                         : xml_.GetRecord(xml_.GetCurrentPos()).firstChild;
  if (child == 0) return PTC_ERR_NODE;
  params_.SelectChildAt(child);
  // A value of plain text that fits, the usual destination, is copied
  // straight from the document's text as it is checked; one with
  // references, markup or children is read as GetElementData reads it (into
  // no more units than the raw text, so it fits too).
  const ElementRecord& r = xml_.GetRecord(child);
  if (r.firstChild == 0 && static_cast<int64_t>(r.startTagLength) != r.length) {
    const uint32_t begin = r.offset + r.startTagLength;
    const uint32_t end = r.offset + static_cast<uint32_t>(r.length) - r.endTagLength;
    const size_t units = end > begin ? end - begin : 0;
    if (capacity > 0 && units < static_cast<size_t>(capacity)) {
      const WChar* text = xml_.GetDocText().c_str() + begin;
      size_t i = 0;
      for (; i < units && text[i] != '<' && text[i] != '&'; ++i)
        buffer[i] = text[i];
      if (i == units) {
        buffer[i] = 0;
        return PTC_OK;
      }
    }
  }
  const WString text = xml_.GetElementData(child);
  const size_t length = text.size();
  if (capacity <= 0 || length >= static_cast<size_t>(capacity)) {
    if (DiagnosticEntry* e =
            NewEntry(report_, DiagnosticCause::TooLong, DiagnosticEffect::Failed)) {
      SetPath(*e, VARO_W("dest\\"), xml_.GetElementName(child).c_str());
      e->value = length;
      e->limit = capacity > 0 ? static_cast<uint64_t>(capacity) : 0;
      PlaceAt(*e, xml_.GetRecord(child).offset);
    }
    return PTC_ERR_BUFFER;
  }
  std::memcpy(buffer, text.data(), length * sizeof(WChar));
  buffer[length] = 0;
  return PTC_OK;
}

namespace {

#if VARO_SCAN_SSE2
// The value of the `count` (1 to 8) units that end at `last` when all are
// decimal digits, read as one block of the eight units before `last` (the
// document's text holds them): the units before the value are masked out, and
// the digits are combined in pairs, then fours, without a chain of steps
// from one digit to the next. False when any of them is no digit.
bool DigitsBlock(const WChar* last, uint32_t count, uint32_t& value) {
  const __m128i digits = _mm_sub_epi16(scan::Load8(last - 8), _mm_set1_epi16('0'));
  const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i inside = _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<short>(7 - count)));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi16(digits, _mm_set1_epi16(-1)),
                                      _mm_cmplt_epi16(digits, _mm_set1_epi16(10)));
  if (_mm_movemask_epi8(_mm_andnot_si128(digit, inside)) != 0) return false;
  const __m128i pairs =
      _mm_madd_epi16(_mm_and_si128(digits, inside), _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1));
  const __m128i fours =
      _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_setr_epi16(100, 1, 100, 1, 0, 0, 0, 0));
  const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(fours));
  const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(fours, 4)));
  value = high * 10000 + low;
  return true;
}
#endif

// The value of a destination that is one to nine decimal digits and nothing
// else, read where it stands (what ReadNextDest copies and the server's
// conversion then reads, which no such value can overflow); false for any
// other value.
bool PlainDigits(const XmlDocument& doc, ElementPos pos, uint32_t& value) {
  const ElementRecord& r = doc.GetRecord(pos);
  if (r.firstChild != 0 || static_cast<int64_t>(r.startTagLength) == r.length) return false;
  const uint32_t begin = r.offset + r.startTagLength;
  const uint32_t end = r.offset + static_cast<uint32_t>(r.length) - r.endTagLength;
  if (end <= begin || end - begin > 9) return false;
  const WChar* text = doc.GetDocText().c_str();
#if VARO_SCAN_SSE2
  if (end - begin <= 8 && end >= 8) return DigitsBlock(text + end, end - begin, value);
#endif
  uint32_t v = 0;
  for (uint32_t i = begin; i < end; ++i) {
    const uint32_t digit = static_cast<uint32_t>(text[i]) - '0';
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

}  // namespace

int32_t DestinationList::ReadDestNumbers(uint32_t count, DWordArray& values) {
  const ElementPos list = xml_.GetCurrentPos();
  ElementPos previous = xml_.GetChildPos();
  for (uint32_t i = 0; i < count; ++i) {
    const ElementPos child =
        previous != 0 ? xml_.NextSibling(previous) : xml_.GetRecord(list).firstChild;
    uint32_t value;
    if (child != 0 && PlainDigits(xml_, child, value)) {
      values.push_back(value);
      previous = child;
      continue;
    }
    // Anything else the general way, from where the walk stands.
    if (previous != 0) params_.SelectChildAt(previous);
    WChar text[kDestCapacity];
    const int32_t status = ReadNextDest(text, kDestCapacity);
    if (status == PTC_ERR_NODE) NoteNoPosition(i);
    if (status != PTC_OK) return status;
    values.push_back(ParseUnsigned(text));
    previous = xml_.GetChildPos();
  }
  if (previous != 0) params_.SelectChildAt(previous);
  return PTC_OK;
}

void DestinationList::RemoveDest() {
  if (params_.FindPath(kDestPath, 0) == PTC_OK) xml_.RemoveElement();
}

int32_t DestinationList::GetDest(int32_t index, WChar* buffer, int32_t capacity) {
  if (buffer == nullptr) return PTC_ERR_PARAM;
  if (FindDestList() != PTC_OK) return PTC_ERR_PATH;
  // A negative index (an unsigned one of 2^31 or more, as the server passes
  // it) names no destination; it must not fall back to the list's own text.
  int32_t status = PTC_ERR_NODE;
  if (index == 0) {
    status = ReadNextDest(buffer, capacity);
  } else if (index > 0) {
    // The destination before it becomes the current child (when the list is
    // shorter, the last one), then the next is read.
    ElementPos last = 0;
    const ElementPos before = params_.Positions().Nth(xml_, xml_.GetCurrentPos(), VARO_W(""), 0,
                                                      static_cast<uint32_t>(index - 1), last);
    if (last != 0) params_.SelectChildAt(last);
    if (before != 0) status = ReadNextDest(buffer, capacity);
  }
  if (status == PTC_ERR_NODE) {
    NoteNoPosition(index);
    return status;
  }
  xml_.IntoElement();  // the destination read becomes current
  return status;
}

int32_t DestinationList::SetSummary(uint32_t total, uint32_t succ) {
  if (params_.FindPath(VARO_W("data"), 0) != PTC_OK) return PTC_ERR_PATH;
  xml_.AddElement(VARO_W("summary"), nullptr, ADD_AS_CHILD);  // the last child of data
  xml_.IntoElement();
  xml_.AddElementInt(VARO_W("total"), static_cast<int32_t>(total), ADD_AS_CHILD);
  xml_.AddElementInt(VARO_W("succ"), static_cast<int32_t>(succ), ADD_AS_CHILD);
  return PTC_OK;
}

// The type is read as the C library's 32-bit strtoul reads hexadecimal text;
// blank text gives 0, so trimming the attribute first changes nothing.
uint32_t DestinationList::GetDestInfo(uint8_t& destType) {
  if (FindDestList() != PTC_OK) return static_cast<uint32_t>(PTC_ERR_PATH);
  const WString type = xml_.GetElementAttribute(xml_.GetCurrentPos(), VARO_W("type"));
  destType = static_cast<uint8_t>(ParseHex(type.c_str()) & 0xFF);
  return params_.CountChildrenHere();  // the list is current: CountChildren of its path
}

void DestinationList::NoteNoPosition(int64_t index) {
  DiagnosticEntry* e = NewEntry(report_, DiagnosticCause::NoSuchPosition, DiagnosticEffect::Failed);
  if (e == nullptr) return;
  SetPath(*e, VARO_W("dest"));
  e->value = static_cast<uint64_t>(index < 0 ? index + 0x100000000LL : index);
  if (params_.FindPath(kDestPath, 0) != PTC_OK) return;
  e->limit = params_.CountChildren(kDestPath);
  PlaceAt(*e, xml_.GetRecord(xml_.GetCurrentPos()).offset);
}

}  // namespace detail
}  // namespace varo
