// Property tests of the XML engine's index: thousands of generated documents,
// well formed and damaged, parsed and edited, each followed by a full check of
// the index; plus the structural shapes of the parser's recovery rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/doc_gen.h"
#include "support/index_check.h"
#include "varo/codes.h"
#include "varo/ptc_xml.h"
#include "varo/types.h"
#include "xml/document.h"

// The engine's document: these tests look at its records and building blocks.
using Doc = varo::detail::XmlDocument;

namespace {

using varo::WString;
using varo_test::CheckIndex;
using varo_test::DocGen;
using varo_test::ElementSpan;
using varo_test::GeneratedDoc;
using varo_test::Pos;
using varo_test::SameIndex;
using varo_test::ToUtf8;

constexpr uint32_t kSeed = 0x5EED2024;

std::string Context(int run, const GeneratedDoc& g) {
  return "run " + std::to_string(run) + " (" + g.defect + "): \"" +
         varo_test::Excerpt(g.text, 2000) + "\"";
}

std::vector<WString> IndexedNames(const Doc& doc) {
  std::vector<WString> names;
  varo_test::WalkIndex(doc, [&](Pos pos, size_t) {
    if (pos != 0) names.push_back(doc.GetElementName(pos));
    return true;
  });
  return names;
}

std::string Join(const std::vector<WString>& names) {
  std::string out;
  for (const WString& name : names)
    out += (out.empty() ? "" : " ") + ToUtf8(name);
  return out;
}

// Every element of the index in document order, against the generator's spans.
::testing::AssertionResult MatchesSpans(const Doc& doc, const std::vector<ElementSpan>& spans) {
  std::vector<Pos> order;
  varo_test::WalkIndex(doc, [&](Pos pos, size_t) {
    if (pos != 0) order.push_back(pos);
    return true;
  });
  if (order.size() != spans.size())
    return ::testing::AssertionFailure()
           << order.size() << " elements indexed, " << spans.size() << " written\n"
           << varo_test::Dump(doc);
  for (size_t i = 0; i < spans.size(); ++i) {
    const varo::detail::ElementRecord& r = doc.GetRecord(order[i]);
    const ElementSpan& s = spans[i];
    if (doc.GetElementName(order[i]) != s.name || r.offset != s.offset ||
        r.startTagLength != s.startTagLength || r.length != static_cast<int32_t>(s.length) ||
        r.endTagLength != s.endTagLength)
      return ::testing::AssertionFailure()
             << "element #" << i + 1 << " written as '" << ToUtf8(s.name) << "' " << s.offset << '+'
             << s.length << " s" << s.startTagLength << " e" << s.endTagLength << ", indexed as '"
             << ToUtf8(doc.GetElementName(order[i])) << "' " << r.offset << '+' << r.length << " s"
             << r.startTagLength << " e" << r.endTagLength << '\n'
             << varo_test::Dump(doc);
  }
  return ::testing::AssertionSuccess();
}

TEST(EngineProperty, WellFormedDocumentsAreIndexedAsWritten) {
  DocGen gen(kSeed);
  Doc doc;
  Doc again;
  for (int run = 0; run < 1500; ++run) {
    const GeneratedDoc g = gen.WellFormed();
    SCOPED_TRACE(Context(run, g));
    const bool ok = doc.SetDocText(g.text.c_str());
    ASSERT_TRUE(CheckIndex(doc));
    ASSERT_TRUE(ok) << ToUtf8(doc.GetParseError());
    ASSERT_EQ(ToUtf8(doc.GetParseError()), "");
    ASSERT_EQ(doc.GetUsedRecords(), static_cast<int32_t>(g.spans.size() + 1));
    ASSERT_TRUE(MatchesSpans(doc, g.spans));
    ASSERT_TRUE(again.SetDocText(g.text.c_str()));
    ASSERT_TRUE(SameIndex(doc, again));
  }
}

TEST(EngineProperty, BrokenDocumentsKeepAConsistentIndex) {
  DocGen gen(kSeed + 1);
  Doc doc;
  Doc blanked;
  for (int run = 0; run < 2500; ++run) {
    const GeneratedDoc g = gen.Broken();
    SCOPED_TRACE(Context(run, g));
    const bool ok = doc.SetDocText(g.text.c_str());
    ASSERT_TRUE(CheckIndex(doc));
    ASSERT_FALSE(ok);
    ASSERT_NE(ToUtf8(doc.GetParseError()), "");
    // Damage never hides a complete start tag from the index, nor invents one.
    ASSERT_EQ(Join(IndexedNames(doc)), Join(g.names));
    if (!g.sameIndexAs.empty()) {
      SCOPED_TRACE("blanked: \"" + varo_test::Excerpt(g.sameIndexAs, 2000) + "\"");
      ASSERT_TRUE(blanked.SetDocText(g.sameIndexAs.c_str())) << ToUtf8(blanked.GetParseError());
      ASSERT_TRUE(SameIndex(doc, blanked));
    }
  }
}

// ---- Edits ----

// Makes `target` the current element the way the protocol layer walks a path:
// FindElement at the top, then FindChildElement and IntoElement downwards.
::testing::AssertionResult NavigateTo(Doc& doc, Pos target) {
  std::vector<Pos> chain;
  for (Pos p = target; p != 0; p = doc.GetRecord(p).parent)
    chain.insert(chain.begin(), p);
  doc.ResetPos();
  do {
    if (!doc.FindElement())
      return ::testing::AssertionFailure() << "FindElement missed " << chain[0];
  } while (doc.GetCurrentPos() != chain[0]);
  for (size_t i = 1; i < chain.size(); ++i) {
    do {
      if (!doc.FindChildElement())
        return ::testing::AssertionFailure() << "FindChildElement missed " << chain[i];
    } while (doc.GetChildPos() != chain[i]);
    if (!doc.IntoElement()) return ::testing::AssertionFailure() << "IntoElement failed";
  }
  if (doc.GetCurrentPos() != target || doc.GetParentPos() != doc.GetRecord(target).parent)
    return ::testing::AssertionFailure()
           << "navigation reached " << doc.GetCurrentPos() << " instead of " << target;
  return ::testing::AssertionSuccess();
}

// Applies one random edit to a random element; checks what the edit promises.
// Never removes the root nor adds a sibling to it; clears `wellFormed` when it
// placed a fragment with an element left open.
void RandomEdit(DocGen& gen, Doc& doc, bool& wellFormed) {
  std::vector<Pos> live;
  varo_test::WalkIndex(doc, [&](Pos pos, size_t) {
    if (pos != 0) live.push_back(pos);
    return true;
  });
  if (live.empty()) return;
  const Pos target = live[gen.Below(live.size())];
  const bool topLevel = doc.GetRecord(target).parent == 0;
  ASSERT_TRUE(NavigateTo(doc, target));
  const WString name = gen.Name();
  const WString value = gen.RawValue();
  const WString before = doc.GetDocText();
  int kind = gen.Below(7);
  if (topLevel && kind == 2) return;
  if (topLevel && kind == 6) kind = 5;  // the root stays
  switch (kind) {
    case 0:
    case 1: {
      SCOPED_TRACE("AddElement as child '" + ToUtf8(name) + "' = \"" + ToUtf8(value) + "\"");
      if (gen.Chance(2)) doc.FindChildElement();  // insert after a child rather than last
      ASSERT_TRUE(doc.AddElement(name.c_str(), value.c_str(), ADD_AS_CHILD));
      ASSERT_EQ(doc.GetCurrentPos(), target);
      ASSERT_EQ(ToUtf8(doc.GetElementName(doc.GetChildPos())), ToUtf8(name));
      ASSERT_EQ(ToUtf8(doc.GetElementData(doc.GetChildPos())), ToUtf8(value));
      break;
    }
    case 2: {
      SCOPED_TRACE("AddElement as sibling '" + ToUtf8(name) + "'");
      ASSERT_TRUE(doc.AddElement(name.c_str(), value.empty() ? nullptr : value.c_str()));
      ASSERT_EQ(ToUtf8(doc.GetElementName(doc.GetCurrentPos())), ToUtf8(name));
      ASSERT_EQ(doc.GetRecord(target).nextSibling, doc.GetCurrentPos());
      break;
    }
    case 3: {
      SCOPED_TRACE("SetElementData \"" + ToUtf8(value) + "\"");
      const bool hasChild = doc.GetRecord(target).firstChild != 0;
      ASSERT_EQ(doc.SetElementData(target, value.c_str()), !hasChild);
      if (hasChild) {
        ASSERT_EQ(doc.GetDocText(), before);
      } else {
        ASSERT_EQ(ToUtf8(doc.GetElementData(target)), ToUtf8(value));
      }
      break;
    }
    case 4: {
      SCOPED_TRACE("SetElementAttribute type = \"" + ToUtf8(value) + "\"");
      ASSERT_TRUE(doc.SetElementAttribute(target, VARO_W("type"), value.c_str()));
      ASSERT_EQ(ToUtf8(doc.GetElementAttribute(target, VARO_W("type"))), ToUtf8(value));
      break;
    }
    case 5: {
      bool unclosed = false;
      const WString fragment = gen.Fragment(&unclosed);
      SCOPED_TRACE("SetElementContent \"" + varo_test::Excerpt(fragment) + "\"");
      // An element left open in the fragment is closed at the fragment's end,
      // as the parent's end tag closes it in a re-parse: the indexes agree.
      ASSERT_EQ(doc.SetElementContent(fragment.c_str()), !unclosed);
      ASSERT_EQ(ToUtf8(doc.GetParseError()).empty(), !unclosed);
      ASSERT_EQ(doc.GetCurrentPos(), target);
      if (unclosed) wellFormed = false;
      break;
    }
    default: {
      SCOPED_TRACE("RemoveElement");
      const Pos previous =
          (doc.GetRecord(target).flags & REC_FIRST_CHILD) ? 0 : doc.GetRecord(target).prevSibling;
      ASSERT_TRUE(doc.RemoveElement());
      ASSERT_EQ(doc.GetCurrentPos(), previous);
      ASSERT_FALSE(doc.IsLivePos(target));
      break;
    }
  }
}

TEST(EngineProperty, EditsKeepTheIndexExact) {
  DocGen gen(kSeed + 2);
  Doc doc;
  Doc reparsed;
  for (int run = 0; run < 600; ++run) {
    const GeneratedDoc g = run % 4 == 3 ? gen.Broken() : gen.WellFormed();
    SCOPED_TRACE(Context(run, g));
    doc.SetDocText(g.text.c_str());
    bool wellFormed = g.wellFormed;
    for (int step = 0; step < 6; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      RandomEdit(gen, doc, wellFormed);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(CheckIndex(doc));
      if (g.wellFormed) {
        // The edited text parses back to the very same index (and stays well
        // formed unless an element was left open; a later edit may drop it).
        const bool ok = reparsed.SetDocText(doc.GetDocText().c_str());
        ASSERT_TRUE(ok || !wellFormed) << ToUtf8(reparsed.GetParseError()) << '\n'
                                       << varo_test::Dump(doc);
        ASSERT_TRUE(SameIndex(doc, reparsed));
      }
    }
  }
}

// ---- Recovery shapes ----

struct ShapeCase {
  const varo::WChar* text;
  bool wellFormed;
  const char* shape;           // see varo_test::Shape
  const char* error;           // GetParseError()
  uint32_t firstStartTag = 0;  // start-tag length of the first element, when checked
};

TEST(EngineProperty, RecoveryShapes) {
  const ShapeCase cases[] = {
      // b is closed without an end tag, c becomes its next sibling under a.
      {VARO_W("<a><b><c/></a>"), false, "a[b! c]",
       "End tag 'a' at offset 11 does not match start tag 'b' at offset 3"},
      // An unended element hands its whole subtree on, in order.
      {VARO_W("<a><b><c><d/></c><e/></a>"), false, "a[b! c[d] e]",
       "End tag 'a' at offset 22 does not match start tag 'b' at offset 3"},
      {VARO_W("<b><c></b>"), false, "b[c!]",
       "End tag 'b' at offset 7 does not match start tag 'c' at offset 3"},
      // At the end of the text every open element is closed, innermost first;
      // the top-level message replaces the parser's own.
      {VARO_W("<a><b><c>"), false, "a! b! c!", "Root element has sibling"},
      {VARO_W("<a>"), false, "a!", "Element 'a' at offset 0 not ended", 3},
      {VARO_W("<a><!-- x"), false, "a!", "Comment at offset 3 unterminated"},
      {VARO_W("<a></b></a>"), false, "a", "No start tag for end tag 'b' at offset 3"},
      {VARO_W("<a><1/></a>"), false, "a", "Incorrect tag name character at offset 3"},
      {VARO_W("<a/><b/>"), false, "a b", "Root element has sibling"},
      {VARO_W(""), false, "", "Empty document"},
      {VARO_W("<?xml version=\"1.0\" encoding=\"gb2312\"?>"), false, "", "No root element"},
      // The '/' after an unquoted value does not make an empty element.
      {VARO_W("<a x=1/>"), false, "a!", "Element 'a' at offset 0 not ended", 8},
      {VARO_W("<a x=\"1>2\">t</a>"), true, "a", "", 11},
      {VARO_W("<a x='1'/>"), true, "a", "", 10},
      {VARO_W("<a />"), true, "a", "", 5},
      {VARO_W("<!DOCTYPE r [ <!ENTITY e \"v\"> ]><r/>"), true, "r", "", 4},
      {VARO_W("<a=b></a>"), true, "a", "", 5},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    Doc doc;
    EXPECT_EQ(doc.SetDocText(c.text), c.wellFormed);
    EXPECT_TRUE(CheckIndex(doc));
    EXPECT_EQ(varo_test::Shape(doc), c.shape);
    EXPECT_EQ(ToUtf8(doc.GetParseError()), c.error);
    const Pos first = doc.GetRecord(0).firstChild;
    if (c.firstStartTag != 0 && first != 0) {
      EXPECT_EQ(doc.GetRecord(first).startTagLength, c.firstStartTag);
    }
  }
}

// Adding a child to an unended element gives it an end tag in place.
TEST(EngineProperty, AddingToAnUnendedElementEndsIt) {
  Doc doc;
  doc.SetDocText(VARO_W("<a><b><c/></a>"));
  doc.ResetPos();
  ASSERT_TRUE(doc.FindElement());
  ASSERT_TRUE(doc.FindChildElement(VARO_W("b")));
  ASSERT_TRUE(doc.IntoElement());
  ASSERT_TRUE(doc.AddElement(VARO_W("x"), nullptr, ADD_AS_CHILD));
  EXPECT_EQ(ToUtf8(doc.GetDocText()), "<a><b>\r\n<x/>\r\n</b><c/></a>");
  EXPECT_TRUE(CheckIndex(doc));
  EXPECT_EQ(varo_test::Shape(doc), "a[b[x] c]");
}

// ---- Depth ----

TEST(EngineProperty, MillionDeepNestingParsesWithoutRecursion) {
  const size_t depth = 1000000;
  WString text;
  text.reserve(depth * 7);
  for (size_t i = 0; i < depth; ++i)
    text += VARO_W("<a>");
  for (size_t i = 0; i < depth; ++i)
    text += VARO_W("</a>");
  Doc doc;
  ASSERT_TRUE(doc.SetDocText(text.c_str())) << ToUtf8(doc.GetParseError());
  EXPECT_EQ(doc.GetUsedRecords(), static_cast<int32_t>(depth + 1));
  EXPECT_TRUE(CheckIndex(doc));
  Doc copy(doc);
  EXPECT_TRUE(SameIndex(doc, copy));
}

// Unclosed start tags all end up side by side at the top level.
TEST(EngineProperty, UnclosedTagsBecomeSiblings) {
  const size_t count = 20000;
  WString text;
  for (size_t i = 0; i < count; ++i)
    text += VARO_W("<a>");
  Doc doc;
  EXPECT_FALSE(doc.SetDocText(text.c_str()));
  EXPECT_EQ(ToUtf8(doc.GetParseError()), "Root element has sibling");
  ASSERT_TRUE(CheckIndex(doc));
  size_t topLevel = 0;
  varo_test::WalkIndex(doc, [&](Pos pos, size_t depth) {
    if (pos != 0 && depth == 1 && (doc.GetRecord(pos).flags & REC_UNENDED)) ++topLevel;
    return true;
  });
  EXPECT_EQ(topLevel, count);
}

// ---- The checker itself ----

// Exposes the records so that the checks below can break an index on purpose.
class TamperedDoc : public Doc {
 public:
  using Doc::Rec;
};

struct Tamper {
  const char* what;
  void (*apply)(TamperedDoc& doc, Pos r, Pos a, Pos b);
  const char* rule;  // part of the expected message
};

TEST(EngineProperty, CheckIndexCatchesEachBrokenRule) {
  // r at 0 (<r>, 19 long), a at 3 (<a/>), b at 7 (<b>t</b>, 8 long).
  const varo::WChar* text = VARO_W("<r><a/><b>t</b></r>");
  const Tamper tampers[] = {
      {"document length", [](TamperedDoc& d, Pos, Pos, Pos) { d.Rec(0).length += 1; },
       "is not the text length"},
      {"offset",
       [](TamperedDoc& d, Pos, Pos, Pos b) {
         d.Rec(b).offset += 1;
         d.Rec(b).length -= 1;
       },
       "does not point at '<'"},
      {"length", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).length -= 1; },
       "last character is not '>'"},
      {"start tag", [](TamperedDoc& d, Pos, Pos a, Pos) { d.Rec(a).startTagLength -= 1; },
       "start tag does not end with '>'"},
      {"end tag", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).endTagLength = 3; },
       "end tag does not start with \"</\""},
      {"lost end tag", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).endTagLength = 0; },
       "longer than its start tag"},
      {"unended", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).flags |= REC_UNENDED; },
       "unended element has an end tag"},
      {"stray flag", [](TamperedDoc& d, Pos, Pos a, Pos) { d.Rec(a).flags |= 0x40000000; },
       "unexpected flag bits"},
      {"parent", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).parent = 0; }, "has parent link 0"},
      {"first flag lost",
       [](TamperedDoc& d, Pos, Pos a, Pos) { d.Rec(a).flags &= ~REC_FIRST_CHILD; },
       "lacks REC_FIRST_CHILD"},
      {"first flag twice",
       [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).flags |= REC_FIRST_CHILD; },
       "carries REC_FIRST_CHILD"},
      {"previous link", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).prevSibling = b; },
       "has previous link"},
      {"wrap link", [](TamperedDoc& d, Pos, Pos a, Pos) { d.Rec(a).prevSibling = a; },
       "previous link of the first child"},
      {"next link", [](TamperedDoc& d, Pos, Pos, Pos b) { d.Rec(b).nextSibling = 1 << 30; },
       "outside the record store"},
      {"containment", [](TamperedDoc& d, Pos r, Pos, Pos) { d.Rec(r).endTagLength = 8; },
       "outside the parent's content"},
      {"overlap",
       [](TamperedDoc& d, Pos, Pos a, Pos) {
         d.Rec(a).length = 12;  // a now seems to end at b's end tag
         d.Rec(a).endTagLength = 4;
       },
       "starts before its previous sibling ends"},
  };
  for (const Tamper& t : tampers) {
    SCOPED_TRACE(t.what);
    TamperedDoc doc;
    ASSERT_TRUE(doc.SetDocText(text));
    ASSERT_TRUE(CheckIndex(doc));
    const Pos r = doc.GetRecord(0).firstChild;
    const Pos a = doc.GetRecord(r).firstChild;
    const Pos b = doc.GetRecord(a).nextSibling;
    t.apply(doc, r, a, b);
    const ::testing::AssertionResult result = CheckIndex(doc);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(t.rule), std::string::npos) << result.message();
  }
}

}  // namespace
