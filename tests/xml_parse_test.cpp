// Parser: problems reported, the index built for odd shapes, and the limits
// that a packed record could not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/wide.h"
#include "varo/ptc_xml.h"
#include "xml/document.h"

using testwide::U8;
using testwide::W;

// The engine's document: these tests look at its records and building blocks.
using Doc = varo::detail::XmlDocument;

namespace {

// The element tree as text: children in parentheses, '~' after an unended
// element. Iterative, so that deep documents do not exhaust the stack.
std::string Shape(const Doc& doc) {
  std::string out;
  // Holds, for each open level, the sibling at which to go on once its children are done.
  std::vector<varo::ElementPos> pending;  // 0 marks a closing parenthesis
  // Record 0 stands for the document, and its children are the top-level elements. There can be
  // several when the text is malformed.
  for (varo::ElementPos e = doc.GetRecord(0).firstChild; e != 0;) {
    const auto& r = doc.GetRecord(e);
    out += U8(doc.GetElementName(e));
    if (r.flags & REC_UNENDED) out += '~';
    if (r.firstChild != 0) {
      out += '(';
      // Pushed even when there is no next sibling: the 0 still has to produce the closing
      // parenthesis.
      pending.push_back(r.nextSibling);
      e = r.firstChild;
      continue;
    }
    e = r.nextSibling;
    // Several levels can end at the same element, so this repeats until a sibling turns up. For
    // a(b(c)) both parentheses are written here after c, and e stays 0, which ends the outer loop.
    while (e == 0 && !pending.empty()) {
      out += ')';
      e = pending.back();
      pending.pop_back();
    }
    if (e != 0) out += ' ';
  }
  return out;
}

// The error is compared to the character, offsets included, and is empty for well-formed text. The
// shape is checked for failed texts too, since the parser leaves a usable index after an error.
struct ParseCase {
  const char* text;
  bool wellFormed;
  const char* error;
  const char* shape;
};

class ParseCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, ReportsAndIndexes) {
  const ParseCase& c = GetParam();
  Doc doc;
  EXPECT_EQ(doc.SetDocText(W(c.text).c_str()), c.wellFormed);
  EXPECT_EQ(U8(doc.GetParseError()), c.error);
  EXPECT_EQ(Shape(doc), c.shape);
}

// In a mismatch message the end tag's offset points at its slash: in <b><c></b> the end tag begins
// at 6 and is reported at 7. Start tags, and end tags with no start tag, are reported at their
// '<'. A missing root outranks a detail: an unterminated DOCTYPE alone gives "No root element",
// while inside r it is named itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCases,
    testing::Values(
        ParseCase{"", false, "Empty document", ""},
        ParseCase{"<?xml version=\"1.0\" encoding=\"gb2312\"?>", false, "No root element", ""},
        ParseCase{"<a/><b/>", false, "Root element has sibling", "a b"},
        ParseCase{"<a><b><c/></a>", false,
                  "End tag 'a' at offset 11 does not match start tag 'b' at offset 3", "a(b~ c)"},
        ParseCase{"<a></b></a>", false, "No start tag for end tag 'b' at offset 3", "a"},
        ParseCase{"<a><1/></a>", false, "Incorrect tag name character at offset 3", "a"},
        ParseCase{"<b><c></b>", false,
                  "End tag 'b' at offset 7 does not match start tag 'c' at offset 3", "b(c~)"},
        ParseCase{"<a>", false, "Element 'a' at offset 0 not ended", "a~"},
        ParseCase{"<a><!-- x", false, "Comment at offset 3 unterminated", "a~"},
        ParseCase{"<a>< b</a>", false, "Incorrect tag name character at offset 3", "a"},
        ParseCase{"<a><!x></a>", false, "Incorrect ! tag at offset 3", "a"},
        ParseCase{"<a><!-x></a>", false, "Incorrect comment tag at offset 3", "a"},
        ParseCase{"<a><![x></a>", false, "Incorrect tag at offset 3", "a"},
        ParseCase{"<a><b x='1", false, "Element tag at offset 3 unterminated", "a~"},
        ParseCase{"<a></a", false, "Element end tag at offset 3 unterminated", "a~"},
        ParseCase{"<a><![CDATA[x", false, "CDATA Section at offset 3 unterminated", "a~"},
        ParseCase{"<a><?pi x", false, "Processing instruction at offset 3 unterminated", "a~"},
        ParseCase{"<!DOCTYPE r [ <!ENTITY e 'v'>", false, "No root element", ""},
        ParseCase{"<r><!DOCTYPE r [ <!ENTITY e 'v'>", false, "Doctype at offset 3 unterminated",
                  "r~"},
        ParseCase{"<a><", false, "tag at offset 3 unterminated", "a~"},
        // The offset in "Incorrect" messages follows each '>' of a declaration.
        ParseCase{"<!DOCTYPE r [ <!ENTITY e 'v'> <!x> ]><r/>", true, "", "r"},
        ParseCase{"<r><!DOCTYPE r [ <!ENTITY e 'v'> <!x </r>", false,
                  "Incorrect ! tag at offset 31", "r"},
        ParseCase{"<a x=\"1>2\">t</a>", true, "", "a"},
        ParseCase{"<!DOCTYPE r [ <!ENTITY e \"v\"> ]><r/>", true, "", "r"},
        ParseCase{"<a=b></a>", true, "", "a"},
        ParseCase{"<a><![CDATA[ x > y ]]><!-- a -- b --></a>", true, "", "a"},
        ParseCase{"<a><b><c><d></b></a>", false,
                  "End tag 'b' at offset 13 does not match start tag 'd' at offset 9",
                  "a(b(c~ d~))"},
        ParseCase{"<a><b></c></b><c/></a>", false, "No start tag for end tag 'c' at offset 6",
                  "a(b c)"},
        ParseCase{"<item[1]><item=x>t</item></item[1]>", true, "", "item[1](item)"}));

