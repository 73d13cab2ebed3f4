// The parser's fast paths (every instruction set this machine has) give
// exactly the index of the general steps: the same records at the same
// positions, byte for byte, the same first problem and the same list of
// problems, on texts shaped like the protocol's messages and on every way of
// damaging them near the shapes the fast paths take.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/doc_gen.h"
#include "support/wide.h"
#include "xml/document.h"

namespace {

using varo::WChar;
using varo::WString;
using Doc = varo::detail::XmlDocument;
using Paths = Doc::FastPaths;

const Paths kFast[] = {Paths::Scalar, Paths::Sse2, Paths::Avx2};

// What a parse left, as a text that names the first difference.
std::string Outcome(const Doc& doc, Doc::TextTaken taken) {
  std::string out = "taken " + std::to_string(static_cast<int>(taken)) + " records " +
                    std::to_string(doc.GetUsedRecords()) + " error '" +
                    testwide::U8(doc.GetParseError()) + "'\n";
  for (varo::ElementPos pos = 0; pos < doc.GetUsedRecords(); ++pos) {
    const varo::detail::ElementRecord& r = doc.GetRecord(pos);
    out += std::to_string(pos) + ": " + std::to_string(r.offset) + "+" + std::to_string(r.length) +
           " tags " + std::to_string(r.startTagLength) + "/" + std::to_string(r.endTagLength) +
           " flags " + std::to_string(r.flags) + " links " + std::to_string(r.parent) + " " +
           std::to_string(r.firstChild) + " " + std::to_string(r.nextSibling) + " " +
           std::to_string(r.prevSibling) + " hash " + std::to_string(r.nameHash) + "\n";
  }
  for (const Doc::ParseProblem& p : doc.GetParseProblems())
    out += "problem " + std::to_string(static_cast<int>(p.kind)) + " at " +
           std::to_string(p.offset) + " name " + std::to_string(p.nameStart) + "+" +
           std::to_string(p.nameLength) + " " + p.word + "\n";
  return out;
}

// Parses `text` (its first `length` units) with the general steps and with
// every fast path, and compares.
void ExpectSameParse(const WString& text, size_t length, const std::string& what) {
  Doc general;
  general.SetFastPaths(Paths::Off);
  const std::string want = Outcome(general, general.SetDocText(text.c_str(), length));
  for (Paths paths : kFast) {
    Doc fast;
    fast.SetFastPaths(paths);
    const std::string got = Outcome(fast, fast.SetDocText(text.c_str(), length));
    ASSERT_EQ(got, want) << what << " with fast paths " << static_cast<int>(paths) << ":\n"
                         << testwide::U8(text.substr(0, length));
  }
}

// Names at the edges of the fast path's blocks and of its longest name.
std::string Name(std::mt19937& random) {
  static const char* const kNames[] = {"a",
                                       "user",
                                       "b_addr_bar",
                                       "proxyEnable",
                                       "abcdefghijklmno",
                                       "abcdefghijklmnop",
                                       "abcdefghijklmnopq",
                                       "abcdefghijklmnopqrstuvwxyz01234",
                                       "abcdefghijklmnopqrstuvwxyz012345",
                                       "abcdefghijklmnopqrstuvwxyz0123456",
                                       "item12",
                                       "a=b",
                                       "x:y",
                                       "n\xE4\xB8\xAD"};
  return kNames[random() % (sizeof kNames / sizeof kNames[0])];
}

std::string Value(std::mt19937& random) {
  static const char* const kValues[] = {
      "",         "1",
      "-1",       "http://portal.corp.example.cn/index.jsp?dept=3&amp;amp;lang",
      "a &gt; b", "\xE5\xBC\xA0\xE4\xBC\x9F",
      "x>y",      "0123456789abcdef0123456789abcdef"};
  return kValues[random() % (sizeof kValues / sizeof kValues[0])];
}

// A message-like text: elements written the way the protocol writes them,
// one per line, a few in other ways.
std::string Message(std::mt19937& random) {
  std::string text = "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n";
  std::vector<std::string> open{"boot"};
  const int elements = 4 + static_cast<int>(random() % 60);
  for (int i = 0; i < elements; ++i) {
    const std::string name = Name(random);
    const unsigned shape = random() % 12;
    const char* const letter = random() % 2 ? "r" : "s";
    if (shape < 3 && open.size() < 8) {
      text += "<" + name + (shape == 0 ? "" : std::string(" type=\"") + letter + "\"") + ">\r\n";
      open.push_back(name);
    } else if (shape < 5 && open.size() > 1) {
      text += "</" + open.back() + ">\r\n";
      open.pop_back();
    } else if (shape < 6) {
      text += "<" + name + (shape % 2 ? " type=\"r\"" : "") + "/>\r\n";
    } else if (shape < 10) {
      text += "<" + name + " type=\"" + letter + "\">" + Value(random) + "</" + name + ">\r\n";
    } else {
      static const char* const kOther[] = {
          "<a type='s'>v</a>", "<a  type=\"s\">v</a >", "<a type=\"\">v</a>",
          "<a type=\"ss\">v</a>", "<a type=\"s\" />", "<a\ttype=\"s\">v</a>", "<!-- c -->",
          "<![CDATA[<x>]]>", "<?pi x?>", "<a type=\"s\"/ >", "</zz>", "<b>", "< a>",
          "<a type=\"\"\">v</a>",
          // Attributes of every other kind.
          "<a x=\"1\" y='2'>v</a>", "<a x=1 y=2/>", "<a x==\"1\">v</a>", "<a x==='>'>v</a>",
          "<a x = \"1\" />", "<a x=\"a>b\" z>v</a>", "<a x='\"'>v</a>", "<a b c/>", "<a x=\"1\"/>",
          "<a\r\n x=\"1\">", "<a x=\"1\"\ty=\"2\" >v</a>", "<a x='1'/ >", "<a x=/>",
          "<a x=\"1\"y=\"2\">v</a>"};
      text += kOther[random() % (sizeof kOther / sizeof kOther[0])];
      text += "\r\n";
    }
  }
  while (!open.empty()) {
    text += "</" + open.back() + ">\r\n";
    open.pop_back();
  }
  return text;
}

// Units that change how a tag reads, for the damage.
const WChar kDamage[] = {'<', '>', '/', ' ', '"', '\'', '=', '\t', 0, 'a', 0x4E2D, '&', '!', '?'};

TEST(ParseFast, MessagesAndTheirDamageIndexAsTheGeneralStepsDo) {
  std::mt19937 random(2323);
  for (int round = 0; round < 3000; ++round) {
    const WString message = testwide::W(Message(random));
    ExpectSameParse(message, message.size(), "message");
    // One unit changed, inserted or removed, or the text cut, anywhere.
    for (int damage = 0; damage < 4; ++damage) {
      WString text = message;
      const size_t at = random() % text.size();
      const WChar unit = kDamage[random() % (sizeof kDamage / sizeof kDamage[0])];
      switch (random() % 4) {
        case 0:
          text[at] = unit;
          break;
        case 1:
          text.insert(text.begin() + static_cast<ptrdiff_t>(at), unit);
          break;
        case 2:
          text.erase(at, 1);
          break;
        default:
          text.resize(at);
      }
      ExpectSameParse(text, text.size(), "damaged message");
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The documents of the engine's property tests: every markup the parser
// knows, well formed and broken, with their NUL units counted in the length.
TEST(ParseFast, GeneratedDocumentsIndexAsTheGeneralStepsDo) {
  varo_test::DocGen gen(99);
  for (int round = 0; round < 2000; ++round) {
    const varo_test::GeneratedDoc doc = round % 2 ? gen.Broken() : gen.WellFormed();
    ExpectSameParse(doc.text, doc.text.size(), doc.defect);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Declarations, other processing instructions and comments end where the
// general scanner ends them, at the start of the text and after other
// markup, with room for a block after them and cut anywhere.
TEST(ParseFast, InstructionsAndCommentsEndAsTheGeneralStepsEndThem) {
  const char* const kMarkup[] = {"<?>",     "<?>?>",        "<?\?>",        "<?a?b>?>",
                                 "<?a>b?>", "<?x '?>'?>",   "<!-->",        "<!--->",
                                 "<!---->", "<!-- a>b -->", "<!-- -- >-->", "<!- x -->",
                                 "<!--a",   "<?a",          "<!DOCTYPE r>", "<![CDATA[x]]>"};
  std::string body;
  for (int i = 0; i < 40; ++i)
    body += "<a type=\"i\">1</a>\r\n";
  for (const char* markup : kMarkup) {
    for (const std::string& text : {std::string(markup) + "<r>" + body + "</r>",
                                    "<r>" + std::string(markup) + body + markup + "</r>\r\n"}) {
      const WString wide = testwide::W(text);
      for (size_t cut = 0; cut <= wide.size(); cut += cut < 12 || cut + 80 > wide.size() ? 1 : 37)
        ExpectSameParse(wide, cut, markup);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Long runs of what the fast path takes, so that the record store and the
// stack grow under it, and a text that ends right where its blocks would.
TEST(ParseFast, GrowthAndTheEndOfTheText) {
  std::string deep = "<r>";
  for (int i = 0; i < 3000; ++i)
    deep += "<d type=\"r\">";
  for (int i = 0; i < 3000; ++i)
    deep += "<v type=\"i\">1</v></d>";
  deep += "</r>";
  const WString text = testwide::W(deep);
  ExpectSameParse(text, text.size(), "deep");
  for (size_t cut = text.size() - 80; cut <= text.size(); ++cut)
    ExpectSameParse(text, cut, "cut");
  // A start tag longer than what the fast path reads past a '<', its
  // content near the end (each parse's text sits in a heap block of its
  // own size, so that the sanitizer builds see a block read past it).
  const WString attributes =
      testwide::W("<r><e a=\"" + std::string(90, 'x') + "\"    ></e><f/><f/><f/><f/><f/></r>");
  for (size_t cut = 0; cut <= attributes.size(); ++cut)
    ExpectSameParse(attributes, cut, "long tag");
}

}  // namespace
