// Reading a message's elements as the library's reads give them back, for
// the tools that walk a message's elements themselves (the inspector): each
// name, type letter and value in place in the document's text where the
// text holds it as it is, decoded into the caller's room where it does not.
#ifndef VARO_PROTOCOL_VALUES_H
#define VARO_PROTOCOL_VALUES_H

#include <string_view>

#include "varo/types.h"
#include "xml/document.h"

namespace varo {
namespace detail {

// Units of text that something else holds.
using WView = std::basic_string_view<WChar>;

// Undoes, in place, the second escaping of a parameter's value: `text` is the
// element's data as the engine decodes it (CPtcXml::GetElementData); the
// result is what GetParam and the typed reads give back.
void UnescapeParamValue(WString& text);

// The value of `length` units of character data that hold no markup, as
// GetParam gives a parameter's value back (references resolved, then the
// second escaping undone), written in one pass at `out`, which has room for
// `length` units; returns its length.
size_t DecodeParamValue(const WChar* text, size_t length, WChar* out);

// The name of the live element at pos, as GetElementName gives it; in the
// document's text.
WView ElementName(const XmlDocument& doc, ElementPos pos);

// The value of the live element's `type` attribute, as GetElementAttribute
// gives it (whatever the navigation): in the text, or decoded into `room`.
// `found` tells whether the start tag has the attribute (an empty value
// found or not).
WView TypeAttribute(const XmlDocument& doc, ElementPos pos, WString& room, bool& found);

// The live element's character data as GetElementData gives it, and with
// `parameter` as GetParam gives a parameter's value back (unescaped once
// more): in the text, or decoded into `room`.
WView ElementValue(const XmlDocument& doc, ElementPos pos, bool parameter, WString& room);

// The three at once, for the live element at pos: its name, its type
// attribute (into `typeRoom` when decoded), and for `leaf`, an element
// without children, its value (into `valueRoom`).
struct ElementParts {
  WView name;
  bool typed = false;  // the start tag has a `type` attribute
  WView type;
  WView value;
};
void ReadElementParts(const XmlDocument& doc, ElementPos pos, bool leaf, bool parameter,
                      WString& typeRoom, WString& valueRoom, ElementParts& parts);

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_VALUES_H
