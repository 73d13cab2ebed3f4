// The scanner's fast paths give exactly the tokens of its full state machine,
// on random texts dense in markup characters.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/wide.h"
#include "varo/ptc_xml.h"
#include "xml/document.h"
#include "xml/scanner.h"

// The engine's document: these tests look at its records and building blocks.
using Doc = varo::detail::XmlDocument;

namespace {

std::string Describe(const varo::detail::ScanToken& t, const varo::detail::ScanCursor& c) {
  return "kind " + std::to_string(t.kind) + " at " + std::to_string(t.offset) + "+" +
         std::to_string(t.length) + " empty " + std::to_string(t.empty) + " name " +
         std::to_string(t.nameStart) + "+" + std::to_string(t.nameLength) + " message '" +
         testwide::U8(t.Message()) + "' next " + std::to_string(c.next) + " end-tag name " +
         std::to_string(c.nameStart) + "-" + std::to_string(c.nameEnd);
}

TEST(Scanner, FastPathsMatchTheStateMachine) {
  // Doubled entries make markup more likely; 0x13C and 0x13E share their low byte with the two
  // angle brackets, so a compare that drops the high byte would go wrong.
  const varo::WChar alphabet[] = {'<', '<', '>', '>', '/', '/', '!', '?',   '-',    '[',
                                  ']', 'C', 'D', 'E', '=', '=', '"', '\'',  ' ',    '\n',
                                  'a', 'b', '_', ':', '&', ';', '1', 0x13C, 0x4E2D, 0x13E};
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    varo::WString text;
    const size_t length = random() % 24;
    for (size_t i = 0; i < length; ++i)
      text.push_back(alphabet[random() % (sizeof alphabet / sizeof alphabet[0])]);
    varo::detail::ScanCursor fast, slow;
    fast.text = slow.text = text.c_str();
    // Any token but the end of the text keeps the loop going, malformed markup included, so the
    // place where each scanner resumes is compared too.
    for (;;) {
      varo::detail::ScanToken a, b;
      const int32_t ka = varo::detail::ScanNode(fast, a);
      const int32_t kb = varo::detail::ScanNodeGeneral(slow, b);
      ASSERT_EQ(Describe(a, fast), Describe(b, slow)) << testwide::U8(text);
      ASSERT_EQ(ka, kb);
      if (ka == NODE_END_OF_TEXT) break;
    }
  }
}

// The tokens that the state machine alone gives (ScanNode hands it every
// construct but tags and text): where comments, CDATA sections, processing
// instructions and document type declarations end, and how bad ones fail.
// The comparison above cannot see a change here, both sides taking the
// same steps.
TEST(Scanner, ConstructsOfTheStateMachineEndWhereTheirTerminatorIs) {
  struct Case {
    const char* text;
    const char* tokens;  // kind offset+length, and the message of an error
  };
  const Case cases[] = {
      {"<!-- a-> b -->x", "32 0+14|2 14+1"},  // "->" does not end a comment
      {"<!-- a -- b -->", "32 0+15"},
      {"<!--->", "32 0+6"},  // the opening's dashes count towards "-->"
      {"<![CDATA[a]]b]>]]>", "8 0+18"},
      {"<?pi a?b>?>", "16 0+11"},
      {"<!DOCTYPE d [<!ENTITY e \"x>\"> <!-- c> -->]>", "64 0+43"},  // quoted '>' hidden
      {"<!-x>", "-1 0+5 Incorrect comment tag at offset 0"},
      {"<![X>", "-1 0+5 Incorrect tag at offset 0"},
      {"<!Q>", "-1 0+4 Incorrect ! tag at offset 0"},
      {"<!-- never", "-1 0+10 Comment at offset 0 unterminated"},
      {"<1 a>", "-1 0+5 Incorrect tag name character at offset 0"},
      {"a<b", "2 0+1|-1 1+2 Element tag at offset 1 unterminated"},
  };
  for (const Case& c : cases) {
    const varo::WString text = testwide::W(c.text);
    varo::detail::ScanCursor cursor;
    cursor.text = text.c_str();
    std::string got;
    for (;;) {
      varo::detail::ScanToken t;
      const int32_t kind = varo::detail::ScanNode(cursor, t);
      if (kind == NODE_END_OF_TEXT) break;
      const std::string message = testwide::U8(t.Message());
      got += (got.empty() ? "" : "|") + std::to_string(kind) + " " + std::to_string(t.offset) +
             "+" + std::to_string(t.length) + (message.empty() ? "" : " " + message);
    }
    EXPECT_EQ(got, c.tokens) << c.text;
  }
}

}  // namespace
