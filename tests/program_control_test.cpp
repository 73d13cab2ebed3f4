// Program control: the record and scalar forms against each other, the users
// literal, and the size contract of the ANSI lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/command_roundtrip.h"

using roundtrip::SetText;
using roundtrip::Text;
using testwide::U8;
using testwide::W;

namespace {

const char kZhong[] = "\xD6\xD0";  // "中" in the ANSI code page

// Reads a value as UTF-8. A failed read gives "(absent)", so a missing value differs from an empty
// one; a value too long for 8192 units would look absent too.
std::string Value(CPtcParse& doc, const std::string& path, uint8_t* type = nullptr) {
  std::vector<varo::WChar> value(8192);
  uint8_t t = 0xFF;
  if (doc.GetParam(W(path).c_str(), t, value.data(), 8192) != PTC_OK) return "(absent)";
  // Stored after a successful read only, so the caller's type byte is never set from a failed one.
  if (type != nullptr) *type = t;
  return U8(value.data());
}

// The scalar read of item 1, the lists as the bytes they arrive as.
struct Scalars {
  int32_t status;
  uint8_t mem;
  bool control;
  std::string files, dirs;
};
// mem and control go in as the caller's starting values, which lets a test see whether the read
// wrote them.
Scalars ReadScalars(CCltProtocol& doc, uint8_t mem = 0x55, bool control = true) {
  // Filled with x and without a terminator, so a buffer the call left alone comes back as 4096
  // x's.
  std::vector<char> files(4096, 'x'), dirs(4096, 'x');
  Scalars s{0, mem, control, "", ""};
  // No buffer sizes are passed, so both buffers must offer the full 4096 bytes the call counts on.
  s.status = doc.GetProgCtlParam(1, s.mem, s.control, files.data(), dirs.data());
  // strnlen stops at the end of the buffer, which matters when the call wrote no terminator.
  s.files.assign(files.data(), strnlen(files.data(), files.size()));
  s.dirs.assign(dirs.data(), strnlen(dirs.data(), dirs.size()));
  return s;
}

TEST(ProgramControl, BothFormsWriteTheUsersLiteral) {
  ProgramCtrlParamInfo info{};
  SetText(info.user, "admin");
  SetText(info.file_lst, "a.exe;中.exe");
  // Too large for one byte: the record form keeps 300, while the scalar form reads 300 - 256 = 44.
  info.mem_list = 300;
  info.b_control = 7;
  CCltProtocol doc;
  ASSERT_EQ(doc.SetProgCtlItemParam(7, 1, &info), PTC_OK);
  // The scalar form takes ANSI bytes, so the character is given by its two code page bytes,
  // whereas the record above is set from UTF-8.
  const std::string files = std::string("b.exe;") + kZhong + ".exe";
  ASSERT_EQ(doc.SetProgCtlItemParam(7, 2, 44, true, files.c_str(), "C:\\tmp"), PTC_OK);
  uint8_t type = 0;
  // The "admin" of the record is not sent: both forms write the same fixed text, and the scalar
  // form has no user argument at all.
  EXPECT_EQ(Value(doc, "prm_program\\item1\\user"), "非管理员");
  EXPECT_EQ(Value(doc, "prm_program\\item2\\user"), "非管理员");
  // The record's number travels as it is, 7, and becomes 1 when read into a record again.
  EXPECT_EQ(Value(doc, "prm_program\\item1\\b_control", &type), "7");
  EXPECT_EQ(type, PARAM_INT);
  EXPECT_EQ(Value(doc, "prm_program\\item2\\b_control"), "1");
  EXPECT_EQ(Value(doc, "prm_program\\item2\\mem_list"), "44");
  EXPECT_EQ(Value(doc, "prm_program\\item2\\file_lst"), "b.exe;中.exe");
  EXPECT_EQ(Value(doc, "prm_program\\item2\\dir_lst"), "C:\\tmp");

  // The record read delivers what the message carries; the scalar read
  // converts the lists back and keeps the low 8 bits of mem_list.
  ProgramCtrlParamInfo read{};
  ASSERT_EQ(doc.GetProgCtrlParam(1, &read), PTC_OK);
  EXPECT_EQ(Text(read.user), "非管理员");
  EXPECT_EQ(read.mem_list, 300u);
  EXPECT_EQ(read.b_control, 1);
  // The starting values 0 and false differ from the expected 44 and true, so the read must have
  // written both.
  const Scalars s = ReadScalars(doc, 0, false);
  EXPECT_EQ(s.status, PTC_OK);
  EXPECT_EQ(s.mem, 44);
  EXPECT_TRUE(s.control);
  EXPECT_EQ(s.files, std::string("a.exe;") + kZhong + ".exe");
  EXPECT_EQ(s.dirs, "");
}

TEST(ProgramControl, ReadsOfSparseItems) {
  const struct {
    const char* name;
    roundtrip::Values values;  // below prm_program\item1
    int32_t recordStatus;
  } cases[] = {
      {"no lists", {{"user", "u"}, {"mem_list", "1"}, {"b_control", "0"}}, PTC_OK},
      {"empty user",
       {{"user", ""}, {"file_lst", "f"}, {"mem_list", "1"}, {"b_control", "0"}},
       PTC_ERR_MISSING},
      {"no mem_list", {{"user", "u"}, {"file_lst", "f"}, {"b_control", "0"}}, PTC_ERR_MISSING},
      {"no b_control", {{"user", "u"}, {"file_lst", "f"}, {"mem_list", "1"}}, PTC_ERR_MISSING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    doc.StartMessage(7);
    bool hasMem = false, hasControl = false;
    for (const auto& v : c.values) {
      doc.SetParamString(W("prm_program\\item1\\" + v.first).c_str(), W(v.second).c_str());
      hasMem |= v.first == "mem_list";
      hasControl |= v.first == "b_control";
    }
    ProgramCtrlParamInfo info{};
    // A text left from before must be cleared when dir_lst is absent, otherwise the caller would
    // take it for part of the message.
    SetText(info.dir_lst, "keep");
    EXPECT_EQ(doc.GetProgCtrlParam(1, &info), c.recordStatus);
    if (c.recordStatus == PTC_OK) {
      // The joined text is empty only if both lists are.
      EXPECT_EQ(Text(info.file_lst) + Text(info.dir_lst), "");
    }
    // The scalar read never fails on a missing value: absent numbers leave
    // the caller's variables, absent lists give empty texts.
    const Scalars s = ReadScalars(doc, 0x55, true);
    EXPECT_EQ(s.status, PTC_OK);
    // mem_list is "1" in the cases that have it; in the others the starting 0x55 must remain.
    EXPECT_EQ(s.mem, hasMem ? 1 : 0x55);
    // b_control is "0" where present, which turns the starting true into false; where absent, true
    // remains.
    EXPECT_EQ(s.control, !hasControl);
    EXPECT_EQ(s.dirs, "");
  }
}

TEST(ProgramControl, ScalarReadNeedsTheListToFitInto4096Bytes) {
  CCltProtocol doc;
  doc.StartMessage(7);
  // Each Chinese character is one wide unit but two ANSI bytes, so the number of units does not
  // tell whether the list fits. The first call gives 2047 * 2 + 1 = 4095 bytes.
  const auto fileList = [&](size_t chinese, size_t ascii) {
    std::string list;
    for (size_t i = 0; i < chinese; ++i)
      list += "中";
    list += std::string(ascii, 'a');
    doc.SetParamString(W("prm_program\\item1\\file_lst").c_str(), W(list).c_str());
  };
  fileList(2047, 1);  // 4095 bytes and the terminator
  Scalars s = ReadScalars(doc);
  EXPECT_EQ(s.status, PTC_OK);
  EXPECT_EQ(s.files.size(), 4095u);
  fileList(2048, 0);  // 2048 units, but 4096 bytes and the terminator
  s = ReadScalars(doc, 7, false);
  EXPECT_EQ(s.status, PTC_ERR_PARAM);
  EXPECT_EQ(s.files, std::string(4096, 'x'));  // the buffer untouched
  EXPECT_EQ(s.mem, 7);
}

TEST(ProgramControl, ScalarWriteConvertsBothListsFirst) {
  // Writing is limited by wide units, not bytes: 4095 units pass and 4096 fail, whatever number of
  // ANSI bytes they came from.
  const std::string fits(4095, 'f');  // 4095 units and the terminator
  const std::string over(4096, 'f');
  std::string chineseOver;  // 4096 units from 8192 bytes
  for (int i = 0; i < 4096; ++i)
    chineseOver += kZhong;
  // The case with only the directory list too long shows that the document is not touched until
  // both lists have been converted.
  const struct {
    const std::string* files;
    const std::string* dirs;
    int32_t status;
  } cases[] = {{&fits, &fits, PTC_OK},
               {&over, &fits, PTC_ERR_PARAM},
               {&fits, &over, PTC_ERR_PARAM},
               {&chineseOver, &fits, PTC_ERR_PARAM}};
  for (const auto& c : cases) {
    CCltProtocol doc;
    // A message with another command and another section: a refused call that had restarted the
    // message or written one list would change this text.
    roundtrip::Build(doc, 3, {{"prm_keep\\v", "1"}});
    const varo::WString text = doc.GetDocText();
    EXPECT_EQ(doc.SetProgCtlItemParam(7, 1, 1, false, c.files->c_str(), c.dirs->c_str()), c.status);
    if (c.status == PTC_OK) {
      EXPECT_EQ(Value(doc, "prm_program\\item1\\file_lst"), fits);
    } else {
      EXPECT_EQ(doc.GetDocText(), text);
    }
  }
}

}  // namespace
