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

WView TypeAttribute(const XmlDocument& doc, ElementPos pos, WString& room, bool& found) {
  XmlDocument::AttributeSpot spot;
  found = doc.FindAttribute(pos, VARO_W("type"), 4, spot);
  if (!found) return WView();
  const WChar* begin = doc.GetDocText().c_str() + spot.valueStart;
  const WChar* end = doc.GetDocText().c_str() + spot.valueEnd;
  if (FindEither(begin, end, '&', '&') == end)
    return WView(begin, static_cast<size_t>(end - begin));
  room = XmlDocument::DecodeText(begin, static_cast<size_t>(end - begin));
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
