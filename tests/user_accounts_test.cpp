// User accounts: the linked rename and password keys, on both sides.
#include <gtest/gtest.h>

#include "support/command_roundtrip.h"

using roundtrip::SetText;
using roundtrip::Text;
using roundtrip::Values;
using testwide::W;

namespace {

TEST(UserAccounts, WriterEmptiesTextsWhoseFlagIsZero) {
  UserParamInfo info{};
  SetText(info.user, "zhang");
  SetText(info.new_name, "li");
  SetText(info.pwd, "secret");
  info.b_mdy_name = 0;
  info.b_mdy_pwd = 0;
  CCltProtocol doc;
  ASSERT_EQ(doc.SetUserItemParam(7, 1, &info), PTC_OK);
  // The caller's texts are emptied whole, and the keys still travel, empty.
  EXPECT_EQ(info.new_name[0] + info.new_name[1] + info.pwd[0] + info.pwd[5], 0);
  varo::WChar value[256];
  uint8_t type = 0;
  ASSERT_EQ(doc.GetParam(W("prm_user\\item1\\new_name").c_str(), type, value, 256), PTC_OK);
  EXPECT_EQ(value[0], 0);
  ASSERT_EQ(doc.GetParam(W("prm_user\\item1\\pwd").c_str(), type, value, 256), PTC_OK);
  EXPECT_EQ(value[0], 0);

  // A set flag, whatever its value, keeps the text and sends the flag whole.
  SetText(info.new_name, "li");
  // Both texts have to be set again, since the first call emptied them in this same record.
  SetText(info.pwd, "secret");
  info.b_mdy_name = 5;
  info.b_mdy_pwd = -1;
  ASSERT_EQ(doc.SetUserItemParam(7, 2, &info), PTC_OK);
  EXPECT_EQ(Text(info.new_name) + Text(info.pwd), "lisecret");
  // The flag is read here as raw text to show that the writer sends -1 unchanged; turning it into
  // 1 is left to GetUserParam.
  ASSERT_EQ(doc.GetParam(W("prm_user\\item2\\b_mdy_pwd").c_str(), type, value, 256), PTC_OK);
  EXPECT_EQ(testwide::U8(value), "-1");
  UserParamInfo read{};
  ASSERT_EQ(doc.GetUserParam(2, &read), PTC_OK);
  EXPECT_EQ(Text(read.new_name) + Text(read.pwd), "lisecret");
  // Both flags come back as 1, which makes 2. Unchanged values would give 5 + -1 = 4.
  EXPECT_EQ(read.b_mdy_name + read.b_mdy_pwd, 2);
}

// The rename pair is handled before the password pair, and a failure in the first leaves the
// second untouched. A flag that is missing, zero or without digits empties its text, even if the
// message carries one. A set flag needs its text: an absent key fails and keeps the caller's text.
// An empty one is accepted as a password but refused as a name, with new_name already emptied.
TEST(UserAccounts, LinkedKeysOnReading) {
  const struct {
    const char* name;
    Values values;  // below prm_user\item1, after user
    int32_t status;
    // Flags read back as 0 or 1 whatever number was sent, so "5" and "-1" both give 1. A 9 means
    // that the read stopped before it reached the password flag.
    int32_t renameFlag, passwordFlag;
    const char* newName;  // the caller passed "old" and "oldpw"
    const char* pwd;
  } cases[] = {
      {"no flags, texts present", {{"new_name", "n"}, {"pwd", "p"}}, PTC_OK, 0, 0, "", ""},
      {"password change with an empty password",
       {{"b_mdy_name", "0"}, {"b_mdy_pwd", "1"}, {"pwd", ""}},
       PTC_OK,
       0,
       1,
       "",
       ""},
      {"password change without a password",
       {{"b_mdy_pwd", "5"}},
       PTC_ERR_MISSING,
       0,
       1,
       "",
       "oldpw"},
      {"no password change, no password", {{"b_mdy_pwd", "0"}}, PTC_OK, 0, 0, "", ""},
      {"rename to an empty name",
       {{"b_mdy_name", "1"}, {"new_name", ""}, {"b_mdy_pwd", "1"}, {"pwd", "p"}},
       PTC_ERR_MISSING,
       1,
       9,
       "",
       "oldpw"},
      {"rename without a name", {{"b_mdy_name", "1"}}, PTC_ERR_MISSING, 1, 9, "old", "oldpw"},
      {"a flag without digits is 0",
       {{"b_mdy_name", "x1"}, {"b_mdy_pwd", "1"}, {"pwd", "p"}},
       PTC_OK,
       0,
       1,
       "",
       "p"},
      {"rename and password change",
       {{"b_mdy_name", "-1"}, {"new_name", "n"}, {"b_mdy_pwd", "2"}, {"pwd", "p"}},
       PTC_OK,
       1,
       1,
       "n",
       "p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    doc.StartMessage(7);
    doc.SetParamString(W("prm_user\\item1\\user").c_str(), W("u").c_str());
    for (const auto& v : c.values)
      doc.SetParamString(W("prm_user\\item1\\" + v.first).c_str(), W(v.second).c_str());
    UserParamInfo info{};
    // Only the password flag gets a mark, because the read can stop before reaching it; every row
    // expects the rename flag to be set by the read or to be 0.
    info.b_mdy_pwd = 9;
    SetText(info.new_name, "old");
    SetText(info.pwd, "oldpw");
    // The fields below are checked after failures too, so what a failed read leaves in the record
    // is part of the tested behaviour.
    EXPECT_EQ(doc.GetUserParam(1, &info), c.status);
    EXPECT_EQ(info.b_mdy_name, c.renameFlag);
    EXPECT_EQ(info.b_mdy_pwd, c.passwordFlag);
    EXPECT_EQ(Text(info.new_name), c.newName);
    EXPECT_EQ(Text(info.pwd), c.pwd);
  }
}

}  // namespace
