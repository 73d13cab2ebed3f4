// Whatever ends an element's name in a received message (a name character,
// a character that ends a name token, white space, '/', '>' or an
// attribute), every write path of the public API leaves text that parses
// again, well formed, into the same index: the parameter writes, the item
// writers continuing a received item, and the document editors. An editor
// that closes a bare element or rewrites a tag must write its name as the
// start tag has it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/index_check.h"
#include "support/table_roundtrip.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::U8;
using testwide::W;

namespace {

using varo::WString;

// One way an element's start tag may continue after `base`, with the element
// it makes: `empty` for <...>, `withChild` for the same holding <c>v</c>.
struct Ending {
  std::string label;
  std::string name;       // the name to ask for: the name token of the start tag
  std::string empty;      // the element, without children
  std::string withChild;  // the element holding <c type="s">v</c>
};

const std::string kChild = "<c type=\"s\">v</c>";

// The endings of an element whose name begins with `base`.
std::vector<Ending> Endings(const std::string& base) {
  std::vector<Ending> out;
  // A name character: part of the name.
  for (const std::string c : {"a", "Z", "7", "-", ".", "_", ":", "é", "中", "\xF0\x9F\x98\x80"}) {
    const std::string name = base + c;
    out.push_back({"name character " + c, name, "<" + name + "/>",
                   "<" + name + " type=\"r\">" + kChild + "</" + name + ">"});
    out.push_back({"name character " + c + ", end tag", name, "<" + name + "></" + name + ">",
                   "<" + name + ">" + kChild + "</" + name + ">"});
  }
  // What may follow a name: '/', '>', white space, attributes.
  const std::pair<std::string, std::string> follows[] = {{"/>", ""},
                                                         {" />", ""},
                                                         {"\t/>", ""},
                                                         {"\r\n/>", ""},
                                                         {" type=\"r\"/>", ""},
                                                         {" x='1' type=\"r\" />", ""},
                                                         {">", "</" + base + ">"},
                                                         {" >", "</" + base + " >"},
                                                         {"\n x=\"1\">", "</" + base + ">"},
                                                         {" type=\"r\">", "</" + base + "\r\n>"}};
  for (const auto& [start, end] : follows) {
    const std::string label = "followed by \"" + start + "\"";
    if (end.empty()) {
      const std::string open = start.substr(0, start.size() - 2) + ">";
      out.push_back(
          {label, base, "<" + base + start, "<" + base + open + kChild + "</" + base + ">"});
    } else {
      out.push_back({label, base, "<" + base + start + end, "<" + base + start + kChild + end});
    }
  }
  // A character that ends the name token inside the scanned name.
  for (const std::string c : {";", "!", "\\", "?"}) {
    const std::string scanned = base + c + "z";
    out.push_back({"name token ended by " + c, base, "<" + scanned + "/>",
                   "<" + scanned + ">" + kChild + "</" + scanned + ">"});
    out.push_back({"name token ended by " + c + ", end tag", base,
                   "<" + scanned + "></" + scanned + ">",
                   "<" + scanned + " type=\"r\">" + kChild + "</" + scanned + ">"});
  }
  return out;
}

std::string Message(const std::string& section) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<boot>\r\n<ver>1.0</ver>\r\n<cmd>7</cmd>"
         "\r\n<data>\r\n<param type=\"r\">\r\n<sec type=\"r\">\r\n<first type=\"s\">1</first>\r\n" +
         section + "\r\n<last type=\"s\">2</last>\r\n</sec>\r\n</param>\r\n</data>\r\n</boot>\r\n";
}

// The text parses again, well formed, into the index the edits left.
::testing::AssertionResult ParsesAgain(const CPtcXml& doc) {
  CPtcXml again;
  if (!again.SetDocText(doc.GetDocText().c_str()))
    return ::testing::AssertionFailure()
           << "no longer well formed: " << U8(again.GetParseError()) << "\n"
           << U8(doc.GetDocText());
  if (::testing::AssertionResult index = varo_test::CheckIndex(doc); !index) return index;
  if (::testing::AssertionResult same = varo_test::SameIndex(doc, again); !same)
    return same << "\n" << U8(doc.GetDocText());
  return ::testing::AssertionSuccess();
}

// Makes `names` (from the top) the current element.
bool GoTo(CPtcXml& doc, const std::vector<WString>& names) {
  doc.ResetPos();
  if (!doc.FindElement(names[0].c_str())) return false;
  for (size_t i = 1; i < names.size(); ++i)
    if (!doc.IntoElement() || !doc.FindElement(names[i].c_str())) return false;
  return true;
}

// Which elements a write applies to (elsewhere it may refuse).
enum class Applies { Always, WithChild, WithoutChild };

struct WritePath {
  const char* label;
  Applies applies;
  std::function<bool(CCltProtocol&, const WString& name)> write;  // false: refused
};

