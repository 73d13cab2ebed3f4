// Diagnostics: what a call says about the values it refused or replaced, and
// where they stand. The statuses and read results are the other tests'
// business; here every case checks the entry that explains them: its cause,
// path, field, figures and place (offset, line, column, byte offset).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "protocol/document.h"
#include "support/hostile_shapes.h"
#include "support/table_roundtrip.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;
using varo::Diagnostic;
using varo::DiagnosticCause;
using varo::DiagnosticEffect;
using varo::DiagnosticEntry;

namespace {

using Cause = DiagnosticCause;
using Effect = DiagnosticEffect;

// The entry of `d` for `path`, or null.
const DiagnosticEntry* EntryFor(const Diagnostic& d, const std::string& path) {
  for (const DiagnosticEntry& e : d.entries)
    if (U8(e.path) == path) return &e;
  return nullptr;
}

void SetPathForTest(DiagnosticEntry& e, const std::string& path) {
  e.path = W(path);
}

std::string Describe(const Diagnostic& d) {
  return varo::FormatDiagnostic(d);
}

// Line and column (from 1) of offset `at` of `text`, counted as the
// diagnostic counts them: lines end at '\n'.
std::pair<uint32_t, uint32_t> LineColumn(const varo::WString& text, size_t at) {
  uint32_t line = 1;
  size_t start = 0;
  for (size_t i = 0; i < at; ++i)
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  return {line, static_cast<uint32_t>(at - start + 1)};
}

// Expects `e` to stand at the start tag `tag` (the first one after `from`).
void ExpectAtTag(const DiagnosticEntry& e, const varo::WString& text, const std::string& tag,
                 size_t from = 0) {
  const size_t at = text.find(W(tag), from);
  ASSERT_NE(at, varo::WString::npos) << tag;
  EXPECT_EQ(e.offset, at) << tag;
  const auto lc = LineColumn(text, at);
  EXPECT_EQ(e.line, lc.first);
  EXPECT_EQ(e.column, lc.second);
}

// Fills the rows of `table` with values every read takes as they are: texts
// with markup and Chinese, numbers, flags of 1.
void FillPlain(void* record, varo::detail::FieldTable table) {
  roundtrip::Fill(record, table, roundtrip::Texts::Typical, 5);
  for (const varo::detail::Field& f : table)
    if (f.store == varo::detail::Store::Flag) varo::detail::SetFieldNumber(record, f, 1);
}

// A browser item with every key present and plain values.
varo::WString BrowserItem() {
  IEParamInfo info{};
  FillPlain(&info, *varo::detail::FindMessage("browser_policy")->blocks[0].table);
  CCltProtocol console;
  EXPECT_EQ(console.SetIEItemParam(7, 1, &info), PTC_OK);
  return console.GetDocText();
}

// `text` with the value of element `key` replaced by `value` (the whole
// element removed when `value` is null).
varo::WString WithValue(varo::WString text, const std::string& key, const char* value) {
  const size_t start = text.find(W("<" + key + " "));
  const size_t end = text.find(W("</" + key + ">"), start);
  if (start == varo::WString::npos || end == varo::WString::npos) return varo::WString();
  if (value == nullptr) return text.erase(start, end + key.size() + 3 - start);
  const size_t open = text.find('>', start) + 1;
  return text.replace(open, end - open, W(value));
}

TEST(Diagnostic, CleanCallsLeaveNoEntry) {
  CCltProtocol agent;
  const varo::WString text = BrowserItem();
  ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_OK);
  EXPECT_STREQ(agent.LastDiagnostic().operation, "ParseInit");
  EXPECT_TRUE(agent.LastDiagnostic().empty()) << Describe(agent.LastDiagnostic());
  IEParamInfo info{};
  ASSERT_EQ(agent.GetIEParam(1, &info), PTC_OK);
  EXPECT_STREQ(agent.LastDiagnostic().operation, "GetIEParam");
  EXPECT_EQ(agent.LastDiagnostic().status, PTC_OK);
  EXPECT_TRUE(agent.LastDiagnostic().empty()) << Describe(agent.LastDiagnostic());
  // A failing call, then a clean one: the clean one's diagnostic replaces it.
  EXPECT_EQ(agent.GetIEParam(2, &info), PTC_ERR_MISSING);
  EXPECT_FALSE(agent.LastDiagnostic().empty());
  EXPECT_EQ(agent.GetIEParam(1, &info), PTC_OK);
  EXPECT_TRUE(agent.LastDiagnostic().empty());
}

