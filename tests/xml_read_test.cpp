// Navigation, element data, attributes, references and document copies.
#include <gtest/gtest.h>

#include <string>

#include "support/wide.h"
#include "varo/ptc_xml.h"
#include "xml/document.h"
#include "xml/entities.h"

using testwide::U8;
using testwide::W;

// The engine's document: these tests look at its records and building blocks.
using Doc = varo::detail::XmlDocument;

namespace {

std::string Decode(const std::string& text) {
  const varo::WString wide = W(text);
  return U8(Doc::DecodeText(wide.c_str(), wide.size()));
}

// Reads the first top-level element through record 0, so no navigation call is needed. With no
// element in the text the position would be 0, which reads as empty.
std::string Data(const char* text) {
  Doc doc;
  doc.SetDocText(W(text).c_str());
  return U8(doc.GetElementData(doc.GetRecord(0).firstChild));
}

// The search for a child goes on after the current child, so the same call finds the first b and
// then the second. When it fails, the child position stays on the last hit.
TEST(Read, FindsChildrenInOrder) {
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(W("<a><b/><c/><b/></a>").c_str()));
  ASSERT_TRUE(doc.FindElement());
  EXPECT_EQ(U8(doc.GetNodeName()), "a");
  ASSERT_TRUE(doc.FindChildElement(W("b").c_str()));
  const varo::ElementPos firstB = doc.GetChildPos();
  ASSERT_TRUE(doc.FindChildElement(W("b").c_str()));
  const varo::ElementPos secondB = doc.GetChildPos();
  EXPECT_NE(firstB, secondB);
  EXPECT_FALSE(doc.FindChildElement(W("b").c_str()));
  EXPECT_EQ(doc.GetChildPos(), secondB);
}

// A requested name ends at '=', '[', '/' or a space, so "item=x" finds item. The part before that
// must match the whole element name, in the same case: "ite" and "Cmd" find nothing.
TEST(Read, NameMatching) {
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(W("<r><item1/><item/><cmd/></r>").c_str()));
  struct Case {
    const char* request;
    bool found;
  } cases[] = {{"item", true},   {"item=x", true}, {"item[2]", true},
               {"item/x", true}, {"ite", false},   {"Cmd", false},
               {"cmd", true},    {"items", false}, {"item1 ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Back to the start for each case, or the search would go on from the child found before and
    // miss earlier ones.
    doc.ResetPos();
    doc.FindElement();
    EXPECT_EQ(doc.FindChildElement(W(c.request).c_str()), c.found);
  }
  doc.ResetPos();
  doc.FindElement();
  doc.FindChildElement(W("item").c_str());
  // item1 comes first in the text and shares the prefix, but is passed over.
  EXPECT_EQ(U8(doc.GetElementName(doc.GetChildPos())), "item");
}

TEST(Read, IntoAndOutOf) {
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(W("<a><b/></a>").c_str()));
  EXPECT_FALSE(doc.IntoElement());   // no current element
  EXPECT_FALSE(doc.OutOfElement());  // at the document level
  ASSERT_TRUE(doc.FindElement());
  ASSERT_TRUE(doc.IntoElement());  // no current child: succeeds, nothing current
  EXPECT_EQ(doc.GetCurrentPos(), 0);
  EXPECT_EQ(doc.GetCurrentKind(), 0);
  ASSERT_TRUE(doc.FindElement());  // searches a's children from the first
  EXPECT_EQ(U8(doc.GetNodeName()), "b");
  ASSERT_TRUE(doc.OutOfElement());
  EXPECT_EQ(U8(doc.GetNodeName()), "a");
  // On the way out the element that was current becomes the child position of its parent, so a
  // search there goes on after it.
  EXPECT_EQ(U8(doc.GetElementName(doc.GetChildPos())), "b");
}

