// The protocol core: envelope, serialization, parameter tree and the object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/object_state.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;
using varo_test::State;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";

// The document text is wide; UTF-8 lets the tests compare it with ordinary literals.
std::string Text(const CPtcXml& doc) {
  return U8(doc.GetDocText());
}

// ---- Envelope ----

TEST(Envelope, BaseDataRequestLayout) {
  CCltProtocol p;
  p.StartMessage(16);
  // A branch without children is written as an open and a close tag on one line, unlike the
  // <data/> of a message without parameters.
  p.SetParamBranch(W("prm_base").c_str());
  const std::string expected =
      kDeclaration +
      "<boot>\r\n<ver>1.0</ver>\r\n<cmd>16</cmd>\r\n<data>\r\n<param>\r\n"
      "<prm_base type=\"r\"></prm_base>\r\n</param>\r\n</data>\r\n</boot>\r\n";
  EXPECT_EQ(Text(p), expected);
  EXPECT_EQ(p.GetDocText().size(), 155u);
  char bytes[200];
  uint32_t length = sizeof bytes;
  ASSERT_EQ(p.SerializeAnsi(bytes, length), PTC_OK);
  // The text is plain ASCII, so its 155 units become 155 bytes, and the terminator makes 156.
  EXPECT_EQ(length, 156u);
  EXPECT_EQ(std::string(bytes), expected);
}

TEST(Envelope, CommandCodesTravelAsSignedBytes) {
  struct Case {
    // The code is cut to its low 8 bits and read as signed: 200 gives 200 - 256 = -56, and 272
    // gives 16.
    int32_t given, travels;
  } cases[] = {{7, 7}, {127, 127}, {128, -128}, {200, -56}, {255, -1}, {256 + 16, 16}, {-1, -1}};
  for (const Case& c : cases) {
    CPtcParse p;
    p.StartMessage(c.given);
    int32_t cmd = 0;
    ASSERT_EQ(p.GetCmd(cmd), PTC_OK);
    EXPECT_EQ(cmd, c.travels) << c.given;
  }
}

TEST(Envelope, ResultFollowsCmdAndIsReplaced) {
  CPtcParse p;
  p.StartMessage(7);
  p.SetResult(0);
  // The result goes between cmd and data, although data was already there when it was set.
  EXPECT_EQ(Text(p), kDeclaration +
                         "<boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>\r\n<result>0</result>\r\n"
                         "<data/>\r\n</boot>\r\n");
  // The value is written as a signed 32-bit number, so the largest unsigned one travels as -1.
  p.SetResult(4294967295u);
  int32_t result = 0;
  ASSERT_EQ(p.GetResult(result), PTC_OK);
  EXPECT_EQ(result, -1);
  // The first match of the new element is also the last result tag, so the old result was replaced
  // and not joined by a second one.
  EXPECT_EQ(Text(p).find("<result>-1</result>"), Text(p).rfind("<result>"));
  // A root without cmd gets result as its last child; no element: unchanged.
  ASSERT_TRUE(p.SetDocText(W("<r><a/></r>").c_str()));
  p.SetResult(3);
  EXPECT_EQ(Text(p), "<r><a/><result>3</result>\r\n</r>");
  // A null text empties the document; setting a result then has no root to attach to.
  p.SetDocText(nullptr);
  p.SetResult(3);
  EXPECT_EQ(Text(p), "");
}

TEST(Envelope, TwoStartsLeaveOneMessage) {
  CPtcParse once, twice;
  once.StartMessage(5);
  twice.StartMessage(5);
  // This parameter must be gone after the second start, or the two texts would differ.
  twice.SetParamInt(W("x").c_str(), 1);
  twice.StartMessage(5);
  EXPECT_EQ(once.GetDocText(), twice.GetDocText());
}