// Every kind of value a read replaces or refuses, on one key of a full item.
TEST(Diagnostic, ReadRulesNameTheValueAndItsPlace) {
  const std::string longUser(256, 'u'), longHome(1100, 'h');
  struct Case {
    const char* key;
    const char* value;  // null: the element is removed
    int32_t status;
    Cause cause;
    Effect effect;
    uint64_t value_, limit;  // the entry's figures
    uint32_t stored;
  };
  const Case cases[] = {
      {"user", longUser.c_str(), PTC_ERR_MISSING, Cause::TooLong, Effect::Failed, 256, 256, 0},
      {"user", "", PTC_ERR_MISSING, Cause::Empty, Effect::Failed, 0, 0, 0},
      {"user", nullptr, PTC_ERR_MISSING, Cause::Absent, Effect::Failed, 0, 0, 0},
      {"home_page", longHome.c_str(), PTC_OK, Cause::TooLong, Effect::Emptied, 1100, 1024, 0},
      {"ActxHint", nullptr, PTC_OK, Cause::Absent, Effect::Defaulted, 0, 0, 1},
      {"ActxHint", "7x", PTC_OK, Cause::TrailingText, Effect::Replaced, 0, 0, 7},
      {"ActxHint", "x7", PTC_OK, Cause::NotANumber, Effect::Replaced, 0, 0, 0},
      {"ActxHint", "-1", PTC_OK, Cause::Negative, Effect::Replaced, 1, 0, 0xFFFFFFFFu},
      {"ActxHint", "-4294967295", PTC_OK, Cause::Negative, Effect::Replaced, 4294967295u, 0, 1},
      {"ActxHint", "99999999999", PTC_OK, Cause::Saturated, Effect::Replaced, 0, 0, 0xFFFFFFFFu},
      {"b_key", "2", PTC_OK, Cause::NotAFlag, Effect::Replaced, 0, 0, 1},
      {"b_key", nullptr, PTC_OK, Cause::Absent, Effect::Defaulted, 0, 0, 0},
  };
  const varo::WString item = BrowserItem();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? std::string(c.value, 0, 20) : "(absent)"));
    const varo::WString text = WithValue(item, c.key, c.value);
    ASSERT_FALSE(text.empty());
    CCltProtocol agent;
    ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_OK);
    IEParamInfo info{};
    ASSERT_EQ(agent.GetIEParam(1, &info), c.status);
    const Diagnostic& d = agent.LastDiagnostic();
    EXPECT_EQ(d.status, c.status);
    ASSERT_EQ(d.entries.size(), 1u) << Describe(d);
    const DiagnosticEntry& e = d.entries[0];
    EXPECT_EQ(U8(e.path), std::string("prm_ie\\item1\\") + c.key);
    EXPECT_STREQ(e.field, c.key);
    EXPECT_EQ(e.cause, c.cause);
    EXPECT_EQ(e.effect, c.effect);
    EXPECT_EQ(e.value, c.value_);
    EXPECT_EQ(e.limit, c.limit);
    if (c.effect == Effect::Replaced || c.effect == Effect::Defaulted) {
      EXPECT_EQ(e.stored, c.stored);
    }
    // A value stands at its element; an absent one at the item that lacks it.
    ExpectAtTag(e, text, c.value != nullptr ? "<" + std::string(c.key) + " " : "<item1");
    EXPECT_EQ(e.byteOffset, -1);  // the library did not convert these bytes
  }
}

TEST(Diagnostic, FormatsOneLine) {
  const varo::WString text = WithValue(BrowserItem(), "home_page", std::string(1100, 'h').c_str());
  CCltProtocol agent;
  ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_OK);
  IEParamInfo info{};
  ASSERT_EQ(agent.GetIEParam(1, &info), PTC_OK);
  const std::string line = varo::FormatDiagnostic(agent.LastDiagnostic());
  EXPECT_EQ(line.find("GetIEParam: "), 0u) << line;
  EXPECT_NE(line.find("prm_ie\\item1\\home_page"), std::string::npos) << line;
  EXPECT_NE(line.find("1100"), std::string::npos) << line;
  EXPECT_NE(line.find("1024"), std::string::npos) << line;
  EXPECT_NE(line.find("line "), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Parse problems: every one, in text order, the cut first for a cut text.
TEST(Diagnostic, ParseProblemsInTextOrder) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Cause> causes;  // the entries' causes, the status entry last
  };
  const Case cases[] = {
      {"cut in a CDATA section",
       "<boot><cmd>1</cmd><data><v><![CDATA[abc",
       {Cause::Truncated, Cause::UnendedElement, Cause::UnendedElement, Cause::UnendedElement,
        Cause::Unterminated, Cause::NotWellFormed}},
      {"stray end tag",
       "<boot><cmd>1</cmd></x><data/></boot>",
       {Cause::StrayEndTag, Cause::NotWellFormed}},
      {"mismatched end tag",
       "<boot><cmd>1</cmd><data><v></data></boot>",
       {Cause::UnendedElement, Cause::MismatchedEndTag, Cause::NotWellFormed}},
      {"second root",
       "<boot><cmd>1</cmd></boot><boot/>",
       {Cause::SecondRoot, Cause::NotWellFormed}},
      {"no root", "just text", {Cause::NoRoot, Cause::NotWellFormed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol agent;
    const varo::WString text = W(c.text);
    ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_ERR_NODE);
    const Diagnostic& d = agent.LastDiagnostic();
    std::vector<Cause> causes;
    for (const DiagnosticEntry& e : d.entries)
      causes.push_back(e.cause);
    EXPECT_EQ(causes, c.causes) << Describe(d);
    // The parse problems stand in text order, within the text.
    for (size_t i = 1; i + 1 < d.entries.size(); ++i)
      if (d.entries[i - 1].cause != Cause::Truncated) {
        EXPECT_LE(d.entries[i - 1].offset, d.entries[i].offset) << i;
      }
    // The last entry says the call failed on it; the parser's message is
    // GetParseError()'s, the path of no value.
    EXPECT_EQ(d.entries.back().effect, Effect::Failed);
    EXPECT_TRUE(d.entries.back().path.empty()) << Describe(d);
    for (const DiagnosticEntry& e : d.entries)
      EXPECT_STREQ(e.field, "") << Describe(d);  // no parse problem concerns a record field
  }
}

