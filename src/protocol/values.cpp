// A message's elements read in place (see values.h).
#include "protocol/values.h"

#include "xml/chars.h"

namespace varo {
namespace detail {

WView ElementName(const XmlDocument& doc, ElementPos pos) {
  if (!doc.IsLivePos(pos)) return WView();
  size_t length = 0;
  const WChar* name = NameTokenAt(doc.GetDocText().c_str() + doc.GetRecord(pos).offset + 1, length);
  return WView(name, length);
}

namespace {

// The value range of `type` when it is the start tag's first attribute,
// written <name type="..." with its closing quote: what FindAttribute finds
// then, without its walk over the tag. False for every other shape.
bool FirstTypeAttribute(const XmlDocument& doc, ElementPos pos, uint32_t& start, uint32_t& end) {
  const ElementRecord& r = doc.GetRecord(pos);
  const WChar* text = doc.GetDocText().c_str();
  const WChar* tag = text + r.offset + 1;
  if (EndsNameToken(*tag)) return false;  // no name right after '<'
  size_t length = 0;
  NameTokenAt(tag, length);
  const uint32_t bound = doc.AttributeWalkBound(r);
  const uint32_t at = r.offset + 1 + static_cast<uint32_t>(length);  // the space after the name
  static const WChar kType[] = {' ', 't', 'y', 'p', 'e', '=', '"'};
  if (at + 6 >= bound) return false;
  for (uint32_t k = 0; k < 7; ++k)
    if (text[at + k] != kType[k]) return false;
  start = at + 7;
  const WChar* close = FindEither(text + start, text + bound, '"', 0);
  if (close == text + bound || *close != '"') return false;
  end = static_cast<uint32_t>(close - text);
  return true;
}

}  // namespace

WView TypeAttribute(const XmlDocument& doc, ElementPos pos, WString& room, bool& found) {
  found = false;
  if (!doc.IsLivePos(pos)) return WView();
  uint32_t start = 0, end = 0;
  found = FirstTypeAttribute(doc, pos, start, end);
  if (!found) {
    XmlDocument::AttributeSpot spot;
    found = doc.FindAttribute(pos, VARO_W("type"), 4, spot);
    if (!found) return WView();
    start = spot.valueStart;
    end = spot.valueEnd;
  }
  const WChar* begin = doc.GetDocText().c_str() + start;
  const WChar* last = doc.GetDocText().c_str() + end;
  if (FindEither(begin, last, '&', '&') == last) return WView(begin, end - start);
  room = XmlDocument::DecodeText(begin, end - start);
  return room;
}

WView ElementValue(const XmlDocument& doc, ElementPos pos, bool parameter, WString& room) {
  if (!doc.IsLivePos(pos)) return WView();
  const ElementRecord& r = doc.GetRecord(pos);
  if (r.firstChild != 0 || static_cast<int64_t>(r.startTagLength) == r.length) return WView();
  const uint32_t begin = r.offset + r.startTagLength;
  const uint32_t end = r.offset + static_cast<uint32_t>(r.length) - r.endTagLength;
  if (end <= begin) return WView();
  const WChar* first = doc.GetDocText().c_str() + begin;
  const WChar* last = doc.GetDocText().c_str() + end;
  // Plain character data is its own value, and has nothing to unescape.
  if (FindEither(first, last, '&', '<') == last) return WView(first, end - begin);
  doc.ReadElementData(pos, room);
  if (parameter) UnescapeParamValue(room);
  return room;
}

}  // namespace detail
}  // namespace varo