TEST(Envelope, SerializeCapacities) {
  CPtcParse p;
  p.StartMessage(7);
  p.SetParamString(W("name").c_str(), W("中文").c_str());  // 2 characters, 4 bytes
  // The two Chinese characters count as 2 units in the text but need 4 bytes: take 2 off, add 4,
  // then 1 for the terminator.
  const uint32_t required = static_cast<uint32_t>(p.GetDocText().size()) - 2 + 4 + 1;
  // The eight spare bytes act as a guard zone, so a write beyond the stated capacity is seen.
  std::vector<char> buffer(required + 8, 'x');
  uint32_t length = required;
  ASSERT_EQ(p.SerializeAnsi(buffer.data(), length), PTC_OK);
  EXPECT_EQ(length, required);
  EXPECT_EQ(buffer[required - 1], '\0');
  EXPECT_EQ(buffer[required], 'x');  // nothing past the capacity

  std::fill(buffer.begin(), buffer.end(), 'x');
  // One byte short is already refused: there is no partial text and no text without its
  // terminator.
  length = required - 1;
  ASSERT_EQ(p.SerializeAnsi(buffer.data(), length), PTC_ERR_BUFFER);
  // The needed size is not returned in length. It goes into the first four bytes of the buffer,
  // and the fifth byte shows that nothing else is written.
  EXPECT_EQ(length, required - 1);
  uint32_t reported = 0;
  std::memcpy(&reported, buffer.data(), 4);
  EXPECT_EQ(reported, required);
  EXPECT_EQ(buffer[4], 'x');

  // Three bytes cannot hold the four-byte size, so the buffer must stay as it is and the caller
  // learns only the status.
  char small[3] = {'x', 'x', 'x'};
  length = 3;
  EXPECT_EQ(p.SerializeAnsi(small, length), PTC_ERR_BUFFER);
  EXPECT_EQ(std::string(small, 3), "xxx");
  length = 0;
  EXPECT_EQ(p.SerializeAnsi(small, length), PTC_ERR_PARAM);
  length = 10;
  EXPECT_EQ(p.SerializeAnsi(nullptr, length), PTC_ERR_PARAM);
  // A capacity that is negative as a signed number is too small.
  length = 0x80000000u;
  EXPECT_EQ(p.SerializeAnsi(buffer.data(), length), PTC_ERR_BUFFER);
}

// ---- Parameter tree ----

TEST(ParamTree, BranchesAreSharedAndValuesReplaced) {
  CPtcParse p;
  p.StartMessage(7);
  p.SetParamString(W("a\\b").c_str(), W("1").c_str());
  p.SetParamString(W("a\\c").c_str(), W("2").c_str());
  // Replaces b in its place: it stays in front of c, and its type changes from s to i.
  p.SetParamInt(W("a\\b").c_str(), 3);
  EXPECT_NE(
      Text(p).find("<param>\r\n<a type=\"r\">\r\n<b type=\"i\">3</b>\r\n<c type=\"s\">2</c>\r\n"
                   "</a>\r\n</param>"),
      std::string::npos)
      << Text(p);
  // CountChildren takes the path from the root, with data\param in front, while the parameter
  // setters start below param.
  EXPECT_EQ(p.CountChildren(W("data\\param\\a").c_str()), 2u);
  EXPECT_EQ(p.CountChildren(W("data\\param\\nothing").c_str()), 0u);
  // A branch written again loses its children.
  p.SetParamBranch(W("a").c_str());
  EXPECT_EQ(p.CountChildren(W("data\\param\\a").c_str()), 0u);
}