TEST(Diagnostic, ParseProblemNamesTheElementAndWhereItStarted) {
  const varo::WString text = W("<boot>\n<cmd>1</cmd>\n<data>\n  <v>abc");
  CCltProtocol agent;
  ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_ERR_NODE);
  const Diagnostic& d = agent.LastDiagnostic();
  ASSERT_GE(d.entries.size(), 2u) << Describe(d);
  EXPECT_EQ(d.entries[0].cause, Cause::Truncated);
  EXPECT_EQ(U8(d.entries[0].path), "v");  // the element that was cut
  const DiagnosticEntry* v = nullptr;
  for (const DiagnosticEntry& e : d.entries)
    if (e.cause == Cause::UnendedElement && U8(e.path) == "v") v = &e;
  ASSERT_NE(v, nullptr) << Describe(d);
  EXPECT_EQ(v->line, 4u);
  EXPECT_EQ(v->column, 3u);
}

// The envelope, the lists, the buffers and the server's reads.
TEST(Diagnostic, MessagesListsBuffersAndDestinations) {
  {
    CCltProtocol agent;  // a message without its command code
    const varo::WString text = W("<boot><ver>1</ver><data/></boot>");
    EXPECT_EQ(agent.ParseInit(text.c_str(), 1), PTC_ERR_NODE);
    ASSERT_EQ(agent.LastDiagnostic().entries.size(), 1u) << Describe(agent.LastDiagnostic());
    EXPECT_EQ(agent.LastDiagnostic().entries[0].cause, Cause::NoCommand);
    EXPECT_EQ(agent.LastDiagnostic().entries[0].offset, 0u);
  }
  {
    CCltProtocol console;  // an answer of another command
    const varo::WString text = W("<boot><cmd>5</cmd><result>0</result><data/></boot>");
    tagTermSWInfo records[2];
    uint32_t count = 2;
    EXPECT_EQ(console.GetTermSWInfoResponseParam(text.c_str(), 1, records, count), PTC_ERR_CMD);
    const DiagnosticEntry* e = EntryFor(console.LastDiagnostic(), "cmd");
    ASSERT_NE(e, nullptr) << Describe(console.LastDiagnostic());
    EXPECT_EQ(e->cause, Cause::WrongCommand);
    EXPECT_EQ(e->value, 5u);
    EXPECT_EQ(e->limit, static_cast<uint64_t>(CMD_SW_INFO));
  }
  {
    CCltProtocol console;  // a message into a buffer too small
    console.StartMessage(7);
    char buffer[16];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(console.GetProtocolBuf(buffer, length), PTC_ERR_BUFFER);
    ASSERT_EQ(console.LastDiagnostic().entries.size(), 1u) << Describe(console.LastDiagnostic());
    const DiagnosticEntry& e = console.LastDiagnostic().entries[0];
    EXPECT_EQ(e.cause, Cause::BufferTooSmall);
    uint32_t required = 0;
    std::memcpy(&required, buffer, 4);
    EXPECT_EQ(e.value, required);
    EXPECT_EQ(e.limit, 16u);
  }
  {
    CSrvProtocol server;  // the destination list's reads
    const varo::WString text =
        W("<boot><cmd>7</cmd><data><dest type=\"2\"><d>192.168.1.1</d><d>192.168.2.9</d>"
          "<d>1234567890123456</d></dest></data></boot>");
    int32_t cmd = 0;
    uint8_t type = 0;
    uint32_t count = 0;
    ASSERT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
    EXPECT_TRUE(server.LastDiagnostic().empty());
    uint32_t first = 0, last = 0;
    EXPECT_EQ(server.GetIPSeg(1, first, last), PTC_ERR_SEGMENT);
    ASSERT_EQ(server.LastDiagnostic().entries.size(), 1u) << Describe(server.LastDiagnostic());
    EXPECT_EQ(server.LastDiagnostic().entries[0].cause, Cause::OddIndex);
    EXPECT_EQ(U8(server.LastDiagnostic().entries[0].path), "dest");
    EXPECT_EQ(server.LastDiagnostic().entries[0].value, 1u);  // the index
    EXPECT_EQ(server.GetIPSeg(0, first, last), PTC_ERR_VALUE);
    const DiagnosticEntry* range = EntryFor(server.LastDiagnostic(), "dest\\d");
    ASSERT_NE(range, nullptr) << Describe(server.LastDiagnostic());
    EXPECT_EQ(range->cause, Cause::DifferentNetwork);
    ExpectAtTag(*range, text, "<d>192.168.2.9");
    varo::DWordArray values;
    EXPECT_EQ(server.GetAllDest(2, &values), PTC_OK);
    EXPECT_EQ(server.GetAllDest(3, &values), PTC_ERR_BUFFER);
    const DiagnosticEntry* tooLong = EntryFor(server.LastDiagnostic(), "dest\\d");
    ASSERT_NE(tooLong, nullptr) << Describe(server.LastDiagnostic());
    EXPECT_EQ(tooLong->cause, Cause::TooLong);
    EXPECT_EQ(tooLong->value, 16u);
    EXPECT_EQ(tooLong->limit, 16u);
    EXPECT_EQ(server.GetAllDest(4, &values), PTC_ERR_BUFFER);  // stops at the long one
    const varo::WString noDest = W("<boot><cmd>7</cmd><data/></boot>");
    EXPECT_EQ(server.GetProtocolHeadInfo(noDest.c_str(), 1, cmd, type, count), PTC_ERR_MISSING);
    const DiagnosticEntry* absent = EntryFor(server.LastDiagnostic(), "dest");
    ASSERT_NE(absent, nullptr) << Describe(server.LastDiagnostic());
    EXPECT_EQ(absent->cause, Cause::Absent);
  }
  {
    CSrvProtocol server;  // a position past the list's end
    const varo::WString text =
        W("<boot><cmd>7</cmd><data><dest><d>1</d><d>2</d></dest></data></boot>");
    int32_t cmd = 0;
    uint8_t type = 0;
    uint32_t count = 0;
    ASSERT_EQ(server.GetProtocolHeadInfo(text.c_str(), 1, cmd, type, count), PTC_OK);
    varo::DWordArray values;
    EXPECT_EQ(server.GetAllDest(3, &values), PTC_ERR_NODE);
    const DiagnosticEntry* past = EntryFor(server.LastDiagnostic(), "dest");
    ASSERT_NE(past, nullptr) << Describe(server.LastDiagnostic());
    EXPECT_EQ(past->cause, Cause::NoSuchPosition);
    EXPECT_EQ(past->value, 2u);
    EXPECT_EQ(past->limit, 2u);
  }
}