std::vector<WritePath> WritePaths() {
  const auto at = [](const WString& name, const char* rest = "") {
    return W("sec\\") + name + W(rest);
  };
  const auto element = [](CCltProtocol& doc, const WString& name) {
    return GoTo(doc, {W("boot"), W("data"), W("param"), W("sec"), name});
  };
  return {
      {"SetParamString of a new child", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamString(at(n, "\\k").c_str(), W("v").c_str()) == PTC_OK;
       }},
      {"SetParamString of the child", Applies::WithChild,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamString(at(n, "\\c").c_str(), W("w<").c_str()) == PTC_OK;
       }},
      {"SetParamString", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamString(at(n).c_str(), W("v&").c_str()) == PTC_OK;
       }},
      {"SetParamInt", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamInt(at(n).c_str(), -5) == PTC_OK;
       }},
      {"SetParamBool", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamBool(at(n).c_str(), true) == PTC_OK;
       }},
      {"SetParam with a type", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParam(at(n).c_str(), PARAM_STRING, W("中").c_str()) == PTC_OK;
       }},
      {"SetParamBranch", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamBranch(at(n).c_str()) == PTC_OK;
       }},
      {"SetParamBranch of a new grandchild", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return d.SetParamBranch(at(n, "\\k\\g").c_str()) == PTC_OK;
       }},
      {"SetElementData", Applies::WithoutChild,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) && d.SetElementData(d.GetCurrentPos(), W("x>").c_str());
       }},
      {"SetElementDataInt", Applies::WithoutChild,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) && d.SetElementDataInt(d.GetCurrentPos(), 42);
       }},
      {"SetElementAttribute", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) &&
                d.SetElementAttribute(d.GetCurrentPos(), W("a").c_str(), W("1\"").c_str());
       }},
      {"SetElementAttribute of its type", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) &&
                d.SetElementAttribute(d.GetCurrentPos(), W("type").c_str(), W("s").c_str());
       }},
      {"SetElementContent", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) && d.SetElementContent(W("<x>1</x><y/>").c_str());
       }},
      {"AddElement as a child", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) && d.AddElement(W("n").c_str(), W("v").c_str(), ADD_AS_CHILD);
       }},
      {"AddElementInt after it", Applies::Always,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) && d.AddElementInt(W("n").c_str(), 7);
       }},
      {"RemoveElement of the child", Applies::WithChild,
       [=](CCltProtocol& d, const WString& n) {
         return element(d, n) && d.IntoElement() && d.FindElement(W("c").c_str()) &&
                d.RemoveElement();
       }},
  };
}

TEST(NameEndings, EveryWritePathLeavesTextThatParsesAgain) {
  for (const Ending& e : Endings("k")) {
    for (const bool child : {false, true}) {
      const std::string text = Message(child ? e.withChild : e.empty);
      SCOPED_TRACE(e.label + (child ? ", with a child" : "") + ": " +
                   (child ? e.withChild : e.empty));
      CCltProtocol received;
      ASSERT_EQ(received.ParseInit(W(text).c_str(), 1), PTC_OK);
      ASSERT_TRUE(ParsesAgain(received));  // the case itself is well formed
      for (const WritePath& path : WritePaths()) {
        SCOPED_TRACE(path.label);
        CCltProtocol doc = received;
        const bool applied = path.write(doc, W(e.name));
        EXPECT_TRUE(ParsesAgain(doc));
        if (path.applies == Applies::Always || (path.applies == Applies::WithChild) == child) {
          EXPECT_TRUE(applied);
        }
      }
    }
  }
}

// The item writers continuing a received item: item 2 of every item list of
// the catalogue, written into a received section whose item 2 ends its name
// in each way.
TEST(NameEndings, ItemWritersContinuingAReceivedItem) {
  for (const varo::detail::Message& m : varo::detail::Messages()) {
    if (m.blockCount == 0) continue;  // a message of the envelope alone
    const varo::detail::Block& block = *m.begin();
    if (m.ops.set == nullptr || block.table == nullptr ||
        (block.layout != varo::detail::Layout::ItemsFromOne &&
         block.layout != varo::detail::Layout::ItemsFromZero) ||
        block.maxItems != 0)
      continue;
    SCOPED_TRACE(m.name);
    std::vector<uint64_t> storage(m.recordSize / sizeof(uint64_t) + 1, 0);
    roundtrip::Fill(storage.data(), *block.table, roundtrip::Texts::Typical, 3);
    const int32_t cmd = m.callerCommand ? 7 : m.cmd;
    CCltProtocol first;
    ASSERT_EQ(m.ops.set(first, cmd, 1, storage.data()), PTC_OK);
    const std::string built = U8(first.GetDocText());
    const std::string section = U8(WString(block.section));
    const std::string last = section.substr(section.rfind('\\') + 1);
    const size_t close = built.rfind("</" + last + ">");
    ASSERT_NE(close, std::string::npos) << built;
    for (const Ending& e : Endings("item2")) {
      for (const std::string& item : {e.empty, e.withChild}) {
        SCOPED_TRACE(e.label + ": " + item);
        CCltProtocol doc;
        ASSERT_EQ(doc.ParseInit(
                      W(built.substr(0, close) + item + "\r\n" + built.substr(close)).c_str(), 1),
                  PTC_OK);
        ASSERT_TRUE(ParsesAgain(doc));
        EXPECT_EQ(m.ops.set(doc, cmd, 2, storage.data()), PTC_OK);
        EXPECT_TRUE(ParsesAgain(doc));
        EXPECT_EQ(m.ops.set(doc, cmd, 3, storage.data()), PTC_OK);  // and one more after it
        EXPECT_TRUE(ParsesAgain(doc));
      }
    }
  }
}

}  // namespace