TEST(ParamTree, ValuesRoundTrip) {
  const std::string long5000(5000, 'z');
  struct Case {
    std::string value;
    // A '<' is escaped twice: the value a<b first becomes a&lt;b, and the document then escapes
    // the ampersand, giving a&amp;lt;b. Null leaves this check out.
    const char* held;  // as the document text holds it, when checked
    std::string readBack;
  } cases[] = {{"a<b", "a&amp;lt;b", "a<b"},
               // The unescape also turns a value's own "&lt;" into '<'.
               {"x&lt;y", "x&amp;lt;y", "x<y"},
               {"'\"&>", "&apos;&quot;&amp;&amp;gt;", "'\"&>"},
               {"中文 text", nullptr, "中文 text"},
               {"", nullptr, ""},
               {long5000, nullptr, long5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 20));
    CCltProtocol p;
    p.StartMessage(7);
    p.SetParamString(W("k").c_str(), W(c.value).c_str());
    if (c.held != nullptr) {
      EXPECT_NE(Text(p).find(std::string(">") + c.held + "</k>"), std::string::npos);
    }
    char bytes[16384];
    uint32_t length = sizeof bytes;
    ASSERT_EQ(p.GetProtocolBuf(bytes, length), PTC_OK);
    const varo::WString wide = varo::AnsiToWide(bytes, length - 1);
    // A second object reads the message, so the value must come from the bytes and not from
    // anything the writer remembers.
    CCltProtocol q;
    ASSERT_EQ(q.ParseInit(wide.c_str(), 1), PTC_OK);
    std::vector<varo::WChar> value(10240);
    // Neither 99 nor any other leftover may survive: reading a string has to set the type.
    uint8_t type = 99;
    ASSERT_EQ(q.GetParam(W("k").c_str(), type, value.data(), 10240), PTC_OK);
    EXPECT_EQ(U8(value.data()), c.readBack);
    EXPECT_EQ(type, PARAM_STRING);
  }
  // A value that itself holds "&lt;" reads back with '<' in its place.
  CPtcParse p;
  p.StartMessage(7);
  // The document's unescape turns the value into &lt;b&amp;lt; and the value's own pass makes it
  // <b&lt;. That pass does not look at its output again, or the end would become '<' too.
  ASSERT_TRUE(p.SetDocText(W("<boot><data><param><k type=\"s\">&amp;lt;b&amp;amp;lt;</k></param>"
                             "</data></boot>")
                               .c_str()));
  varo::WChar value[32];
  uint8_t type = 0;
  ASSERT_EQ(p.GetParam(W("k").c_str(), type, value, 32), PTC_OK);
  EXPECT_EQ(U8(value), "<b&lt;");
}