// Items continued on a document that holds no message, and its bytes.
TEST(Diagnostic, ContinuationWithoutEnvelope) {
  IEParamInfo info{};
  info.user[0] = 'u';
  CCltProtocol console;
  EXPECT_EQ(console.SetIEItemParam(7, 2, &info), PTC_OK);
  ASSERT_EQ(console.LastDiagnostic().entries.size(), 1u) << Describe(console.LastDiagnostic());
  EXPECT_EQ(console.LastDiagnostic().entries[0].cause, Cause::NoEnvelope);
  char buffer[4096];
  uint32_t length = sizeof buffer;
  EXPECT_EQ(console.GetProtocolBuf(buffer, length), PTC_OK);
  ASSERT_EQ(console.LastDiagnostic().entries.size(), 1u);
  EXPECT_EQ(console.LastDiagnostic().entries[0].cause, Cause::NoEnvelope);
  // Started with item 1, continued with item 2: nothing to say.
  EXPECT_EQ(console.SetIEItemParam(7, 1, &info), PTC_OK);
  EXPECT_EQ(console.SetIEItemParam(7, 2, &info), PTC_OK);
  EXPECT_TRUE(console.LastDiagnostic().empty()) << Describe(console.LastDiagnostic());
}

// The heartbeat converts the received bytes itself: its entries give the
// offset in those bytes too.
// A heartbeat whose serial number is too long (20 units), with the
// manufacturer given; its wide text into `wide`, its ANSI bytes returned.
std::string HeartBeatWithLongSerial(const char* manu, varo::WString& wide) {
  CCltProtocol sender;
  sender.StartMessage(CMD_HEARTBEAT);
  sender.SetParamString(W("manu").c_str(), W(manu).c_str());
  sender.SetParamString(W("type").c_str(), W("t").c_str());
  sender.SetParamString(W("sn").c_str(), W("12345678901234567890").c_str());
  sender.SetParamString(W("mac").c_str(), W("m").c_str());
  wide = sender.GetDocText();
  return varo::WideToAnsi(wide.data(), wide.size());
}

TEST(Diagnostic, HeartBeatGivesByteOffsets) {
  varo::WString wide;
  const std::string bytes = HeartBeatWithLongSerial("联想联想", wide);
  CCltProtocol agent;
  varo::WString manu, type, sn, mac;
  ASSERT_EQ(agent.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), manu, type,
                                   sn, mac),
            PTC_ERR_MISSING);
  varo::Diagnostic d;
  agent.CopyDiagnostic(d);
  const DiagnosticEntry* e = EntryFor(d, "sn");
  ASSERT_NE(e, nullptr) << Describe(d);
  EXPECT_EQ(e->cause, Cause::TooLong);
  ExpectAtTag(*e, wide, "<sn ");
  EXPECT_EQ(e->byteOffset, static_cast<int64_t>(bytes.find("<sn ")));
  EXPECT_GT(e->byteOffset, static_cast<int64_t>(e->offset));  // the double-byte manu before it
}

