// Template requests, and the lists of one value per item: the entry names of
// GetTelnetItemsParam and the target users and MAC addresses.
#include <gtest/gtest.h>

#include "support/command_roundtrip.h"

using roundtrip::Values;
using testwide::U8;
using testwide::W;

namespace {

// The document is reused for every call here, so each successful request must start its own
// message and wipe what the document held before.
TEST(TemplateRequest, EmptyBranchUnderCommand16) {
  CCltProtocol doc;
  doc.StartMessage(3);
  // Leftover content under command 3. The byte comparison below passes only if the request drops
  // this branch and replaces the command with 16.
  doc.SetParamString(W("stale").c_str(), W("x").c_str());
  ASSERT_EQ(doc.SetTemplateRequestParam(W("prm_ie").c_str(), 6), PTC_OK);
  static const char kExpected[] =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><boot>\r\n<ver>1.0</ver>\r\n"
      "<cmd>16</cmd>\r\n<data>\r\n<param>\r\n<prm_ie type=\"r\"></prm_ie>\r\n"
      "</param>\r\n</data>\r\n</boot>\r\n";
  // sizeof counts the literal's closing NUL, so the message bytes must end with one as well. Carry
  // takes that same byte off with length - 1 before it parses.
  EXPECT_EQ(roundtrip::Bytes(doc), std::string(kExpected, sizeof kExpected));
  // The length is only tested for being nonzero; backslashes nest branches.
  ASSERT_EQ(doc.SetTemplateRequestParam(W("prm_a\\prm_b").c_str(), 1), PTC_OK);
  // A count of 1 shows that prm_ie from the first request is gone; had the second request added to
  // the old message, param would hold two branches.
  EXPECT_EQ(doc.CountChildren(W("data\\param").c_str()), 1u);
  EXPECT_EQ(doc.CountChildren(W("data\\param\\prm_a").c_str()), 1u);
  EXPECT_EQ(doc.CountChildren(W("data\\param\\prm_a\\prm_b").c_str()), 0u);
  EXPECT_EQ(doc.SetTemplateRequestParam(nullptr, 6), PTC_ERR_PARAM);
  EXPECT_EQ(doc.SetTemplateRequestParam(W("prm_ie").c_str(), 0), PTC_ERR_PARAM);
}

// Users of a policy list, straight from the items its Set operation wrote.
TEST(TargetLists, UsersOfAPolicyList) {
  CCltProtocol console, terminal;
  // Carry returns the first status that is not PTC_OK, so this one assertion covers writing the
  // items, building the bytes and parsing them in the second object.
  ASSERT_EQ(roundtrip::Carry(
                console,
                [](CCltProtocol& p) {
                  int32_t status = PTC_OK;
                  const char* users[] = {"张三", "", "admin<1>"};
                  for (uint32_t i = 0; i < 3; ++i) {
                    IEParamInfo info{};
                    roundtrip::SetText(info.user, users[i]);
                    // Or-ing lets one failing item spoil the whole status. It relies on PTC_OK
                    // being zero, and a mix of several errors is only good for a comparison with
                    // PTC_OK.
                    status |= p.SetIEItemParam(7, i + 1, &info);
                  }
                  return status;
                },
                terminal),
            PTC_OK);
  // The array starts with an entry so that a read which appends instead of replacing shows up as a
  // fourth value.
  varo::WStringArray users{W("left over")};
  ASSERT_EQ(terminal.GetRequestUsers(W("prm_ie"), &users), PTC_OK);
  // The empty user keeps its place: a key that is present with no text is a value, not a missing
  // one. Dropping it would shift admin<1> from index 2 to index 1.
  EXPECT_EQ(users, (varo::WStringArray{W("张三"), W(""), W("admin<1>")}));
}

using Lister = int32_t (CCltProtocol::*)(varo::WString, varo::WStringArray*);

// Items item1..item<n> of the section "sec", each with the given value
// under `key`, or without it where the value is null.
Values Items(const char* key, std::initializer_list<const char*> values) {
  Values out;
  int n = 0;
  for (const char* v : values) {
    const std::string item = "sec\\item" + std::to_string(++n);
    // This extra key keeps the item in the section even when its value is null. For {"a", nullptr}
    // the result is item1 with other and the key, and item2 with other alone, so the reader meets
    // an item that lacks its key. Without it item2 would not exist, and the list would simply be
    // one shorter.
    out.push_back({item + "\\other", "o"});
    if (v != nullptr) out.push_back({item + "\\" + key, v});
  }
  return out;
}

// Each failing row expects an empty list, even where item 1 was good, so a lister hands over
// either all values or none. Names and users report the failure as PTC_ERR_MISSING. For MAC
// addresses the status stays PTC_OK, so a caller can't tell a bad entry from an empty list by the
// status.
TEST(ItemLists, ReadRules) {
  const char* mac = "00-1A-2B-3C-4D-5E";
  // A name of 256 units must fail the read; it is not cut down to a shorter name.
  const std::string longName(256, 'n');
  struct Case {
    const char* name;
    Lister lister;
    Values values;
    int32_t status;
    std::vector<const char*> expected;
  } cases[] = {
      {"names",
       &CCltProtocol::GetTelnetItemsParam,
       Items("name", {"a", "", "c"}),
       PTC_OK,
       {"a", "", "c"}},
      {"name missing",
       &CCltProtocol::GetTelnetItemsParam,
       Items("name", {"a", nullptr, "c"}),
       PTC_ERR_MISSING,
       {}},
      {"name too long",
       &CCltProtocol::GetTelnetItemsParam,
       Items("name", {"a", longName.c_str()}),
       PTC_ERR_MISSING,
       {}},
      // The child count decides the item numbers: item1 and item3 fail at item 2.
      {"numbering gap",
       &CCltProtocol::GetTelnetItemsParam,
       {{"sec\\item1\\name", "a"}, {"sec\\item3\\name", "c"}},
       PTC_ERR_MISSING,
       {}},
      {"users", &CCltProtocol::GetRequestUsers, Items("user", {"u1", "u2"}), PTC_OK, {"u1", "u2"}},
      {"user missing",
       &CCltProtocol::GetRequestUsers,
       Items("user", {"u1", nullptr, "u3"}),
       PTC_ERR_MISSING,
       {}},
      {"user gap",
       &CCltProtocol::GetRequestUsers,
       {{"sec\\item1\\user", "a"}, {"sec\\item3\\user", "c"}},
       PTC_ERR_MISSING,
       {}},
      {"macs",
       &CCltProtocol::GetRequestMacs,
       Items("mac", {mac, "aa:bb:cc:dd:ee:ff"}),
       PTC_OK,
       {mac, "aa:bb:cc:dd:ee:ff"}},
      // A MAC of any length but 17 empties the list without an error status.
      {"mac of 16",
       &CCltProtocol::GetRequestMacs,
       Items("mac", {mac, "00-1A-2B-3C-4D-5"}),
       PTC_OK,
       {}},
      {"mac of 18",
       &CCltProtocol::GetRequestMacs,
       Items("mac", {"00-1A-2B-3C-4D-5E-"}),
       PTC_OK,
       {}},
      {"mac missing", &CCltProtocol::GetRequestMacs, Items("mac", {mac, nullptr}), PTC_OK, {}},
      {"mac empty", &CCltProtocol::GetRequestMacs, Items("mac", {""}), PTC_OK, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    roundtrip::Build(doc, 7, c.values);
    varo::WStringArray values{W("left over")};
    // The parentheses around doc.*c.lister are required, because a function call binds tighter
    // than the member pointer operator.
    EXPECT_EQ((doc.*c.lister)(W("sec"), &values), c.status);
    std::vector<std::string> got;
    for (const varo::WString& v : values)
      got.push_back(U8(v));
    // The expected pointers are turned into strings so that the comparison goes by content and not
    // by address.
    EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end()));
  }
}