// Text and CDATA are joined, and comments and processing instructions are left out. White space
// next to CDATA is dropped, but it stays when it is part of a text run. References are decoded in
// text, not in CDATA. One element child makes the result empty.
TEST(Read, ElementData) {
  struct Case {
    const char* text;
    const char* data;
  } cases[] = {{"<a>x&lt;y</a>", "x<y"},
               {"<a><![CDATA[<b>]]></a>", "<b>"},
               {"<a>1<!--c-->2</a>", "12"},
               {"<a> <![CDATA[x]]> </a>", "x"},
               {"<a>1<?p?>2<![CDATA[&amp;]]></a>", "12&amp;"},
               {"<a/>", ""},
               {"<a>t<b/>u</a>", ""},
               {"<a></a>", ""},
               {"<a>  x  </a>", "  x  "},
               {"<a>x>y</a>", "x>y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Data(c.text), c.data);
  }
}

// A bare value runs up to the '>', so type=r/ gives "r/". An attribute without a value gives its
// own name, which tells it from a missing one, whose result is empty. Of two with the same name
// the first counts. Neither the tag name nor a quoted value is taken for an attribute name.
TEST(Read, Attributes) {
  struct Case {
    const char* text;
    const char* name;
    const char* value;
  } cases[] = {{"<p type=\"r\"/>", "type", "r"},
               {"<p type = 'r'/>", "type", "r"},
               {"<p type=r/>", "type", "r/"},
               {"<p type=r>t</p>", "type", "r"},
               {"<p hidden type=\"r\"/>", "hidden", "hidden"},
               {"<p a=\"&amp;\"/>", "a", "&"},
               {"<p a=\"1\" a=\"2\"/>", "a", "1"},
               {"<p x=\"type\"/>", "type", ""},
               {"<p typex=\"1\"/>", "type", ""},
               {"<p type/>", "type", "type"},
               {"<p/>", "p", ""},
               {"<p a='x>y'/>", "a", "x>y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Doc doc;
    doc.SetDocText(W(c.text).c_str());
    doc.FindElement();
    EXPECT_EQ(U8(doc.GetElementAttribute(doc.GetCurrentPos(), W(c.name).c_str())), c.value);
  }
}

TEST(Read, AttributeReadStaysInsideItsTag) {
  Doc doc;
  ASSERT_FALSE(doc.SetDocText(W("<r><p 'x><q a=\"1\">'</q></r>").c_str()));
  ASSERT_TRUE(doc.FindElement());
  ASSERT_TRUE(doc.FindChildElement(W("p").c_str()));
  // The stray quote in p has its partner only in the text of q. The attribute a lies between them
  // but belongs to q, so p must report none.
  EXPECT_EQ(U8(doc.GetElementAttribute(doc.GetChildPos(), W("a").c_str())), "");
}

// An exact name is preferred, which keeps eacute and Eacute apart; otherwise case is ignored, so
// EACUTE gives the capital. A number ends at the first character that is not a digit, as in
// &#65abc;. Whatever cannot be decoded stays as it was written.
TEST(Read, References) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#20013;", "中"},
      {"&eacute;&Eacute;&EACUTE;", "\u00e9\u00c9\u00c9"},
      {"&AMP;", "&"},
      {"&nosuch;&;&#0;&#x;&amp", "&nosuch;&;&#0;&#x;&amp"},
      {"&abcdefghij;", "&abcdefghij;"},
      {"&\u00e9;", "&\u00e9;"},
      {"&#65abc;", "A"},
      {"&#123456789;", "&#123456789;"},  // a 10-character one is not
      {"&thetasym;&alefsym;", "\u03d1\u2135"},
      {"&Dagger;&dagger;&Prime;&prime;&hArr;&harr;", "\u2021\u2020\u2033\u2032\u21d4\u2194"},
      {"&& &amp;&", "&& &&"},
      {"&# 65;&#+66;", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decode(c.text), c.decoded);
  }
  // Code points beyond the BMP become surrogate pairs, without a range check.
  const varo::WString pair = W("&#128512;");
  // Compared unit by unit. 128512 is 0x1F600; less 0x10000 its upper ten bits give D83D and its
  // lower ten DE00.
  EXPECT_EQ(Doc::DecodeText(pair.c_str(), pair.size()), (varo::WString{0xD83D, 0xDE00}));
  const varo::WString nine = W("&#12345678;");  // a 9-character name is read
  // The value is 0xBC614E, beyond the last code point. Less 0x10000, the bits above the low twenty
  // are lost, and the rest gives DAD8 and DD4E.
  EXPECT_EQ(Doc::DecodeText(nine.c_str(), nine.size()), (varo::WString{0xDAD8, 0xDD4E}));
  const varo::WString lone = W("&#xD800;");
  EXPECT_EQ(Doc::DecodeText(lone.c_str(), lone.size()), varo::WString(1, 0xD800));
  // A reference cut by the end of the range stays text.
  const varo::WString cut = W("&lt;");
  // The semicolon is there in memory but outside the length passed, so the decoder must not look
  // at it.
  EXPECT_EQ(U8(Doc::DecodeText(cut.c_str(), 3)), "&lt");
}

TEST(Read, EntityTableLayout) {
  int entries = 0;
  for (int b = 0; b < varo::detail::kEntityBuckets; ++b) {
    // An entry is one digit for the length of the name, four more characters and then the name, so
    // the step is 5 plus that digit. A wrong digit would put every later entry of the bucket out
    // of step.
    for (const char* e = varo::detail::EntityBucketBegin(b); e < varo::detail::EntityBucketEnd(b);
         e += 5 + (e[0] - '0')) {
      ++entries;
      const std::string name(e + 5, static_cast<size_t>(e[0] - '0'));
      // The bucket is the sum of the lower-cased letters modulo 130, so all spellings of a name
      // share one: for lt it is 108 + 116 = 224, bucket 94.
      int sum = 0;
      for (char ch : name)
        sum += (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch;
      EXPECT_EQ(sum % 130, b) << name;
    }
  }
  // The total shows entries lost or added, which the check on each bucket cannot.
  EXPECT_EQ(entries, 253);
}

TEST(Read, CopyKeepsPositions) {
  Doc source;
  ASSERT_TRUE(source.SetDocText(W("<a><b>x</b></a>").c_str()));
  source.FindElement();
  source.FindChildElement(W("b").c_str());
  // The current and child positions are copied with the records, so the copy can go on from where
  // the source stood.
  Doc copy(source);
  EXPECT_EQ(copy.GetRecordCapacity(), 8);
  EXPECT_EQ(copy.GetChildPos(), source.GetChildPos());
  EXPECT_EQ(U8(copy.GetElementData(copy.GetChildPos())), "x");
  const Doc& self = copy;
  copy = self;  // self-assignment leaves it unchanged
  EXPECT_EQ(U8(copy.GetElementData(copy.GetChildPos())), "x");
  Doc other;
  other = source;
  EXPECT_EQ(other.GetDocText(), source.GetDocText());
  // This works only because the child position b came along with the assignment.
  EXPECT_TRUE(other.IntoElement());
  EXPECT_EQ(U8(other.GetNodeName()), "b");
}

TEST(Read, InvalidPositionsReadNothing) {
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(W("<a>x</a>").c_str()));
  // Only records 0 and 1 are in use. 2 is allocated but unused, and 0x10000 would be the first
  // record of a second segment that does not exist.
  for (varo::ElementPos pos : {-1, 0, 2, 0x10000, 0x7FFFFFFF}) {
    EXPECT_EQ(doc.GetElementData(pos), varo::WString()) << pos;
    EXPECT_EQ(doc.GetElementName(pos), varo::WString()) << pos;
  }
}

}  // namespace