TEST(ParamTree, EveryTypeRoundTrips) {
  CPtcParse p;
  p.StartMessage(7);
  // The smallest number is the edge case, since its positive counterpart does not fit into an
  // int32_t.
  p.SetParamInt(W("i").c_str(), INT32_MIN);
  p.SetParamBool(W("b").c_str(), true);
  p.SetParamBranch(W("r").c_str());
  p.SetParam(W("f").c_str(), PARAM_FLOAT, W("1.5").c_str());
  // Writing an option again adds another option element instead of replacing the first. Its text
  // is escaped once more than a plain value, so x< is held as x&amp;amp;lt;.
  p.SetParam(W("o").c_str(), PARAM_OPTION, W("x<").c_str());
  p.SetParam(W("o").c_str(), PARAM_OPTION, W("y").c_str());
  // A type number without a letter of its own is written as an empty type attribute; the value is
  // kept.
  p.SetParam(W("u").c_str(), 9, W("v").c_str());
  EXPECT_NE(Text(p).find(
                "<o type=\"o\">\r\n<option>x&amp;amp;lt;</option>\r\n<option>y</option>\r\n</o>"),
            std::string::npos)
      << Text(p);
  EXPECT_NE(Text(p).find("<u type=\"\">v</u>"), std::string::npos);
  struct Case {
    const char* path;
    // The type expected after the read. 77 is the caller's starting value and means that the read
    // left it alone, as for b, o and u.
    uint8_t type;
    const char* value;
  } cases[] = {{"i", PARAM_INT, "-2147483648"},
               {"b", 77, "1"},  // "b" leaves the caller's type byte unchanged
               {"r", PARAM_BRANCH, ""},
               {"f", PARAM_FLOAT, "1.5"},
               {"o", 77, ""},
               {"u", 77, "v"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    varo::WChar value[32];
    // Set anew for each path, so a type from the previous read cannot pass for the current one.
    uint8_t type = 77;
    ASSERT_EQ(p.GetParam(W(c.path).c_str(), type, value, 32), PTC_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(U8(value), c.value);
  }
}

TEST(ParamTree, CapacityIsExact) {
  CPtcParse p;
  p.StartMessage(7);
  p.SetParamString(W("k").c_str(), W("abcd").c_str());
  varo::WChar buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  uint8_t type = 0;
  // Four characters need five units with the terminator. Four are refused before anything is
  // copied.
  EXPECT_EQ(p.GetParam(W("k").c_str(), type, buffer, 4), PTC_ERR_BUFFER);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(p.GetParam(W("k").c_str(), type, buffer, 5), PTC_OK);
  EXPECT_EQ(U8(buffer), "abcd");
  // The unit after the stated capacity of five must still be the filler.
  EXPECT_EQ(buffer[5], 'x');
  EXPECT_EQ(p.GetParam(W("k").c_str(), type, buffer, 0), PTC_ERR_BUFFER);
  // A missing name and a step below a plain value give the same error, so the status does not tell
  // which segment failed.
  EXPECT_EQ(p.GetParam(W("none").c_str(), type, buffer, 5), PTC_ERR_PATH);
  EXPECT_EQ(p.GetParam(W("k\\deeper").c_str(), type, buffer, 5), PTC_ERR_PATH);
}

TEST(ParamTree, PathsUseTheFirstOccurrence) {
  CPtcParse p;
  // Two siblings share the name item1, so a path alone cannot tell them apart.
  ASSERT_TRUE(p.SetDocText(W("<boot><data><param><s><item1><k>first</k></item1><item1><k>second</k>"
                             "</item1></s></param></data></boot>")
                               .c_str()));
  varo::WChar value[16];
  uint8_t type = 0;
  ASSERT_EQ(p.GetParam(W("s\\item1\\k").c_str(), type, value, 16), PTC_OK);
  EXPECT_EQ(U8(value), "first");
  // The write follows the same rule as the read: the first k changes and gains its type attribute,
  // while the second keeps its bare tag.
  p.SetParamString(W("s\\item1\\k").c_str(), W("new").c_str());
  EXPECT_NE(Text(p).find("<item1><k type=\"s\">new</k></item1><item1><k>second</k>"),
            std::string::npos)
      << Text(p);
  // FindPath's index selects a later occurrence of the last segment only.
  EXPECT_EQ(p.FindPath(W("data\\param\\s\\item1").c_str(), 1), PTC_OK);
  // A successful FindPath leaves the position on the element it found, so the position has to be
  // used before the next search moves it. The first child of the second item1 is its k.
  EXPECT_EQ(U8(p.GetElementData(p.GetRecord(p.GetCurrentPos()).firstChild)), "second");
  // The index starts at 0, so with two elements of that name 2 is already too far.
  EXPECT_EQ(p.FindPath(W("data\\param\\s\\item1").c_str(), 2), PTC_ERR_PATH);
}

TEST(ParamTree, WriteIntoEmptyDocument) {
  CPtcParse p;
  p.SetDocText(nullptr);
  // The setter creates each missing level down to the value, but no root element: data becomes the
  // top of the document.
  p.SetParamString(W("a\\b").c_str(), W("v").c_str());
  EXPECT_EQ(Text(p),
            "<data>\r\n<param>\r\n<a type=\"r\">\r\n<b type=\"s\">v</b>\r\n</a>\r\n</param>\r\n"
            "</data>\r\n");
  varo::WChar value[8];
  uint8_t type = 0;
  // Reading looks for data below a root. Here data itself is at the top, so the value just written
  // cannot be read back.
  EXPECT_EQ(p.GetParam(W("a\\b").c_str(), type, value, 8), PTC_ERR_PATH);
  // Without data the envelope gets one next to its root.
  ASSERT_TRUE(p.SetDocText(W("<boot><cmd>1</cmd></boot>").c_str()));
  // Again data is placed at the top level, after the closing boot tag, instead of inside boot.
  p.SetParamInt(W("k").c_str(), 1);
  EXPECT_EQ(Text(p),
            "<boot><cmd>1</cmd></boot><data>\r\n<param>\r\n<k type=\"i\">1</k>\r\n</param>\r\n"
            "</data>\r\n");
}

TEST(ParamTree, ChildrenAndItems) {
  CCltProtocol p;
  p.StartMessage(7);
  for (const char* item : {"item1", "item2", "item3"})
    p.SetParamString((W("sec\\") + W(item) + W("\\user")).c_str(), W("u").c_str());
  EXPECT_EQ(p.CountChildren(W("data\\param\\sec").c_str()), 3u);
  // The listing appends to what the array holds: two old names and three items make five. Callers
  // that want just the new names must clear it first.
  varo::WStringArray names = {W("old1"), W("old2")};
  ASSERT_EQ(p.GetParamItems(W("sec").c_str(), &names), PTC_OK);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(U8(names[2]), "item1");
  EXPECT_EQ(U8(names[4]), "item3");
  names.assign(1, W("x"));
  ASSERT_EQ(p.GetParamItems(W("").c_str(), &names), PTC_OK);  // the children of param
  // The one old name and sec, the single child of param so far.
  EXPECT_EQ(names.size(), 2u);
  // A path that does not exist is not an error, but unlike a successful listing it empties the
  // array instead of adding to it.
  ASSERT_EQ(p.GetParamItems(W("absent").c_str(), &names), PTC_OK);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(p.GetParamItems(nullptr, &names), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetParamItems(W("sec").c_str(), nullptr), PTC_ERR_PARAM);
  // A child whose value does not fit 1024 units fails the listing, which empties.
  p.SetParamString(W("sec\\long").c_str(), W(std::string(1024, 'v')).c_str());
  // Puts a name back in, so the empty array below proves that the failure cleared it.
  names.assign(1, W("x"));
  EXPECT_EQ(p.GetParamItems(W("sec").c_str(), &names), PTC_ERR_BUFFER);
  EXPECT_TRUE(names.empty());
  varo::WChar name[8], value[8];
  uint8_t type = 0;
  // A trailing backslash in the path is accepted.
  EXPECT_EQ(p.GetParamChild(W("sec\\item1\\").c_str(), 0, name, 8, type, value, 8), PTC_OK);
  EXPECT_EQ(U8(name), "user");
  // "user" needs five units with its terminator, so a name capacity of four fails although the
  // value would fit.
  EXPECT_EQ(p.GetParamChild(W("sec\\item1\\").c_str(), 0, name, 4, type, value, 8), PTC_ERR_BUFFER);
  EXPECT_EQ(U8(value), "u");  // the value was copied before the name failed
  // A negative index names no child (and no phantom one with an empty name).
  EXPECT_EQ(p.GetParamChild(W("sec\\item1\\").c_str(), -1, name, 8, type, value, 8), PTC_ERR_PATH);
  EXPECT_EQ(p.FindPath(W("data\\param\\sec").c_str(), -1), PTC_ERR_PATH);
}

// ---- Protocol object ----

TEST(ProtocolObject, ParseInit) {
  CCltProtocol p;
  // A well-formed text is not enough: the root needs a cmd child.
  EXPECT_EQ(p.ParseInit(W("<boot><ver>1.0</ver></boot>").c_str(), 1), PTC_ERR_NODE);
  // The number may follow a blank and a plus sign, and reading stops at the first letter, which
  // leaves 16.
  EXPECT_EQ(p.ParseInit(W("<boot><cmd> +16abc</cmd></boot>").c_str(), 1), PTC_OK);
  int32_t cmd = 0;
  p.GetCmd(cmd);
  EXPECT_EQ(cmd, 16);
  EXPECT_EQ(p.ParseInit(W("<x><cmd/></x>").c_str(), 1), PTC_OK);  // any root name; empty reads 0
  p.GetCmd(cmd);
  EXPECT_EQ(cmd, 0);
  // cmd is present, but boot is never closed, so the text is refused as not well formed.
  EXPECT_EQ(p.ParseInit(W("<boot><cmd>1</cmd>").c_str(), 1), PTC_ERR_NODE);
  // Whatever the failed parse left behind is the reference here: calls refused for their arguments
  // must not touch the document.
  const varo::WString before = p.GetDocText();
  EXPECT_EQ(p.ParseInit(nullptr, 1), PTC_ERR_PARAM);
  EXPECT_EQ(p.ParseInit(W("<a/>").c_str(), 0), PTC_ERR_PARAM);
  EXPECT_EQ(p.GetDocText(), before);
  EXPECT_EQ(p.ParseInit(W("<x><Cmd>1</Cmd></x>").c_str(), 1), PTC_ERR_NODE);  // names are exact
}

TEST(ProtocolObject, WorkingDocument) {
  CCltProtocol console;
  CPtcParse other;
  // Item-level calls on console now write into other, while console keeps its own document, as the
  // two searches below show.
  console.SetPtcParse(&other);
  IEParamInfo info{};
  info.user[0] = 'u';
  ASSERT_EQ(console.SetIEItemParam(7, 1, &info), PTC_OK);
  EXPECT_NE(U8(other.GetDocText()).find("prm_ie"), std::string::npos);
  EXPECT_EQ(U8(console.GetDocText()).find("prm_ie"), std::string::npos);
  console.SetPtcParse(nullptr);  // back to the object itself
  EXPECT_EQ(console.GetPtcParse(), &console);
}

TEST(ProtocolObject, CopiesShareTheLockAndWorkInTheirOwnDocument) {
  // On the heap, so that it can be destroyed before its copies further down.
  auto* source = new CCltProtocol();
  source->StartMessage(7);
  CCltProtocol copy(*source);
  // Both objects hold the same lock object, not two equal ones; its reference count decides how
  // long it lives.
  EXPECT_EQ(State(copy).lock, State(*source).lock);
  EXPECT_EQ(State(copy).lock->References(), 2);  // the copy holds a reference of its own
  // A source that is its own working document gives a copy that is its own:
  // item-level writes go into the copy's document, never into the source's.
  EXPECT_EQ(copy.GetPtcParse(), &copy);
  EXPECT_EQ(copy.GetDocText(), source->GetDocText());
  IEParamInfo info{};
  info.user[0] = 'u';
  ASSERT_EQ(copy.SetIEItemParam(7, 1, &info), PTC_OK);
  EXPECT_EQ(U8(source->GetDocText()).find("prm_ie"), std::string::npos);
  EXPECT_NE(U8(copy.GetDocText()).find("prm_ie"), std::string::npos);
  {  // A redirected source gives a copy redirected to the same document.
    CPtcParse other;
    source->SetPtcParse(&other);
    CCltProtocol redirected(*source);
    EXPECT_EQ(redirected.GetPtcParse(), &other);
    CCltProtocol assignedRedirected;
    // Assignment must follow the same rule as the copy constructor: a redirection to another
    // document is carried over as it is.
    assignedRedirected = *source;
    EXPECT_EQ(assignedRedirected.GetPtcParse(), &other);
    // Must happen before other goes out of scope, or source would keep a pointer to a destroyed
    // document and pass it on to the assignment below.
    source->SetPtcParse(nullptr);
  }

  CCltProtocol assigned;
  // Kept to compare addresses only. The assignment gives up this lock, so the pointer must not be
  // followed afterwards.
  const varo::detail::SharedLock* own = State(assigned).lock;
  assigned = *source;
  EXPECT_EQ(State(assigned).lock, State(*source).lock);
  EXPECT_NE(State(assigned).lock, own);
  // Held by source, copy and assigned. The two objects of the inner block gave their references
  // back when it ended.
  EXPECT_EQ(State(copy).lock->References(), 3);
  delete source;  // the lock lives on in the copies
  EXPECT_EQ(State(copy).lock->References(), 2);
  // Taking and releasing the lock shows that it still works after the object it came from is gone.
  State(copy).lock->Lock();
  State(copy).lock->Unlock();
  // Both sides already hold the same lock, so the count has to end where it began, at 2.
  assigned = copy;
  EXPECT_EQ(assigned.GetPtcParse(), &assigned);  // copy is its own working document
  const CCltProtocol& self = assigned;
  // Self-assignment: the object must keep its lock and stay its own working document, without
  // gaining or losing a reference.
  assigned = self;
  EXPECT_EQ(assigned.GetPtcParse(), &assigned);
  EXPECT_EQ(State(assigned).lock, State(copy).lock);
  EXPECT_EQ(State(copy).lock->References(), 2);
}

}  // namespace
