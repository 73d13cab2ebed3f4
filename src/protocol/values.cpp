// A message's elements read in place (see values.h).
#include "protocol/values.h"

#include "xml/chars.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {
namespace {

// The name token of the element's start tag.
WView NameOf(const XmlDocument& doc, const ElementRecord& r) {
  size_t length = 0;
  const WChar* name = NameTokenAt(doc.GetDocText().c_str() + r.offset + 1, length);
  return WView(name, length);
}

// The value range of `type` when it is the start tag's first attribute,
// written <name type="..." with its closing quote: what FindAttribute finds
// then, without its walk over the tag. False for every other shape.
bool FirstTypeAttribute(const XmlDocument& doc, const ElementRecord& r, WView name, uint32_t& start,
                        uint32_t& end) {
  const WChar* text = doc.GetDocText().c_str();
  // A name right after '<'.
  if (name.empty() || name.data() != text + r.offset + 1 || EndsNameToken(name[0])) return false;
  const uint32_t bound = doc.AttributeWalkBound(r);
  const uint32_t at =
      r.offset + 1 + static_cast<uint32_t>(name.size());  // the space after the name
  static const WChar kType[] = {' ', 't', 'y', 'p', 'e', '=', '"'};
  if (at + 6 >= bound) return false;
  for (uint32_t k = 0; k < 7; ++k)
    if (text[at + k] != kType[k]) return false;
  start = at + 7;
  const WChar* close = scan::FindEither(text + start, text + bound, '"', 0);
  if (close == text + bound || *close != '"') return false;
  end = static_cast<uint32_t>(close - text);
  return true;
}

WView TypeOf(const XmlDocument& doc, ElementPos pos, const ElementRecord& r, WView name,
             WString& room, bool& found) {
  uint32_t start = 0, end = 0;
  found = FirstTypeAttribute(doc, r, name, start, end);
  if (!found) {
    XmlDocument::AttributeSpot spot;
    found = doc.FindAttribute(pos, VARO_W("type"), 4, spot);
    if (!found) return WView();
    start = spot.valueStart;
    end = spot.valueEnd;
  }
  const WChar* begin = doc.GetDocText().c_str() + start;
  const WChar* last = doc.GetDocText().c_str() + end;
  if (scan::FindEither(begin, last, '&', '&') == last) return WView(begin, end - start);
  room = XmlDocument::DecodeText(begin, end - start);
  return room;
}

WView ValueOf(const XmlDocument& doc, ElementPos pos, const ElementRecord& r, bool parameter,
              WString& room) {
  if (r.firstChild != 0 || static_cast<int64_t>(r.startTagLength) == r.length) return WView();
  const uint32_t begin = r.offset + r.startTagLength;
  const uint32_t end = r.offset + static_cast<uint32_t>(r.length) - r.endTagLength;
  if (end <= begin) return WView();
  const WChar* first = doc.GetDocText().c_str() + begin;
  const WChar* last = doc.GetDocText().c_str() + end;
  // Plain character data is its own value, and has nothing to unescape.
  const WChar* stop = scan::FindEither(first, last, '&', '<');
  if (stop == last) return WView(first, end - begin);
  if (parameter && scan::FindEither(stop, last, '<', '<') == last) {  // references, no markup
    room.resize(end - begin);
    return WView(room.data(), DecodeParamValue(first, end - begin, &room[0]));
  }
  doc.ReadElementData(pos, room);
  if (parameter) UnescapeParamValue(room);
  return room;
}

}  // namespace

WView ElementName(const XmlDocument& doc, ElementPos pos) {
  return doc.IsLivePos(pos) ? NameOf(doc, doc.GetRecord(pos)) : WView();
}

WView TypeAttribute(const XmlDocument& doc, ElementPos pos, WString& room, bool& found) {
  found = false;
  if (!doc.IsLivePos(pos)) return WView();
  const ElementRecord& r = doc.GetRecord(pos);
  return TypeOf(doc, pos, r, NameOf(doc, r), room, found);
}

WView ElementValue(const XmlDocument& doc, ElementPos pos, bool parameter, WString& room) {
  return doc.IsLivePos(pos) ? ValueOf(doc, pos, doc.GetRecord(pos), parameter, room) : WView();
}

void ReadElementParts(const XmlDocument& doc, ElementPos pos, bool leaf, bool parameter,
                      WString& typeRoom, WString& valueRoom, ElementParts& parts) {
  parts = ElementParts();
  if (!doc.IsLivePos(pos)) return;
  const ElementRecord& r = doc.GetRecord(pos);
  parts.name = NameOf(doc, r);
  parts.type = TypeOf(doc, pos, r, parts.name, typeRoom, parts.typed);
  if (leaf) parts.value = ValueOf(doc, pos, r, parameter, valueRoom);
}

}  // namespace detail
}  // namespace varo