TEST(ItemLists, AbsentSectionAndNullArray) {
  CCltProtocol doc, work;
  // Only work gets the section. doc has no content of its own, so the user read at the end can
  // come only through SetPtcParse.
  roundtrip::Build(work, 7, {{"sec\\item1\\user", "u"}, {"sec\\item1\\name", "n"}});
  doc.SetPtcParse(&work);  // the lists read the working document
  for (Lister lister : {&CCltProtocol::GetTelnetItemsParam, &CCltProtocol::GetRequestUsers,
                        &CCltProtocol::GetRequestMacs}) {
    varo::WStringArray values{W("left over")};
    // A missing section is not an error: the list is emptied and the status is PTC_OK, unlike an
    // item that lacks its user or name.
    EXPECT_EQ((doc.*lister)(W("other"), &values), PTC_OK);
    EXPECT_TRUE(values.empty());
    // The section named here exists, so the refusal is due to the null array alone.
    EXPECT_EQ((doc.*lister)(W("sec"), nullptr), PTC_ERR_PARAM);
  }
  varo::WStringArray users;
  // A successful read through the same link shows that the empty lists above came from the section
  // name and not from a document that was never connected.
  ASSERT_EQ(doc.GetRequestUsers(W("sec"), &users), PTC_OK);
  EXPECT_EQ(users, varo::WStringArray{W("u")});
}

}  // namespace