// One value of each record-read message corrupted: the diagnostic names that
// value and nothing else.
TEST(Diagnostic, CorruptedValueOfEveryCatalogueMessageIsNamed) {
  using varo::detail::Block;
  using varo::detail::Field;
  using varo::detail::Layout;
  using varo::detail::Message;
  using varo::detail::Store;
  int checked = 0;
  for (const Message& m : varo::detail::Messages()) {
    if (m.ops.set == nullptr || m.ops.get == nullptr) continue;
    SCOPED_TRACE(m.name);
    std::vector<uint64_t> record((m.recordSize + 7) / 8 + 1, 0);
    unsigned char* base = reinterpret_cast<unsigned char*>(record.data());
    for (const Block& b : m) {
      FillPlain(base + b.recordOffset, *b.table);
      if (b.maxItems != 0) std::memset(base + b.countOffset, 1, b.countSize);
    }
    CCltProtocol console;
    ASSERT_EQ(m.ops.set(console, 7, 1, record.data()), PTC_OK);
    const varo::WString sent = console.GetDocText();
    // What the read says of the message as built (a key the builder leaves
    // out by its own rule): the corrupted reads say that and one thing more.
    const auto pathsOfRead = [&](const varo::WString& text) {
      CCltProtocol agent;
      EXPECT_EQ(agent.ParseInit(text.c_str(), 1), PTC_OK);
      std::vector<uint64_t> out(record.size(), 0);
      m.ops.get(agent, 1, out.data());
      std::set<std::string> paths;
      for (const DiagnosticEntry& e : agent.LastDiagnostic().entries)
        if (e.cause != Cause::EntryDropped && e.cause != Cause::NoEntries) paths.insert(U8(e.path));
      return std::make_pair(paths, agent.LastDiagnostic());
    };
    const std::set<std::string> clean = pathsOfRead(sent).first;
    for (const Block& b : m) {
      const std::string item = b.layout == Layout::ItemsFromOne    ? "item1\\"
                               : b.layout == Layout::ItemsFromZero ? "item0\\"
                                                                   : "";
      const std::string prefix = (b.section[0] != 0 ? U8(b.section) + "\\" : "") + item;
      for (const Field& f : *b.table) {
        if (!f.written || f.key[0] == 0) continue;
        const std::string key = U8(f.key);
        // A text one unit too long for its read, a number with a letter after it.
        const std::string value = f.store == Store::Text ? std::string(f.capacity, 'z') : "7x";
        const varo::WString text = WithValue(sent, key, value.c_str());
        if (text.empty()) continue;  // a literal or nested key
        SCOPED_TRACE(prefix + key);
        const auto read = pathsOfRead(text);
        std::set<std::string> added;
        for (const std::string& path : read.first)
          if (clean.count(path) == 0) added.insert(path);
        EXPECT_EQ(added, std::set<std::string>{prefix + key}) << Describe(read.second);
        for (const DiagnosticEntry& e : read.second.entries)
          if (U8(e.path) == prefix + key) ExpectAtTag(e, text, "<" + key + " ");
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 100);
}

// A call with more to say than 10,000 entries keeps 9,999 and counts the
// rest in its last entry, the parser's uncounted problems included.
TEST(Diagnostic, AtMostTenThousandEntriesTheLastCountingTheRest) {
  struct Case {
    size_t strays;
    size_t entries;  // the diagnostic's entries
    uint64_t more;   // the More entry's count, 0: none
  };
  // Each stray end tag is one entry, the failure one more; the failure
  // stays, last before the count.
  const Case cases[] = {{9998, 9999, 0}, {9999, 9999, 1}, {20000, 9999, 10002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strays);
    varo::WString text = W("<boot><cmd>1</cmd><data>");
    text += varo_hostile::Repeat("</x>", c.strays);
    text += W("</data></boot>");
    CCltProtocol agent;
    ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_ERR_NODE);
    const Diagnostic& d = agent.LastDiagnostic();
    ASSERT_EQ(d.entries.size(), c.more == 0 ? c.entries : c.entries + 1);
    ASSERT_LE(d.entries.size(), 10000u);
    if (c.more == 0) {
      EXPECT_EQ(d.entries.back().cause, Cause::NotWellFormed);
    } else {
      EXPECT_EQ(d.entries.back().cause, Cause::More);
      EXPECT_EQ(d.entries[d.entries.size() - 2].cause, Cause::NotWellFormed);
      EXPECT_EQ(d.entries.back().value, c.more);
      EXPECT_NE(varo::FormatDiagnosticEntry(d.entries.back()).find(std::to_string(c.more)),
                std::string::npos);
    }
  }
}

// Items read from the last to the first, each diagnostic read after its
// call, over a text whose lines pass the line table's stride: every entry
// stands at its line and column.
TEST(Diagnostic, LinesAndColumnsInAnyReadOrder) {
  CCltProtocol console;
  IEParamInfo info{};
  constexpr uint32_t kItems = 300;
  for (uint32_t n = 1; n <= kItems; ++n) {
    roundtrip::Fill(&info, *varo::detail::FindMessage("browser_policy")->blocks[0].table,
                    roundtrip::Texts::Typical, n);
    // Every seventh item has a home page long enough to stretch its line.
    const size_t home = n % 7 == 0 ? 1000 : 10;
    for (size_t k = 0; k < home; ++k)
      info.home_page[k] = 'h';
    info.home_page[home] = 0;
    ASSERT_EQ(console.SetIEItemParam(7, n, &info), PTC_OK);
  }
  varo::WString text = console.GetDocText();
  // Each item loses its b_key: one Absent entry per read, at its item.
  for (size_t at; (at = text.find(W("<b_key "))) != varo::WString::npos;)
    text.erase(at, text.find(W("</b_key>"), at) + 8 - at);
  CCltProtocol agent;
  ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_OK);
  for (uint32_t n = kItems; n >= 1; --n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(agent.GetIEParam(n, &info), PTC_OK);
    const Diagnostic& d = agent.LastDiagnostic();
    const DiagnosticEntry* e = EntryFor(d, "prm_ie\\item" + std::to_string(n) + "\\b_key");
    ASSERT_NE(e, nullptr) << Describe(d);
    ExpectAtTag(*e, text, "<item" + std::to_string(n) + " ");
  }
}

