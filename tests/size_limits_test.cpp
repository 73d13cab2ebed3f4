// The size limits, at the limits: texts of 2^31 units and messages of 2^31
// bytes. Each case needs several GB of memory and skips, saying so, where the
// machine has less; ctest runs them one at a time under the label "large".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "varo/protocol.h"

namespace {

using varo::WChar;
using varo::WString;

// The memory the system can still give, from /proc/meminfo (0 where unknown).
uint64_t AvailableBytes() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  char line[256];
  uint64_t kib = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "MemAvailable: %llu kB", reinterpret_cast<unsigned long long*>(&kib)) ==
        1)
      break;
  std::fclose(f);
  return kib * 1024;
}

// Measured on 64-bit Linux only (a 32-bit process cannot hold such texts).
#define VARO_NEEDS_GIB(n)                                                 \
  do {                                                                    \
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit process";      \
    if (AvailableBytes() < (n) * (uint64_t{1} << 30))                     \
      GTEST_SKIP() << "needs " << (n) << " GiB of available memory, has " \
                   << AvailableBytes() / (uint64_t{1} << 20) << " MiB";   \
  } while (0)

WString Ascii(const char* text) {
  return WString(text, text + std::strlen(text));
}

// <boot><cmd>7</cmd><v>...</v></boot> with `units` units of `fill` in v.
WString Message(size_t units, WChar fill, const char* tail = "") {
  WString text = Ascii("<boot><cmd>7</cmd><v>");
  text.append(units, fill);
  text += Ascii("</v>");
  text += Ascii(tail);
  text += Ascii("</boot>");
  return text;
}

// A text of 2^31 units or more is refused before anything is read: the
// 32-bit offsets cannot name its units.
TEST(SizeLimits, ParsePastTheTextLimitIsRefused) {
  VARO_NEEDS_GIB(6);
  const WString text = Message(size_t{1} << 31, 'x', "<w>1</w>");
  CCltProtocol p;
  p.StartMessage(5);
  const WString before = p.GetDocText();
  EXPECT_EQ(p.ParseInit(text.c_str(), 1), PTC_ERR_MEMORY);
  EXPECT_EQ(p.GetDocText(), before);  // the document as it was
  CPtcXml doc;
  EXPECT_FALSE(doc.SetDocText(text.c_str()));
  EXPECT_TRUE(doc.GetDocText().empty());
}

// A message of 2^31 bytes or more is PTC_ERR_MEMORY, without a size word that
// would promise a buffer; one just under the limit reports its exact size.
TEST(SizeLimits, SerializationPastTheMessageLimit) {
  VARO_NEEDS_GIB(14);
  // 2^30 + 64 double-byte units: more than 2^31 bytes.
  {
    const WString text = Message((size_t{1} << 30) + 64, 0x4E2D);
    CSrvProtocol server;
    ASSERT_EQ(server.ParseInit(text.c_str(), 1), PTC_OK);
    char small[16];
    std::memset(small, '#', sizeof small);
    uint32_t length = sizeof small;
    EXPECT_EQ(server.SrvProtocolToClt(small, length), PTC_ERR_MEMORY);
    EXPECT_EQ(length, sizeof small);
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, '#'));
  }
  // Just under: the size word is exact and a buffer of that size takes it.
  const size_t units = (size_t{1} << 30) - 64;
  const WString text = Message(units, 0x4E2D);
  CSrvProtocol server;
  ASSERT_EQ(server.ParseInit(text.c_str(), 1), PTC_OK);
  char small[16];
  uint32_t length = sizeof small;
  ASSERT_EQ(server.SrvProtocolToClt(small, length), PTC_ERR_BUFFER);
  uint32_t required = 0;
  std::memcpy(&required, small, sizeof required);
  EXPECT_EQ(required, text.size() + units + 1);  // ASCII one byte, the rest two, the NUL
  std::string bytes(required, '#');
  length = required;
  ASSERT_EQ(server.SrvProtocolToClt(&bytes[0], length), PTC_OK);
  EXPECT_EQ(length, required);
  EXPECT_EQ(bytes.compare(0, 21, "<boot><cmd>7</cmd><v>"), 0);
  EXPECT_EQ(bytes[required - 1], '\0');
}

// An edit that would take the text past 2^31 - 1 units leaves it unchanged.
TEST(SizeLimits, EditsPastTheTextLimitAreRefused) {
  VARO_NEEDS_GIB(14);
  const size_t fill = varo::kMaxTextUnits - 64;
  CCltProtocol p;
  ASSERT_EQ(p.ParseInit(Message(fill - 40, 'x').c_str(), 1), PTC_OK);
  const size_t before = p.GetDocText().size();
  ASSERT_LE(before, varo::kMaxTextUnits);
  p.ResetPos();
  ASSERT_TRUE(p.FindElement());
  const WString big(200, 'y');
  EXPECT_FALSE(p.AddElement(Ascii("n").c_str(), big.c_str(), ADD_AS_CHILD));
  EXPECT_FALSE(p.SetElementAttribute(p.GetCurrentPos(), Ascii("a").c_str(), big.c_str()));
  EXPECT_EQ(p.SetParamString(Ascii("k").c_str(), big.c_str()), PTC_ERR_MEMORY);
  EXPECT_EQ(p.GetDocText().size(), before);
  // A small edit that fits still goes through.
  EXPECT_TRUE(p.AddElement(Ascii("n").c_str(), Ascii("1").c_str(), ADD_AS_CHILD));
  EXPECT_LE(p.GetDocText().size(), varo::kMaxTextUnits);
}

}  // namespace
