// Editing: the wire layout of built text, to the character, and an index that
// stays exact after every edit.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/wide.h"
#include "varo/ptc_xml.h"

using testwide::U8;
using testwide::W;

namespace {

// 39 characters long, so the first element added after it starts at offset 39.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";

// Every record is consistent with the text, and re-parsing gives the same
// offsets (for text that is well formed).
void ExpectIndexMatchesText(const CPtcXml& doc) {
  // The text is parsed into a second object, so the document under test keeps its index and
  // position. A failed ASSERT below leaves only this helper; the calling test goes on.
  CPtcXml reparsed;
  const bool wellFormed = reparsed.SetDocText(doc.GetDocText().c_str());
  for (varo::ElementPos e = 1; e < doc.GetUsedRecords(); ++e) {
    // Removed elements can leave records that are no longer live, and their offsets mean nothing
    // in the present text.
    if (!doc.IsLivePos(e)) continue;
    const auto& r = doc.GetRecord(e);
    // These two checks hold for malformed text as well, where an unended element still spans at
    // least its start tag, so they come before the early return.
    ASSERT_EQ(doc.GetDocText()[r.offset], '<') << e;
    ASSERT_EQ(doc.GetDocText()[r.offset + r.length - 1], '>') << e;
  }
  if (!wellFormed) return;
  std::string built, parsed;
  for (varo::ElementPos e = 1; e < doc.GetUsedRecords(); ++e) {
    if (!doc.IsLivePos(e)) continue;
    const auto& r = doc.GetRecord(e);
    // One span reads offset:length:start tag:end tag and ends with a space, as in "47:14:5:6 ".
    // The splitter below drops whatever follows the last space, so the final span needs its space
    // too.
    built += std::to_string(r.offset) + ":" + std::to_string(r.length) + ":" +
             std::to_string(r.startTagLength) + ":" + std::to_string(r.endTagLength) + " ";
  }
  // No test for live records is needed here, since nothing has been removed from a fresh parse.
  for (varo::ElementPos e = 1; e < reparsed.GetUsedRecords(); ++e) {
    const auto& r = reparsed.GetRecord(e);
    parsed += std::to_string(r.offset) + ":" + std::to_string(r.length) + ":" +
              std::to_string(r.startTagLength) + ":" + std::to_string(r.endTagLength) + " ";
  }
  // Records are taken in creation order, the parser's in document order;
  // compare as sets of spans.
  auto sorted = [](const std::string& s) {
    // A multiset keeps duplicates, so an element recorded twice in one index makes the comparison
    // fail.
    std::multiset<std::string> spans;
    size_t at = 0;
    for (size_t sp; (sp = s.find(' ', at)) != std::string::npos; at = sp + 1)
      spans.insert(s.substr(at, sp - at));
    return spans;
  };
  EXPECT_EQ(sorted(built), sorted(parsed));
}

// The sequence that starts a message with command code 7.
void StartEnvelope(CPtcXml& doc) {
  doc.SetDocText(nullptr);
  // The result is not checked, because a declaration without a root element is reported as an
  // error although the text is kept.
  doc.SetDocText(W(kDeclaration).c_str());
  ASSERT_TRUE(doc.AddElement(W("boot").c_str(), nullptr, 0));
  // From here boot is the parent, so the adds with flag 0 become its children one after another.
  // Without this step they would not land inside boot.
  ASSERT_TRUE(doc.IntoElement());
  ASSERT_TRUE(doc.AddElement(W("ver").c_str(), W("1.0").c_str(), 0));
  ASSERT_TRUE(doc.AddElementInt(W("cmd").c_str(), 7, 0));
  ASSERT_TRUE(doc.AddElement(W("data").c_str(), nullptr, 0));
}

TEST(Edit, EnvelopeLayout) {
  CPtcXml doc;
  StartEnvelope(doc);
  const std::string expected = std::string(kDeclaration) +
                               "<boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n<data/>\r\n</boot>\r\n";
  EXPECT_EQ(U8(doc.GetDocText()), expected);
  EXPECT_EQ(doc.GetDocText().size(), 95u);
  struct Span {
    uint32_t offset;
    // boot starts at 39 and is 54 long, so it ends at 93; the line end after it belongs to no
    // element and makes the text 95. ver starts at 47, after the 6 characters of the boot tag and
    // a line end. data is an empty element: its start tag is the whole 7 characters and its end
    // tag has length 0.
    int32_t length;
    uint32_t startTag, endTag;
  } spans[] = {{39, 54, 6, 7}, {47, 14, 5, 6}, {63, 12, 5, 6}, {77, 7, 7, 0}};
  for (varo::ElementPos e = 1; e <= 4; ++e) {
    const auto& r = doc.GetRecord(e);
    EXPECT_EQ(r.offset, spans[e - 1].offset) << e;
    EXPECT_EQ(r.length, spans[e - 1].length) << e;
    EXPECT_EQ(r.startTagLength, spans[e - 1].startTag) << e;
    EXPECT_EQ(r.endTagLength, spans[e - 1].endTag) << e;
  }
  EXPECT_EQ(doc.GetParentPos(), 1);
  // data, the last element added, stays current, so a following add with ADD_AS_CHILD goes into
  // it.
  EXPECT_EQ(doc.GetCurrentPos(), 4);
  ExpectIndexMatchesText(doc);
}

TEST(Edit, NestedLayout) {
  CPtcXml doc;
  StartEnvelope(doc);
  // The parent is written as an empty tag, so adding a child must first open it: <data/> becomes a
  // start tag, a line end, the child and an end tag.
  ASSERT_TRUE(doc.AddElement(W("list").c_str(), nullptr, ADD_AS_CHILD));
  ASSERT_TRUE(doc.IntoElement());
  ASSERT_TRUE(doc.AddElement(W("item1").c_str(), nullptr, ADD_AS_CHILD));
  ASSERT_TRUE(doc.IntoElement());
  // Content is markup and is stored as given, so the caller escapes it. SetElementData takes plain
  // text and escapes it itself.
  EXPECT_TRUE(doc.SetElementContent(W("x&lt;y").c_str()));
  ASSERT_TRUE(doc.SetElementAttribute(doc.GetCurrentPos(), W("type").c_str(), W("s").c_str()));
  // list is current again with item1 as its child, so item2 is appended after item1 and not inside
  // it.
  ASSERT_TRUE(doc.OutOfElement());
  ASSERT_TRUE(doc.AddElement(W("item2").c_str(), nullptr, ADD_AS_CHILD));
  EXPECT_EQ(
      U8(doc.GetDocText()),
      std::string(kDeclaration) +
          "<boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n<data>\r\n<list>\r\n"
          "<item1 type=\"s\">x&lt;y</item1>\r\n<item2/>\r\n</list>\r\n</data>\r\n</boot>\r\n");
  ExpectIndexMatchesText(doc);
}

TEST(Edit, ContentAndData) {
  CPtcXml doc;
  ASSERT_TRUE(doc.SetDocText(W("<r><a/><b>old</b></r>").c_str()));
  doc.FindElement();
  doc.FindChildElement(W("a").c_str());
  doc.IntoElement();
  // Even empty content splits the empty tag into a pair. The element grows from 4 to 7 characters,
  // and the offset of b moves by 3.
  EXPECT_TRUE(doc.SetElementContent(W("").c_str()));
  EXPECT_EQ(U8(doc.GetDocText()), "<r><a></a><b>old</b></r>");
  doc.OutOfElement();
  doc.FindChildElement(W("b").c_str());
  EXPECT_TRUE(doc.SetElementData(doc.GetChildPos(), W("a<b").c_str()));
  EXPECT_EQ(U8(doc.GetDocText()), "<r><a></a><b>a&lt;b</b></r>");
  EXPECT_EQ(U8(doc.GetElementData(doc.GetChildPos())), "a<b");
  // Element data goes with no element child only; content replaces children.
  doc.ResetPos();
  doc.FindElement();
  // r still has the children a and b, so the call is refused and the text stays as it was.
  EXPECT_FALSE(doc.SetElementData(doc.GetCurrentPos(), W("x").c_str()));
  EXPECT_FALSE(doc.SetElementContent(W("<c><d></c>").c_str()));  // applied anyway
  EXPECT_EQ(U8(doc.GetDocText()), "<r><c><d></c></r>");
  EXPECT_FALSE(doc.GetParseError().empty());
  ExpectIndexMatchesText(doc);
  doc.FindChildElement(W("c").c_str());
  doc.IntoElement();
  // d has no end tag but is still indexed as a child of c, so navigation reaches it in spite of
  // the parse error.
  EXPECT_TRUE(doc.FindChildElement(W("d").c_str()));
}

// A new attribute goes after the last one and before any space that precedes the end of the tag.
// An existing one is replaced in place and comes out in double quotes, whether it was in single
// quotes, bare or without a value.
TEST(Edit, Attributes) {
  struct Case {
    const char* text;
    const char* value;
    const char* expected;
  } cases[] = {{"<a/>", "r", "<a type=\"r\"/>"},
               {"<a>t</a>", "r", "<a type=\"r\">t</a>"},
               {"<a x=\"1\" >t</a>", "r", "<a x=\"1\" type=\"r\" >t</a>"},
               {"<a type='x'/>", "r", "<a type=\"r\"/>"},
               {"<a type=x>t</a>", "r", "<a type=\"r\">t</a>"},
               {"<a type>t</a>", "r", "<a type=\"r\">t</a>"},
               {"<a x==\"\"/>", "r", "<a x==\"\" type=\"r\"/>"},
               {"<a/>", "<'\"&>", "<a type=\"&lt;&apos;&quot;&amp;&gt;\"/>"},
               {"<?x?><a><b/></a>", "r", "<?x?><a type=\"r\"><b/></a>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CPtcXml doc;
    doc.SetDocText(W(c.text).c_str());
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(
        doc.SetElementAttribute(doc.GetCurrentPos(), W("type").c_str(), W(c.value).c_str()));
    EXPECT_EQ(U8(doc.GetDocText()), c.expected);
    // Reading decodes what writing escaped, so the caller gets the plain value back. The case with
    // five special characters depends on both sides agreeing.
    EXPECT_EQ(U8(doc.GetElementAttribute(doc.GetCurrentPos(), W("type").c_str())), c.value);
    ExpectIndexMatchesText(doc);
  }
}

TEST(Edit, RemoveElement) {
  CPtcXml doc;
  ASSERT_TRUE(doc.SetDocText(W("<list>\r\n<item1/>\r\n<item2/>\r\n</list>").c_str()));
  doc.FindElement();
  doc.IntoElement();
  ASSERT_TRUE(doc.FindElement(W("item1").c_str()));
  ASSERT_TRUE(doc.RemoveElement());
  // One line end goes with the element, so no blank line stays behind.
  EXPECT_EQ(U8(doc.GetDocText()), "<list>\r\n<item2/>\r\n</list>");
  // Nothing is current after a removal. The next RemoveElement needs a FindElement first, and
  // without one it fails, as the third call below does.
  EXPECT_EQ(doc.GetCurrentPos(), 0);
  ASSERT_TRUE(doc.FindElement());
  EXPECT_EQ(U8(doc.GetNodeName()), "item2");
  ASSERT_TRUE(doc.RemoveElement());
  EXPECT_EQ(U8(doc.GetDocText()), "<list>\r\n</list>");
  EXPECT_FALSE(doc.RemoveElement());
  doc.OutOfElement();
  ASSERT_TRUE(doc.AddElement(W("x").c_str(), nullptr, ADD_AS_CHILD));
  // The line end left in the emptied list is used again: the new child does not get a second one
  // before it.
  EXPECT_EQ(U8(doc.GetDocText()), "<list>\r\n<x/>\r\n</list>");
  ExpectIndexMatchesText(doc);
}

TEST(Edit, ChildOfUnendedElement) {
  CPtcXml doc;
  // b has no end tag, so the parser makes c a sibling of b under a, although the text nests it.
  ASSERT_FALSE(doc.SetDocText(W("<a><b><c/></a>").c_str()));
  doc.FindElement();
  doc.FindChildElement(W("b").c_str());
  doc.IntoElement();  // b is current
  ASSERT_TRUE(doc.AddElement(W("x").c_str(), nullptr, ADD_AS_CHILD));
  // b gets its missing end tag right after the new child and before c, which matches the tree the
  // parser had built. That also clears the unended flag checked below.
  EXPECT_EQ(U8(doc.GetDocText()), "<a><b>\r\n<x/>\r\n</b><c/></a>");
  EXPECT_EQ(doc.GetRecord(2).flags & REC_UNENDED, 0u);
  ExpectIndexMatchesText(doc);
  // Adding to a whose last child is c appends after c.
  doc.ResetPos();
  doc.FindElement();
  ASSERT_TRUE(doc.AddElement(W("y").c_str(), nullptr, ADD_AS_CHILD));
  EXPECT_EQ(U8(doc.GetDocText()), "<a><b>\r\n<x/>\r\n</b><c/><y/>\r\n</a>");
  ExpectIndexMatchesText(doc);
}

TEST(Edit, FailuresChangeNothing) {
  CPtcXml doc;
  ASSERT_TRUE(doc.SetDocText(W("<a/>").c_str()));
  const varo::WString before = doc.GetDocText();
  EXPECT_FALSE(doc.AddElement(W("x").c_str(), nullptr, ADD_AS_CHILD));  // no current element
  EXPECT_FALSE(doc.SetElementData(0, W("x").c_str()));
  EXPECT_FALSE(doc.SetElementContent(W("x").c_str()));
  // Position 1 is a live element, but no element is current here and the call is refused.
  EXPECT_FALSE(doc.SetElementAttribute(1, W("x").c_str(), W("1").c_str()));
  EXPECT_FALSE(doc.RemoveElement());
  // A position past the used records is refused, not read.
  EXPECT_FALSE(doc.SetElementData(99, W("x").c_str()));
  EXPECT_EQ(doc.GetDocText(), before);
}

TEST(Edit, EscapingAndNumbers) {
  EXPECT_EQ(U8(CPtcXml::EscapeText(W("a<b & \"c\"").c_str(), 0)), "a&lt;b &amp; \"c\"");
  EXPECT_EQ(U8(CPtcXml::EscapeText(W("a<b & \"c\"").c_str(), ESCAPE_QUOTES)),
            "a&lt;b &amp; &quot;c&quot;");
  // The input is taken as plain text, so a reference already in it is escaped once more. Text that
  // is already escaped must not be passed through again.
  EXPECT_EQ(U8(CPtcXml::EscapeText(W("&amp;'").c_str(), 0)), "&amp;amp;'");
  EXPECT_EQ(U8(CPtcXml::FormatInt(-56)), "-56");
  EXPECT_EQ(U8(CPtcXml::FormatInt(0)), "0");
  EXPECT_EQ(U8(CPtcXml::FormatInt(2147483647)), "2147483647");
  // The smallest value has no positive counterpart in 32 bits, so simply negating it before
  // writing the digits would overflow.
  EXPECT_EQ(U8(CPtcXml::FormatInt(INT32_MIN)), "-2147483648");
}

}  // namespace