// Failing calls over and over keep no more than the largest diagnostic
// they made: entries and their spares only change places.
TEST(Diagnostic, FailingCallsKeepNoMemory) {
  TermHWInfo hardware{};
  TermMemoryInfo memory{};
  memory.ram_type[0] = 'D';
  memory.ram_size = 4096;
  hardware.memories = &memory;
  hardware.memoryCount = 1;
  CCltProtocol terminal;
  char bytes[4096];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(terminal.SetTermHWInfoResponseParam(bytes, length, &hardware), PTC_OK);
  const varo::WString memoryAnswer = WithValue(terminal.GetDocText(), "ram_type", nullptr);
  TermBaseInfo base{};
  FillPlain(&base, *varo::detail::FindMessage("base_info")->blocks[0].table);
  length = sizeof bytes;
  ASSERT_EQ(terminal.SetTermBaseInfoResponseParam(bytes, length, &base), PTC_OK);
  const varo::WString baseAnswer = WithValue(terminal.GetDocText(), "ie_version", nullptr);
  ASSERT_FALSE(memoryAnswer.empty());
  ASSERT_FALSE(baseAnswer.empty());

  CCltProtocol console;
  ASSERT_EQ(console.TermHWInfoResponseInit(memoryAnswer.c_str(), 1), PTC_OK);
  const auto kept = [&] {
    const varo::detail::DiagnosticState& state = varo::detail::Own(console).diagnostics;
    return state.spare.size() + state.last.entries.size();
  };
  size_t most = 0;
  for (int round = 0; round < 2000; ++round) {
    TermMemoryInfo records[2];
    uint32_t count = 2;
    console.TermHWInfoResponseInit(memoryAnswer.c_str(), 1);
    console.GetTermMemoryResponseParam(records, count);
    TermBaseInfo read{};
    console.GetTermBaseInfoResponseParam(baseAnswer.c_str(), 1, &read);
    EXPECT_EQ(console.ParseInit(nullptr, 1), PTC_ERR_PARAM);
    if (round == 0) most = kept();
    ASSERT_LE(kept(), most) << "round " << round;
  }
  EXPECT_GT(most, 0u);
}

// Byte offsets where the library converted the bytes itself: exact up to
// the first byte that does not convert back, -1 from there on.
TEST(Diagnostic, ByteOffsetsUpToTheFirstByteThatDoesNotComeBack) {
  struct Case {
    const char* name;
    bool utf8;
    std::string before, after;  // around <x>, the entry's place (a second root after it)
    int64_t xByte;              // <x>'s byte offset in the diagnostic
  };
  const std::string head = "<boot><cmd>1</cmd><data>";
  const std::string tail = "</data></boot><y/>";
  const Case cases[] = {
      {"ANSI, an invalid pair after the place", false, "", "\x81\xFF", 24},
      {"ANSI, an invalid pair before the place", false, "\x81\xFF", "", -1},
      {"ANSI, double-byte text before the place", false, "\xD5\xC5\xC8\xFD", "", 28},
      {"UTF-8, beyond the BMP before the place", true, "\xF0\x9F\x98\x80", "", 28},
      {"UTF-8, an invalid byte after the place", true, "", "\xFF", 24},
      {"UTF-8, an invalid byte before the place", true, "\xFF", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // <x> unended inside data: an entry at its place.
    const std::string bytes = head + c.before + "<x>" + c.after + tail;
    CCltProtocol agent;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(c.utf8 ? agent.ParseInitUtf8(bytes.data(), n) : agent.ParseInitAnsi(bytes.data(), n),
              PTC_ERR_NODE);
    const Diagnostic& d = agent.LastDiagnostic();
    const DiagnosticEntry* x = EntryFor(d, "x");
    ASSERT_NE(x, nullptr) << Describe(d);
    EXPECT_EQ(x->byteOffset, c.xByte) << Describe(d);
    for (const DiagnosticEntry& e : d.entries)
      if (e.offset != DiagnosticEntry::kNowhere && e.offset < x->offset) {
        EXPECT_EQ(e.byteOffset, static_cast<int64_t>(e.offset)) << Describe(d);  // ASCII before
      }
  }
  // The heartbeat: an invalid pair shifts nothing, the places after it
  // have no byte offset.
  varo::WString wide;
  std::string bytes = HeartBeatWithLongSerial("M", wide);
  bytes.replace(bytes.find(">M<") + 1, 1, "\x81\xFF");
  CCltProtocol agent;
  varo::WString manu, type, sn, mac;
  ASSERT_EQ(agent.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), manu, type,
                                   sn, mac),
            PTC_ERR_MISSING);
  const DiagnosticEntry* e = EntryFor(agent.LastDiagnostic(), "sn");
  ASSERT_NE(e, nullptr) << Describe(agent.LastDiagnostic());
  EXPECT_EQ(e->byteOffset, -1);
}

