// Hostile shapes, small instances: what the library does with messages built
// to make it slow, deep or large. bench/hostile_bench.cpp times the large
// instances per MB; here only the behaviour counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/hostile_shapes.h"
#include "support/index_check.h"
#include "varo/protocol.h"

namespace {

using varo::WChar;
using varo::WString;
using varo_hostile::Append;
using varo_test::CheckIndex;

WString W(const std::string& ascii) {
  WString out;
  Append(out, ascii);
  return out;
}

size_t TopLevel(const CPtcXml& doc) {
  size_t n = 0;
  for (varo::ElementPos e = doc.GetRecord(0).firstChild; e != 0; e = doc.GetRecord(e).nextSibling)
    ++n;
  return n;
}

size_t Children(const CPtcXml& doc, varo::ElementPos parent) {
  size_t n = 0;
  for (varo::ElementPos e = doc.GetRecord(parent).firstChild; e != 0;
       e = doc.GetRecord(e).nextSibling)
    ++n;
  return n;
}

constexpr size_t kN = 2000;

// Elements left open, or closed by end tags that match nothing: every one is
// indexed once, closed as a start tag alone and promoted to the top level,
// which is what the message then reports.
TEST(HostileShapes, OpenElementsAreClosedAtTheTop) {
  for (const WString& text : {varo_hostile::UnclosedTags(kN), varo_hostile::StrayEndTags(kN)}) {
    CPtcXml doc;
    EXPECT_FALSE(doc.SetDocText(text.c_str()));
    EXPECT_EQ(varo_test::ToUtf8(doc.GetParseError()), "Root element has sibling");
    EXPECT_EQ(doc.GetUsedRecords(), static_cast<int32_t>(kN + 1));
    EXPECT_EQ(TopLevel(doc), kN);
    EXPECT_TRUE(doc.GetRecord(1).flags & REC_UNENDED);
    EXPECT_TRUE(CheckIndex(doc));
  }
  // Inside a root, the first problem is the message.
  CPtcXml doc;
  EXPECT_FALSE(doc.SetDocText((W("<r>") + varo_hostile::StrayEndTags(kN) + W("</r>")).c_str()));
  EXPECT_EQ(varo_test::ToUtf8(doc.GetParseError()),
            "No start tag for end tag 'b' at offset " + std::to_string(3 + 3 * kN));
  EXPECT_EQ(Children(doc, 1), kN);
}

TEST(HostileShapes, UnterminatedCommentsEndTheText) {
  CPtcXml doc;
  EXPECT_FALSE(doc.SetDocText(varo_hostile::UnterminatedComments(kN).c_str()));
  // One comment token runs to the end; the root is then closed unended.
  EXPECT_EQ(varo_test::ToUtf8(doc.GetParseError()), "Comment at offset 3 unterminated");
  EXPECT_EQ(doc.GetUsedRecords(), 2);
  EXPECT_EQ(varo_test::Shape(doc), "r!");
}

TEST(HostileShapes, SiblingsAndItemLists) {
  CPtcXml doc;
  ASSERT_TRUE(doc.SetDocText(varo_hostile::Siblings(kN).c_str()));
  EXPECT_EQ(Children(doc, 1), kN);
  doc.FindElement();
  doc.FindChildElement(VARO_W("zzz"));  // walks them all, finds none
  EXPECT_EQ(doc.GetChildPos(), 0);

  // A listing of n items gives n names, in order.
  const WString text = varo_hostile::ItemList(kN);
  CCltProtocol clt;
  ASSERT_EQ(clt.ParseInit(text.c_str(), 1), PTC_OK);
  varo::WStringArray names;
  ASSERT_EQ(clt.GetParamItems(VARO_W("prm_emul"), &names), PTC_OK);
  ASSERT_EQ(names.size(), kN);
  EXPECT_EQ(names.back(), W("item" + std::to_string(kN)));
  varo::WStringArray hosts;
  ASSERT_EQ(clt.GetTelnetItemsParam(VARO_W("prm_emul"), &hosts), PTC_OK);
  ASSERT_EQ(hosts.size(), kN);
  EXPECT_EQ(hosts.back(), W("h" + std::to_string(kN)));
}

TEST(HostileShapes, ManyAttributesInOneTag) {
  CPtcXml doc;
  const WString text = varo_hostile::Attributes(kN);
  ASSERT_TRUE(doc.SetDocText(text.c_str()));
  EXPECT_EQ(doc.GetRecord(1).startTagLength, text.size() - 5);
  doc.FindElement();
  EXPECT_EQ(varo_test::ToUtf8(doc.GetElementAttribute(1, W("a1999").c_str())), "9");
  EXPECT_TRUE(doc.GetElementAttribute(1, VARO_W("type")).empty());
  // A new attribute goes after the last one; the text still parses the same.
  ASSERT_TRUE(doc.SetElementAttribute(1, VARO_W("type"), VARO_W("r")));
  EXPECT_EQ(varo_test::ToUtf8(doc.GetElementAttribute(1, VARO_W("type"))), "r");
  CPtcXml again;
  ASSERT_TRUE(again.SetDocText(doc.GetDocText().c_str()));
  EXPECT_TRUE(varo_test::SameIndex(doc, again));
}

TEST(HostileShapes, LongNameAndManyAmpersands) {
  CPtcXml doc;
  ASSERT_TRUE(doc.SetDocText(varo_hostile::LongName(100000).c_str()));
  EXPECT_EQ(doc.GetElementName(1).size(), 100000u);
  EXPECT_EQ(varo_test::ToUtf8(doc.GetElementData(1)), "v");
  ASSERT_TRUE(doc.SetDocText(varo_hostile::Ampersands(100000).c_str()));
  EXPECT_EQ(doc.GetElementData(1), WString(100000, WChar('&')));

  // As a parameter value, written and read back.
  CPtcParse message;
  message.StartMessage(7);
  const WString amps(50000, WChar('&'));
  message.SetParamString(VARO_W("v"), amps.c_str());
  std::vector<WChar> buffer(amps.size() + 1);
  uint8_t type = 0;
  ASSERT_EQ(message.GetParam(VARO_W("v"), type, buffer.data(), static_cast<int32_t>(buffer.size())),
            PTC_OK);
  EXPECT_EQ(WString(buffer.data()), amps);
}

// References to 0 and with 30 digits stay text; a surrogate and a value
// above U+10FFFF become code units without a range check; on the wire every
// surrogate unit is one "?".
TEST(HostileShapes, OddNumericReferences) {
  CPtcXml doc;
  ASSERT_TRUE(doc.SetDocText(varo_hostile::NumericReferences(2).c_str()));
  WString one = W("&#0;");
  one.push_back(static_cast<WChar>(0xD800));
  one.push_back(static_cast<WChar>(0xD800));
  one.push_back(static_cast<WChar>(0xDC00));
  one += W("&#000000000000000000000000000065;");
  EXPECT_EQ(doc.GetElementData(1), one + one);
  const WString data = doc.GetElementData(1);
  EXPECT_EQ(varo::WideToAnsi(data.data(), data.size()),
            "&#0;???&#000000000000000000000000000065;&#0;???&#000000000000000000000000000065;");
}

// Inserts `markup` before every occurrence of `before` in `text`.
WString InsertBefore(const WString& text, const std::string& before,
                     const std::function<std::string(size_t)>& markup) {
  const WString key = W(before);
  WString out;
  size_t from = 0;
  for (size_t at; (at = text.find(key, from)) != WString::npos; from = at + key.size()) {
    out.append(text, from, at - from);
    Append(out, markup(at));
    out += key;
  }
  out.append(text, from, WString::npos);
  return out;
}

// Items and keys among elements whose names collide with theirs in the quick
// hash, read in the opposite order of the document: every record as the
// message without the decoys gives it.
TEST(HostileShapes, ItemsAmongCollidingNames) {
  constexpr uint32_t kItems = 300;
  CCltProtocol writer;
  auto record = std::make_unique<IEParamInfo>();
  for (uint32_t k = 1; k <= kItems; ++k) {
    *record = IEParamInfo{};
    const WString user = W("user" + std::to_string(k));
    std::copy(user.begin(), user.end(), record->user);
    record->b_key = static_cast<int32_t>(k % 2);
    record->dnHint = k;
    ASSERT_EQ(writer.SetIEItemParam(7, k, record.get()), PTC_OK);
  }
  const WString clean = writer.GetDocText();
  WString hostile = clean;
  for (uint32_t k = kItems; k >= 1; --k) {  // "item1" is a prefix of "item12": the longest first
    std::string decoys;
    for (const std::string& twin : varo_hostile::QuickHashTwins("item" + std::to_string(k)))
      decoys += "<" + twin + " type=\"r\">\r\n<user type=\"s\">" + twin + "</user>\r\n</" + twin +
                ">\r\n";
    hostile = InsertBefore(hostile,
                           "<item" + std::to_string(k) + " type=", [&](size_t) { return decoys; });
  }
  for (const char* key : {"<user ", "<b_key ", "<dnHint "}) {
    std::string decoys;
    const std::string name(key + 1, std::strlen(key) - 2);
    for (const std::string& twin : varo_hostile::QuickHashTwins(name))
      decoys += "<" + twin + " type=\"i\">9</" + twin + ">\r\n";
    hostile = InsertBefore(hostile, key, [&](size_t) { return decoys; });
  }
  ASSERT_GT(hostile.size(), clean.size() + 200000);  // some 3,000 decoys
  CCltProtocol plain, decoyed;
  ASSERT_EQ(plain.ParseInit(clean.c_str(), 1), PTC_OK);
  ASSERT_EQ(decoyed.ParseInit(hostile.c_str(), 1), PTC_OK);
  auto want = std::make_unique<IEParamInfo>();
  auto got = std::make_unique<IEParamInfo>();
  for (uint32_t k = kItems + 1; k >= 1; --k) {
    std::memset(want.get(), 0x5A, sizeof(IEParamInfo));
    std::memset(got.get(), 0x5A, sizeof(IEParamInfo));
    ASSERT_EQ(decoyed.GetIEParam(k, got.get()), plain.GetIEParam(k, want.get())) << k;
    ASSERT_EQ(std::memcmp(got.get(), want.get(), sizeof(IEParamInfo)), 0) << k;
  }
  EXPECT_EQ(WString(got->user), W("user1"));
}

// A large message: read item by item and serialized whole.
TEST(HostileShapes, LargeMessage) {
  const WString text = varo_hostile::LargeMessage(400000);
  CCltProtocol clt;
  ASSERT_EQ(clt.ParseInit(text.c_str(), 1), PTC_OK);
  varo::WStringArray items;
  ASSERT_EQ(clt.GetParamItems(VARO_W("prm_ie"), &items), PTC_OK);
  ASSERT_GT(items.size(), 1000u);
  auto info = std::make_unique<IEParamInfo>();
  ASSERT_EQ(clt.GetIEParam(static_cast<uint32_t>(items.size()), info.get()), PTC_OK);
  EXPECT_EQ(WString(info->user), W("operator" + std::to_string(items.size())));
  EXPECT_EQ(WString(info->home_page),
            W("http://portal.example.cn/?id=" + std::to_string(items.size()) + "&lang=zh"));
  std::vector<char> bytes(text.size() + 1);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  ASSERT_EQ(clt.GetProtocolBuf(bytes.data(), length), PTC_OK);
  EXPECT_EQ(length, text.size() + 1);
}

TEST(HostileShapes, LongDestinationList) {
  constexpr uint32_t kDest = 10000;
  const WString text = varo_hostile::DestinationList(kDest);
  CSrvProtocol srv;
  int32_t cmd = 0;
  uint8_t type = 0;
  uint32_t count = 0;
  ASSERT_EQ(srv.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
  EXPECT_EQ(cmd, 3);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(count, kDest);
  varo::DWordArray values;
  ASSERT_EQ(srv.GetAllDest(kDest, &values), PTC_OK);
  ASSERT_EQ(values.size(), kDest);
  EXPECT_EQ(values.back(), 1000000u + kDest - 1);
  EXPECT_EQ(srv.GetAllDest(kDest + 1, &values), PTC_ERR_NODE);
  EXPECT_EQ(values.size(), kDest);
  uint32_t first = 0, last = 0;
  EXPECT_EQ(srv.GetIPSeg(kDest, first, last), PTC_ERR_NODE);
  EXPECT_EQ(srv.GetIPSeg(kDest - 1, first, last), PTC_ERR_SEGMENT);
  uint32_t dbid = 0;
  EXPECT_EQ(srv.GetTermSyncCmdParam(&dbid), PTC_OK);
  EXPECT_EQ(dbid, 7u);
  std::vector<char> bytes(text.size() + 1);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  ASSERT_EQ(srv.SrvProtocolToClt(bytes.data(), length), PTC_OK);
  EXPECT_EQ(std::string(bytes.data()).find("<dest"), std::string::npos);
  EXPECT_EQ(srv.GetAllDest(1, &values), PTC_ERR_PATH);
}

// A lead byte at the end, or before an ASCII byte, becomes "?" and never
// takes the ASCII byte along: the markup after it survives.
TEST(HostileShapes, DoubleByteLeadBytes) {
  EXPECT_EQ(varo::AnsiToWide("\x81", 1), W("?"));
  EXPECT_EQ(varo::AnsiToWide("\x81<", 2), W("?<"));
  const std::string leads = varo_hostile::LeadBytes(kN);
  EXPECT_EQ(varo::AnsiToWide(leads.data(), leads.size()), varo_hostile::Repeat("?<", kN) + W("?"));

  const std::string beat =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n<cmd>9</cmd>\r\n"
      "<data>\r\n<param>\r\n<manu type=\"s\">AB\x81</manu>\r\n<type type=\"s\">T\x81</type>\r\n"
      "<sn type=\"s\">1</sn>\r\n<mac type=\"s\"></mac>\r\n</param>\r\n</data>\r\n</boot>\r\n\x81";
  CCltProtocol clt;
  WString manu, type, sn, mac;
  ASSERT_EQ(
      clt.GetHeartBeatInfo(beat.data(), static_cast<uint32_t>(beat.size()), manu, type, sn, mac),
      PTC_OK);
  EXPECT_EQ(manu, W("AB?"));
  EXPECT_EQ(type, W("T?"));
}

// Item number 4,294,967,295 travels as "item-1" and reads back; 2^31 as
// "item-2147483648", which this message lacks.
TEST(HostileShapes, HighestItemNumber) {
  CCltProtocol clt;
  auto info = std::make_unique<IEParamInfo>();
  std::memset(info.get(), 0, sizeof *info);
  std::memcpy(info->user, VARO_W("first"), 6 * sizeof(WChar));
  ASSERT_EQ(clt.SetIEItemParam(7, 1, info.get()), PTC_OK);
  std::memcpy(info->user, VARO_W("last"), 5 * sizeof(WChar));
  info->JavaRight = 4294967295u;
  ASSERT_EQ(clt.SetIEItemParam(7, 4294967295u, info.get()), PTC_OK);
  EXPECT_NE(clt.GetDocText().find(VARO_W("<item-1 type=\"r\">")), WString::npos);
  auto read = std::make_unique<IEParamInfo>();
  ASSERT_EQ(clt.GetIEParam(4294967295u, read.get()), PTC_OK);
  EXPECT_EQ(WString(read->user), VARO_W("last"));
  EXPECT_EQ(read->JavaRight, 4294967295u);
  EXPECT_EQ(clt.GetIEParam(0x80000000u, read.get()), PTC_ERR_MISSING);
}

// Capacities of 0, 1 and 2^31, and around the size word and the fast path.
// A claimed capacity of 2^31 comes with a buffer as large as anything the
// call can write (AddressSanitizer would report a write beyond it). A buffer
// too small gets the size needed in its first 4 bytes when it has them, and
// nothing past those.
TEST(HostileShapes, Capacities) {
  constexpr uint32_t kHuge = 0x80000000u;
  CCltProtocol clt;
  char reply[256];
  uint32_t length = sizeof reply;
  ASSERT_EQ(clt.SetReplyParam(reply, length, 7, 0), PTC_OK);
  const uint32_t required = length;
  // Double-byte characters alone, no markup at all: exactly two bytes a unit.
  constexpr uint32_t kUnits = 40;
  CCltProtocol doubleBytes;
  doubleBytes.SetDocText(WString(kUnits, static_cast<WChar>(0x4E2D)).c_str());

  struct Case {
    const char* name;
    CCltProtocol& doc;
    uint32_t capacity;
    int32_t status;
    uint32_t size;  // the size word written, 0 for none
  };
  // Capacities compare as signed 32-bit numbers: 2^31 is too small.
  for (const Case& c :
       {Case{"no buffer", clt, 0, PTC_ERR_PARAM, 0}, Case{"one byte", clt, 1, PTC_ERR_BUFFER, 0},
        Case{"one byte short of the size word", clt, 3, PTC_ERR_BUFFER, 0},
        Case{"the size word alone", clt, 4, PTC_ERR_BUFFER, required},
        Case{"2^31", clt, kHuge, PTC_ERR_BUFFER, required},
        Case{"double bytes, no room for the NUL", doubleBytes, 2 * kUnits, PTC_ERR_BUFFER,
             2 * kUnits + 1}}) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(required + 2 * kUnits + 16, '#');
    length = c.capacity;
    EXPECT_EQ(c.doc.GetProtocolBuf(buffer.data(), length), c.status);
    EXPECT_EQ(length, c.capacity);
    uint32_t size = 0;
    std::memcpy(&size, buffer.data(), 4);
    if (c.size != 0) {
      EXPECT_EQ(size, c.size);
    } else {
      EXPECT_EQ(std::string(buffer.data(), 4), "####");
    }
    EXPECT_EQ(std::string(buffer.begin() + 4, buffer.end()), std::string(buffer.size() - 4, '#'));
  }

  const unsigned char bytes[3] = {'A', 'B', 'C'};
  char text[16];
  for (const uint32_t capacity : {0u, 1u, kHuge}) {
    uint32_t n = capacity;
    EXPECT_EQ(CVAROProtocol::base64encode(bytes, 3, text, n), capacity == kHuge ? 1 : 0);
    EXPECT_EQ(n, capacity == kHuge ? 4u : capacity);
    unsigned char data[16];
    n = capacity;
    EXPECT_EQ(CVAROProtocol::base64decode("QUJD", 4, data, n), capacity == kHuge ? 1 : 0);
    EXPECT_EQ(n, capacity == kHuge ? 3u : capacity);
  }

  CPtcParse rename;
  rename.StartMessage(50);
  rename.SetParamString(VARO_W("name"), VARO_W("终端"));
  clt.SetPtcParse(&rename);
  WChar name[8];
  EXPECT_EQ(clt.GetModifyTermNameParam(name, 0), PTC_ERR_MISSING);
  EXPECT_EQ(clt.GetModifyTermNameParam(name, 1), PTC_ERR_MISSING);
  ASSERT_EQ(clt.GetModifyTermNameParam(name, kHuge), PTC_OK);
  EXPECT_EQ(WString(name), VARO_W("终端"));

  WChar wide[8];
  EXPECT_EQ(varo::platform::AnsiToWide("ab", 2, wide, 0), 2u);
  EXPECT_EQ(varo::platform::AnsiToWide("ab", 2, wide, 1), 2u);
  EXPECT_EQ(varo::platform::AnsiToWide("ab", 2, wide, kHuge), 2u);
  EXPECT_EQ(wide[1], 'b');
  char ansi[8] = "#######";
  EXPECT_EQ(varo::platform::WideToAnsi(VARO_W("ab"), 2, ansi, 1), 2u);
  EXPECT_EQ(ansi[0], '#');
  EXPECT_EQ(varo::platform::WideToAnsi(VARO_W("ab"), 2, ansi, kHuge), 2u);
  EXPECT_EQ(std::string(ansi, 3), "ab#");
}

}  // namespace
