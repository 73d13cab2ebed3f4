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

}  // namespace