// A slash closes the tag only after the name, white space or a closing quote. In <a x=1/> it
// belongs to the bare value, and in <a x/> it follows a bare attribute name, so neither counts as
// empty. A "/>" inside quotes does not end the tag.
TEST(Parse, EmptyElementTags) {
  struct Case {
    const char* text;
    bool empty;
  } cases[] = {{"<a/>", true},      {"<a />", true},   {"<a x='1'/>", true}, {"<a x=\"1\"/>", true},
               {"<a x=1/>", false}, {"<a x/>", false}, {"<a\t/>", true},     {"<a x='/>'/>", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    varo::detail::ScanCursor cursor;
    // The cursor keeps only a pointer, so the text needs a variable that lives as long as the
    // scan.
    const varo::WString text = W(c.text);
    cursor.text = text.c_str();
    varo::detail::ScanToken token;
    EXPECT_EQ(varo::detail::ScanNode(cursor, token), NODE_ELEMENT);
    EXPECT_EQ(token.empty, c.empty);
    EXPECT_EQ(U8(text.substr(token.nameStart, token.nameLength)), "a");
  }
}

// A '>' inside text splits it, which is why t>u gives two text tokens. Errors are tokens with a
// length as well: "< <<" is two of them over four characters, and scanning goes on after the
// first.
TEST(Parse, TokenKinds) {
  struct Case {
    const char* text;
    std::vector<int32_t> kinds;
  } cases[] = {
      {"<?xml version=\"1.0\"?><a>x</a>",
       {NODE_PROCESSING_INSTRUCTION, NODE_ELEMENT, NODE_TEXT, NODE_END_TAG}},
      {" \r\n<a/>t>u<", {NODE_WHITESPACE, NODE_ELEMENT, NODE_TEXT, NODE_TEXT, NODE_ERROR}},
      {"<![CDATA[<x>]]><!---->", {NODE_CDATA_SECTION, NODE_COMMENT}},
      {"<!ELEMENT a ANY><!ATTLIST a><!NOTATION n>",
       {NODE_DOCUMENT_TYPE, NODE_DOCUMENT_TYPE, NODE_DOCUMENT_TYPE}},
      {"< <<", {NODE_ERROR, NODE_ERROR}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const varo::WString text = W(c.text);
    varo::detail::ScanCursor cursor;
    cursor.text = text.c_str();
    varo::detail::ScanToken token;
    std::vector<int32_t> kinds;
    int32_t covered = 0;
    for (int32_t k; (k = varo::detail::ScanNode(cursor, token)) != NODE_END_OF_TEXT;) {
      kinds.push_back(k);
      // Each token must begin where the one before ended. With the total checked after the loop,
      // this proves that no character is skipped or read twice.
      EXPECT_EQ(token.offset, covered);  // tokens tile the text
      covered += token.length;
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(covered, static_cast<int32_t>(text.size()));
  }
}

// Units of 0x80 and above are ordinary name and text characters, also those
// whose low byte is a markup character (U+013C, U+013E, U+0120, U+0100).
TEST(Parse, WideUnitsAreNeverMarkup) {
  // Cut to a byte, U+013C would read as '<', U+013E as '>', U+0120 as a space and U+0100 as the
  // terminating NUL. Comparing whole units keeps them as name and text.
  Doc doc;
  ASSERT_TRUE(
      doc.SetDocText(W("<a\u013Cb\u0120\u013E>\u0100\u013C</a\u013Cb\u0120\u013E>").c_str()))
      << U8(doc.GetParseError());
  EXPECT_EQ(U8(doc.GetElementName(1)), "a\u013Cb\u0120\u013E");
  EXPECT_EQ(U8(doc.GetElementData(1)), "\u0100\u013C");
  ASSERT_TRUE(doc.SetDocText(W("<中文>值</中文>").c_str()));
  EXPECT_EQ(U8(doc.GetElementData(1)), "值");
}

// Tag lengths are exact beyond 22 and 10 bits.
TEST(Parse, TagsOfAnyLength) {
  // The start tag is 8 characters longer than this value, 4194322 in all; a 22-bit field would
  // keep only 18. The end tag of the long name is 1105 characters, of which 10 bits would keep 81.
  const size_t longValue = (size_t{1} << 22) + 10;
  const varo::WString start = W("<a v=\"") + varo::WString(longValue, 'y') + W("\">");
  const varo::WString endName(1100, 'n');
  const varo::WString text =
      W("<r>") + start + W("t</a><") + endName + W(">u</") + endName + W("  ></r>");
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(text.c_str())) << U8(doc.GetParseError());
  // Records are numbered in document order from 1: r, then a, then the long name.
  const auto& a = doc.GetRecord(2);
  EXPECT_EQ(a.startTagLength, start.size());
  EXPECT_EQ(a.endTagLength, 4u);
  EXPECT_EQ(U8(doc.GetElementData(2)), "t");
  const auto& n = doc.GetRecord(3);
  // The 5 are "</", the two spaces before the bracket, and ">". White space in an end tag counts
  // in its length but not in the name.
  EXPECT_EQ(n.endTagLength, endName.size() + 5);
  EXPECT_EQ(U8(doc.GetElementData(3)), "u");
  EXPECT_EQ(doc.GetRecord(1).length, static_cast<int32_t>(text.size()));
}

// Hostile shapes keep the index the rules describe (small instances; the
// benchmark shows the time for large ones).
TEST(Parse, UnclosedRunsArePromotedOnce) {
  Doc doc;
  EXPECT_FALSE(doc.SetDocText(W("<a><b><c>1<d/>2<e>").c_str()));
  // An unended element keeps no children: they move up and become the siblings after it. Here that
  // reaches the top level, so the error is about several roots and not about a missing end tag.
  EXPECT_EQ(Shape(doc), "a~ b~ c~ d e~");
  EXPECT_EQ(U8(doc.GetParseError()), "Root element has sibling");
  EXPECT_FALSE(doc.SetDocText(W("<r><a><b><c/><d></r>").c_str()));
  // c has its own end and d has not, but both leave b, and b leaves a. The end tag of r stops the
  // move, so they all stay inside r.
  EXPECT_EQ(Shape(doc), "r(a~ b~ c d~)");
  // Unmatched end tags under many open elements are dropped one by one.
  std::string text;
  for (int i = 0; i < 50; ++i)
    text += "<e" + std::to_string(i) + ">";
  for (int i = 0; i < 50; ++i)
    text += "</x>";
  EXPECT_FALSE(doc.SetDocText(W(text).c_str()));
  EXPECT_EQ(U8(doc.GetParseError()), "Root element has sibling");
  // The 50 elements plus record 0; the unmatched end tags add no records.
  EXPECT_EQ(doc.GetUsedRecords(), 51);
  int top = 0;
  for (varo::ElementPos e = doc.GetRecord(0).firstChild; e != 0; e = doc.GetRecord(e).nextSibling)
    ++top;
  EXPECT_EQ(top, 50);
}

TEST(Parse, EndTagsMatchByPrefixRule) {
  Doc doc;
  // "a" closes "a=1" and "a[2]" but not "ab"; the innermost match wins.
  EXPECT_TRUE(doc.SetDocText(W("<a=1><ab><a[2]></a></ab></a>").c_str())) << U8(doc.GetParseError());
  // The first </a> closes a[2], the second the outer element. A name is reported without its "="
  // part but with its "[2]" part, so a=1 shows as a.
  EXPECT_EQ(Shape(doc), "a(ab(a[2]))");
  // After a mismatch the index takes over; names sharing a prefix stay apart.
  EXPECT_FALSE(doc.SetDocText(W("<r><a=x><a=y><b></a=x></r>").c_str()));
  EXPECT_EQ(U8(doc.GetParseError()),
            "End tag 'a=x' at offset 17 does not match start tag 'b' at offset 13");
  // Both elements show as a here. The end tag a=x closes the outer one and passes over the nearer
  // a=y, which is left unended together with b.
  EXPECT_EQ(Shape(doc), "r(a(a~ b~))");
}

TEST(Parse, RecordStoreGrowth) {
  Doc doc;
  EXPECT_EQ(doc.GetRecordCapacity(), 8);
  Doc big;
  big.GrowRecords(300000);
  EXPECT_EQ(big.GetRecordCapacity(), 300000);
  // A position is the record's index: past 65,536 records too, and the
  // records keep their positions while the store grows under the parse.
  std::string text = "<r>";
  for (int i = 0; i < 70000; ++i)
    text += "<a/>";
  text += "</r>";
  ASSERT_TRUE(doc.SetDocText(W(text).c_str()));
  EXPECT_EQ(doc.GetUsedRecords(), 70002);
  varo::ElementPos last = doc.GetRecord(doc.GetRecord(1).firstChild).prevSibling;
  EXPECT_EQ(last, 70001);
  EXPECT_EQ(doc.GetRecord(last).offset, 3u + 4u * 69999u);
  EXPECT_EQ(doc.GetRecord(70000).nextSibling, 70001);
}

TEST(Parse, GrowRecordsDoubles) {
  Doc doc;  // 1 record used, 8 allocated
  ASSERT_TRUE(doc.SetDocText(W("<r><a/><a/><a/><a/><a/><a/></r>").c_str()));
  EXPECT_EQ(doc.GetUsedRecords(), 8);
  EXPECT_EQ(doc.GetRecordCapacity(), 8);
  doc.GrowRecords(9);  // at least twice what it held
  EXPECT_EQ(doc.GetRecordCapacity(), 16);
  doc.GrowRecords(0);  // room for half as many again as are used: there is
  EXPECT_EQ(doc.GetRecordCapacity(), 16);
  doc.GrowRecords(40);  // more than twice: what was asked for
  EXPECT_EQ(doc.GetRecordCapacity(), 40);
  EXPECT_EQ(Shape(doc), "r(a a a a a a)");
}

}  // namespace

namespace {

// Small instances of the shapes that would be slow or deep if handled naively.
TEST(Parse, HostileShapes) {
  Doc doc;
  std::string attributes = "<a";
  for (int i = 0; i < 1000; ++i)
    attributes += " x" + std::to_string(i) + "='" + std::to_string(i) + "'";
  attributes += ">t</a>";
  ASSERT_TRUE(doc.SetDocText(W(attributes).c_str()));
  // The 5 characters not counted are the text t and the end tag </a>.
  EXPECT_EQ(doc.GetRecord(1).startTagLength, attributes.size() - 5);
  doc.FindElement();
  // The last attribute is reached only past all the others, and the names x9 and x99 must not be
  // taken for x999.
  EXPECT_EQ(U8(doc.GetElementAttribute(1, W("x999").c_str())), "999");

  const std::string name(10000, 'n');
  ASSERT_TRUE(doc.SetDocText(W("<" + name + ">v</" + name + ">").c_str()));
  EXPECT_EQ(U8(doc.GetElementName(1)), name);
  EXPECT_EQ(U8(doc.GetElementData(1)), "v");

  // Without a semicolon none of these is a reference, so each one stays as text.
  const std::string amps(1000, '&');
  ASSERT_TRUE(doc.SetDocText(W("<a>" + amps + "</a>").c_str()));
  EXPECT_EQ(U8(doc.GetElementData(1)), amps);

  ASSERT_FALSE(doc.SetDocText(W("<a>" + std::string(1000, '<') + "</a>").c_str()));
  // The first error is kept, and the 999 after it do not replace it. No bad '<' makes an element,
  // so only record 0 and a are in use.
  EXPECT_EQ(U8(doc.GetParseError()), "Incorrect tag name character at offset 3");
  EXPECT_EQ(doc.GetUsedRecords(), 2);

  ASSERT_FALSE(doc.SetDocText(W(std::string(5000, ' ') + "\r\n\t").c_str()));
  // White space alone is not an empty document; that message is for a text of no length.
  EXPECT_EQ(U8(doc.GetParseError()), "No root element");

  ASSERT_FALSE(doc.SetDocText(W(std::string(1000, '&') + "<!--" + "<!--").c_str()));
  // The open comment is not what gets reported, because a text without any element fails for its
  // missing root first.
  EXPECT_EQ(U8(doc.GetParseError()), "No root element");
}

}  // namespace