// The line of an entry: its field always shown, the figures in place; the
// line of a diagnostic: the words of the status for the cause at hand.
TEST(Diagnostic, FormatsFieldsFiguresAndTheOutcome) {
  DiagnosticEntry e;
  SetPathForTest(e, "prm_ie\\item2\\home_page");
  e.field = "home_page";
  e.cause = Cause::TooLong;
  e.effect = Effect::Emptied;
  e.value = 1100;
  e.limit = 1024;
  EXPECT_EQ(varo::FormatDiagnosticEntry(e),
            "prm_ie\\item2\\home_page (home_page): too long, 1100 units for a capacity of 1024, "
            "emptied");
  e.cause = Cause::Negative;
  e.effect = Effect::Replaced;
  e.value = 1;
  e.stored = 0xFFFFFFFFu;
  EXPECT_NE(varo::FormatDiagnosticEntry(e).find("-1, read as 4294967295"), std::string::npos)
      << varo::FormatDiagnosticEntry(e);

  struct Case {
    const char* name;
    std::function<int32_t(CCltProtocol&)> call;
    const char* outcome;
  };
  const varo::WString kill =
      W("<boot><cmd>5</cmd><data><param><pid type=\"i\">9</pid></param>"
        "</data></boot>");
  const Case cases[] = {
      {"a policy read of a kill command",
       [&](CCltProtocol& c) {
         c.ParseInit(kill.c_str(), 1);
         IEParamInfo info{};
         return c.GetIEParam(1, &info);
       },
       "required value absent"},
      {"a null record", [](CCltProtocol& c) { return c.GetIEParam(1, nullptr); },
       "null pointer, or zero length, count or capacity"},
      {"a cut text",
       [](CCltProtocol& c) { return c.ParseInit(W("<boot><cmd>1</cmd>").c_str(), 1); },
       "text not well formed"},
      {"a name that is no name",
       [](CCltProtocol& c) { return c.SetParamString(W("a b").c_str(), W("v").c_str()); },
       "not an XML name"},
      {"success", [](CCltProtocol& c) { return c.StartMessage(7); }, "success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol object;
    c.call(object);
    EXPECT_STREQ(varo::DescribeOutcome(object.LastDiagnostic()), c.outcome);
    EXPECT_EQ(varo::FormatDiagnostic(object.LastDiagnostic())
                  .find(std::string(object.LastDiagnostic().operation) + ": " + c.outcome),
              0u);
  }
  // DescribeStatus stays the status alone, with every cause it has.
  EXPECT_NE(std::string(varo::DescribeStatus(PTC_ERR_MISSING)).find("destination list"),
            std::string::npos);
}

// A reference that resolves to nothing stays in the value as text, and is
// noted once per value, at the first; a parse problem names no field.
TEST(Diagnostic, BadReferencesAndUnterminatedTags) {
  varo::WString text = WithValue(BrowserItem(), "home_page", "a&amp;x;&#;b&lt;&#65;&AElig;");
  CCltProtocol agent;
  ASSERT_EQ(agent.ParseInit(text.c_str(), 1), PTC_OK);
  IEParamInfo info{};
  ASSERT_EQ(agent.GetIEParam(1, &info), PTC_OK);
  EXPECT_EQ(U8(info.home_page), "a&x;&#;b<A\xC3\x86");
  const DiagnosticEntry* e = EntryFor(agent.LastDiagnostic(), "prm_ie\\item1\\home_page");
  ASSERT_NE(e, nullptr) << Describe(agent.LastDiagnostic());
  EXPECT_EQ(e->cause, Cause::BadReference);
  EXPECT_EQ(e->effect, Effect::Noted);
  EXPECT_EQ(e->value, 1u);  // "&#;": "&amp;x;" is "&x;" only once decoded
  EXPECT_EQ(e->offset, text.find(W("&#;")));
  ASSERT_EQ(agent.GetParamItems(W("prm_ie").c_str(), nullptr), PTC_ERR_PARAM);
  ASSERT_EQ(agent.ParseInit(BrowserItem().c_str(), 1), PTC_OK);
  ASSERT_EQ(agent.GetIEParam(1, &info), PTC_OK);
  EXPECT_TRUE(agent.LastDiagnostic().empty()) << Describe(agent.LastDiagnostic());

  const varo::WString cut = W("<boot><cmd>1</cmd><data><value type=");
  ASSERT_EQ(agent.ParseInit(cut.c_str(), 1), PTC_ERR_NODE);
  const Diagnostic& d = agent.LastDiagnostic();
  const DiagnosticEntry* tag = nullptr;
  for (const DiagnosticEntry& entry : d.entries) {
    EXPECT_STREQ(entry.field, "");
    if (entry.cause == Cause::Unterminated) tag = &entry;
  }
  ASSERT_NE(tag, nullptr) << Describe(d);
  EXPECT_EQ(U8(tag->path), "value");
  EXPECT_EQ(tag->offset, cut.find(W("<value")));
  EXPECT_EQ(U8(d.entries.front().path), "data");  // the cut: the innermost element left open
}

// The policy builders keep their statuses and say what their reader will
// refuse or replace, and when an item continues a message of another
// command; a list over its limit names the count and the limit.
TEST(Diagnostic, PolicyBuildersSayWhatTheirReaderWillRefuse) {
  IEParamInfo info{};
  FillPlain(&info, *varo::detail::FindMessage("browser_policy")->blocks[0].table);
  CCltProtocol console;
  ASSERT_EQ(console.SetIEItemParam(7, 1, &info), PTC_OK);
  EXPECT_TRUE(console.LastDiagnostic().empty()) << Describe(console.LastDiagnostic());
  info.user[0] = 0;  // required: the reader gives PTC_ERR_MISSING
  ASSERT_EQ(console.SetIEItemParam(7, 2, &info), PTC_OK);
  const DiagnosticEntry* user = EntryFor(console.LastDiagnostic(), "prm_ie\\item2\\user");
  ASSERT_NE(user, nullptr) << Describe(console.LastDiagnostic());
  EXPECT_EQ(user->cause, Cause::Empty);
  EXPECT_EQ(user->effect, Effect::Noted);
  EXPECT_STREQ(user->field, "user");
  EXPECT_EQ(console.LastDiagnostic().entries.size(), 1u) << Describe(console.LastDiagnostic());
  IEParamInfo read{};
  EXPECT_EQ(console.GetIEParam(2, &read), PTC_ERR_MISSING);  // as said

  // A text too long for its read, by the row-by-row writer of a repeated item.
  FillPlain(&info, *varo::detail::FindMessage("browser_policy")->blocks[0].table);
  std::fill(std::begin(info.home_page), std::end(info.home_page), varo::WChar{'h'});
  ASSERT_EQ(console.SetIEItemParam(7, 2, &info), PTC_OK);
  const DiagnosticEntry* home = EntryFor(console.LastDiagnostic(), "prm_ie\\item2\\home_page");
  ASSERT_NE(home, nullptr) << Describe(console.LastDiagnostic());
  EXPECT_EQ(home->cause, Cause::TooLong);
  EXPECT_EQ(home->value, 1024u);
  EXPECT_EQ(home->limit, 1024u);

  // Items continuing a heartbeat, and another command's list.
  FillPlain(&info, *varo::detail::FindMessage("browser_policy")->blocks[0].table);
  CCltProtocol agent;
  char bytes[512];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(agent.SetHeartBeatParam(bytes, length, W("M").c_str(), W("T").c_str(), W("S").c_str(),
                                    W("00-11-22-33-44-55").c_str()),
            PTC_OK);
  ASSERT_EQ(agent.SetIEItemParam(7, 2, &info), PTC_OK);
  const DiagnosticEntry* cmd = EntryFor(agent.LastDiagnostic(), "cmd");
  ASSERT_NE(cmd, nullptr) << Describe(agent.LastDiagnostic());
  EXPECT_EQ(cmd->cause, Cause::WrongCommand);
  EXPECT_EQ(cmd->effect, Effect::Noted);
  EXPECT_EQ(cmd->value, static_cast<uint64_t>(CMD_HEARTBEAT));
  EXPECT_EQ(cmd->limit, 7u);
  ASSERT_EQ(agent.SetIEItemParam(7, 3, &info), PTC_OK);  // the same list goes on: said once
  EXPECT_TRUE(agent.LastDiagnostic().empty()) << Describe(agent.LastDiagnostic());
  DesktopParamInfo desktop{};
  FillPlain(&desktop, *varo::detail::FindMessage("desktop_policy")->blocks[0].table);
  ASSERT_EQ(console.SetDesktopItemParam(7, 2, &desktop), PTC_OK);  // a browser message
  const DiagnosticEntry* section = EntryFor(console.LastDiagnostic(), "prm_desktop");
  ASSERT_NE(section, nullptr) << Describe(console.LastDiagnostic());
  EXPECT_EQ(section->cause, Cause::Absent);

  // A list over its limit, and a list read into too few records.
  usbInfo usb{};
  usb.count = 11;
  EXPECT_EQ(console.SetUsbCtrlParam(7, &usb), PTC_ERR_PARAM);
  ASSERT_EQ(console.LastDiagnostic().entries.size(), 1u) << Describe(console.LastDiagnostic());
  const DiagnosticEntry& over = console.LastDiagnostic().entries[0];
  EXPECT_EQ(over.cause, Cause::TooManyEntries);
  EXPECT_EQ(over.value, 11u);
  EXPECT_EQ(over.limit, 10u);
  EXPECT_NE(varo::FormatDiagnostic(console.LastDiagnostic()).find("11 entries where 10 fit"),
            std::string::npos)
      << Describe(console.LastDiagnostic());
  tagTermSWInfo software[3] = {};
  for (tagTermSWInfo& sw : software)
    sw.sw_name[0] = 's';
  std::vector<char> answerBytes(8192);
  length = static_cast<uint32_t>(answerBytes.size());
  ASSERT_EQ(agent.SetTermSWInfoResponseParam(answerBytes.data(), length, software, 3), PTC_OK);
  const varo::WString answer = agent.GetDocText();
  uint32_t room = 2;
  EXPECT_EQ(console.GetTermSWInfoResponseParam(answer.c_str(), 1, software, room), PTC_ERR_BUFFER);
  const DiagnosticEntry& many = console.LastDiagnostic().entries.at(0);
  EXPECT_EQ(many.cause, Cause::TooManyEntries);
  EXPECT_EQ(many.value, 3u);  // entries
  EXPECT_EQ(many.limit, 2u);  // records
}

}  // namespace
