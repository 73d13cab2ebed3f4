// The in-place reads of a message's elements (protocol/values.h) against the
// engine's reads that copy: the same name, type letter and value for every
// element of texts of every shape, in the text itself where it holds them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "protocol/values.h"
#include "support/wide.h"
#include "xml/document.h"

using testwide::U8;
using testwide::W;
using varo::detail::WView;

namespace {

std::string Str(WView view) {
  return U8(varo::WString(view));
}

// Whether `view` lies in `text`.
bool Inside(WView view, const varo::WString& text) {
  const std::less_equal<const varo::WChar*> notAfter;
  return notAfter(text.data(), view.data()) &&
         notAfter(view.data() + view.size(), text.data() + text.size());
}

TEST(ElementViews, ReadAsTheEngineReads) {
  const char* texts[] = {
      "<a><b type=\"s\">plain</b><c type=\"i\">7</c></a>",
      "<a><b type=\"s\">x &amp;lt; y &#x4E2D; &amp;amp;</b><c>&lt;&gt;</c></a>",
      "<a><b type=\"&#x73;\">v</b><c type=''>v</c><d type>v</d><e x=\"1\" type=\"r\"/></a>",
      "<a><b type=\"s\">one<![CDATA[ <two> ]]><!-- three -->four</b><c type=\"s\"><!--x--></c></a>",
      "<a><b\ttype=\"s\">tab</b><c x=\" type=\">quoted</c><d type=\"s\"/><e type=\"r\"></e></a>",
      "<a><b type=\"s\">&amp;quot;&amp;apos;&amp;</b><c type=\"s\">&bogus; &amp</c></a>",
      "<boot><data><param><prm_ie type=\"r\"><item1\r\n type=\"r\"><home_page type=\"s\">x"
      "</home_page></item1></prm_ie></param></data></boot>",
      "<a><b type=\"s><c  type=\"s\">2</c><d type =\"s\">3</d><e type='s' x=\"y\">4</e><f "
      "typo=\"s\">5</f>"
      "<g type=\"s\"/><h/type=\"s\"><i?x type=\"s\">7</i?x><j type=\"\" type=\"s\">8</j></b></a>",
      "<a><b type=\"s\">torn value",
      "<a><b type=\"s\"><c type=\"s\">deep</c>tail</b>",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    varo::detail::XmlDocument doc;
    doc.SetDocText(W(text).c_str());
    doc.ResetPos();
    doc.FindElement();  // the copying reads need a current element
    const varo::WString& own = doc.GetDocText();
    for (varo::ElementPos pos = 1; pos < doc.GetUsedRecords(); ++pos) {
      if (!doc.IsLivePos(pos)) continue;
      SCOPED_TRACE(pos);
      const WView name = varo::detail::ElementName(doc, pos);
      EXPECT_EQ(Str(name), U8(doc.GetElementName(pos)));
      EXPECT_TRUE(Inside(name, own));

      varo::WString room, copied;
      bool found = false;
      const WView type = varo::detail::TypeAttribute(doc, pos, room, found);
      EXPECT_EQ(found, doc.ReadElementAttribute(pos, W("type").c_str(), 4, copied));
      EXPECT_EQ(Str(type), U8(copied));

      for (const bool parameter : {false, true}) {
        SCOPED_TRACE(parameter ? "as a parameter" : "as data");
        varo::WString value = doc.GetElementData(pos);
        if (parameter) varo::detail::UnescapeParamValue(value);
        EXPECT_EQ(Str(varo::detail::ElementValue(doc, pos, parameter, room)), U8(value));
        // All three at once.
        varo::WString typeRoom, valueRoom;
        varo::detail::ElementParts parts;
        varo::detail::ReadElementParts(doc, pos, true, parameter, typeRoom, valueRoom, parts);
        EXPECT_EQ(Str(parts.name), U8(doc.GetElementName(pos)));
        EXPECT_EQ(parts.typed, found);
        EXPECT_EQ(Str(parts.type), U8(copied));
        EXPECT_EQ(Str(parts.value), U8(value));
      }
    }
  }
}

TEST(ElementViews, PlainTextIsNotCopied) {
  varo::detail::XmlDocument doc;
  doc.SetDocText(W("<a><b type=\"s\">plain</b></a>").c_str());
  const varo::ElementPos b = doc.GetRecord(doc.GetRecord(0).firstChild).firstChild;
  varo::WString room;
  bool found = false;
  EXPECT_TRUE(Inside(varo::detail::TypeAttribute(doc, b, room, found), doc.GetDocText()));
  EXPECT_TRUE(Inside(varo::detail::ElementValue(doc, b, true, room), doc.GetDocText()));
  EXPECT_TRUE(room.empty());
}

}  // namespace
