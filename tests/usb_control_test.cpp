// USB control: the device list numbered from 0, its end, its failures and
// its bound of ten entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/command_roundtrip.h"

using roundtrip::SetText;
using roundtrip::Text;
using testwide::W;

namespace {

// The offsets keep the numbers of one device apart, so swapped keys show: number 1000 gives PID
// 1000, VID 1001, bEnable 2 and RW 1003.
void SetDevice(usbDevInfo& device, const std::string& name, uint32_t number) {
  SetText(device.DevName, name);
  device.PID = number;
  device.VID = number + 1;
  device.bEnable = 2;  // a number, not a flag
  device.RW = number + 3;
}

// Comparing all bytes is stricter than comparing fields: the units of DevName after its NUL must
// be zero too.
bool Cleared(const usbDevInfo& device) {
  static const usbDevInfo kZero{};
  return std::memcmp(&device, &kZero, sizeof device) == 0;
}

// A record whose every byte shows whether the read touched it.
usbInfo Marked() {
  usbInfo info;
  // After this a 32-bit field reads 0x55555555 and the one-byte count reads 0x55, which is 85 and
  // so can't be mistaken for a real count of at most 10.
  std::memset(&info, 0x55, sizeof info);
  return info;
}

TEST(UsbControl, ListLengths) {
  for (uint8_t count : {0, 3, 10}) {
    // The cast makes the trace print a number; a uint8_t would be printed as a character.
    SCOPED_TRACE(static_cast<int>(count));
    usbInfo written{};
    written.type = 200;
    written.count = count;
    for (uint8_t n = 0; n < count; ++n)
      SetDevice(written.items[n], "U盘" + std::to_string(n), 1000u * n);
    CCltProtocol doc;
    ASSERT_EQ(doc.SetUsbCtrlParam(7, &written), PTC_OK);
    // The extra child is the type key, so three devices make four children.
    EXPECT_EQ(doc.CountChildren(W("data\\param\\prm_usb").c_str()), 1u + count);
    usbInfo read = Marked();
    ASSERT_EQ(doc.GetUsbCtrlParam(&read), PTC_OK);
    EXPECT_EQ(read.type, 200);
    EXPECT_EQ(read.count, count);
    for (uint8_t n = 0; n < count; ++n) {
      EXPECT_EQ(Text(read.items[n].DevName), Text(written.items[n].DevName));
      EXPECT_EQ(read.items[n].PID, 1000u * n);
      EXPECT_EQ(read.items[n].VID, 1000u * n + 1);
      EXPECT_EQ(read.items[n].bEnable, 2u);
      EXPECT_EQ(read.items[n].RW, 1000u * n + 3);
    }
    // With fewer than ten devices the read clears one more entry, finds no name for it and stops.
    // For a count of 3, items[3] is zero and items[4] to items[9] keep their marks. A full list
    // has no such entry, and items[10] would lie outside the array.
    if (count < 10) {
      EXPECT_TRUE(Cleared(read.items[count]));  // the entry that ended the list
      for (int n = count + 1; n < 10; ++n)
        EXPECT_EQ(read.items[n].PID, 0x55555555u);  // never reached
    }
  }
}

TEST(UsbControl, CountAboveTenIsRefusedBeforeWriting) {
  usbInfo info{};
  info.count = 11;
  CCltProtocol doc;
  // This content would be lost if the count were checked only after the new message had been
  // started.
  roundtrip::Build(doc, 3, {{"prm_keep\\v", "1"}});
  const varo::WString text = doc.GetDocText();
  EXPECT_EQ(doc.SetUsbCtrlParam(7, &info), PTC_ERR_PARAM);
  EXPECT_EQ(doc.GetDocText(), text);
}

// The read takes type first, and without it fails before count is touched. Devices then follow
// from item0 up to the first one without a readable name, which ends the list with PTC_OK. Once a
// name has been read, a bad number is an error: PTC_ERR_ITEM, with count holding the devices
// completed before it.
TEST(UsbControl, ReadRules) {
  const struct {
    const char* name;
    roundtrip::Values values;  // below prm_usb
    int32_t status;
    int32_t count;  // -1: left as passed
  } cases[] = {
      {"no type", {{"item0\\DevName", "d"}}, PTC_ERR_MISSING, -1},
      {"item 1 without item 0", {{"type", "1"}, {"item1\\DevName", "d"}}, PTC_OK, 0},
      {"a name of 256 units ends the list",
       {{"type", "1"}, {"item0\\DevName", std::string(256, 'd')}},
       PTC_OK,
       0},
      {"an empty name is a device",
       {{"type", "1"},
        {"item0\\DevName", ""},
        {"item0\\PID", "1"},
        {"item0\\VID", "2"},
        {"item0\\bEnable", "3"},
        {"item0\\RW", "4"}},
       PTC_OK,
       1},
      {"PID of ten characters",
       {{"type", "1"},
        {"item0\\DevName", "d"},
        {"item0\\PID", "1234567890"},
        {"item0\\VID", "2"},
        {"item0\\bEnable", "3"},
        {"item0\\RW", "4"}},
       PTC_ERR_ITEM,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCltProtocol doc;
    doc.StartMessage(7);
    for (const auto& v : c.values)
      doc.SetParamString(W("prm_usb\\" + v.first).c_str(), W(v.second).c_str());
    usbInfo info = Marked();
    EXPECT_EQ(doc.GetUsbCtrlParam(&info), c.status);
    // A count of -1 in the table means that the mark 0x55 must still be there.
    EXPECT_EQ(info.count, c.count < 0 ? 0x55 : c.count);
  }
}

TEST(UsbControl, MissingNumberFailsItsEntry) {
  usbInfo written{};
  written.count = 3;
  for (uint8_t n = 0; n < 3; ++n)
    SetDevice(written.items[n], "dev", 10u + n);
  CCltProtocol doc;
  ASSERT_EQ(doc.SetUsbCtrlParam(7, &written), PTC_OK);
  doc.ResetPos();
  ASSERT_EQ(doc.FindPath(W("data\\param\\prm_usb\\item1\\VID").c_str(), 0), PTC_OK);
  // RemoveElement takes no path and acts on the element FindPath stopped at, so the search must
  // have succeeded before this call.
  ASSERT_TRUE(doc.RemoveElement());
  usbInfo read = Marked();
  EXPECT_EQ(doc.GetUsbCtrlParam(&read), PTC_ERR_ITEM);
  // Only item0 was read completely, so count is 1 even though a part of item1 is already in the
  // record.
  EXPECT_EQ(read.count, 1);
  // The failing entry holds its name and the PID read before the failure.
  usbDevInfo expected{};
  SetText(expected.DevName, "dev");
  // Item 1 was written with number 10 + 1 = 11. VID, bEnable and RW are expected to be 0 and not
  // 0x55, which shows that the entry is cleared before it is filled and that the keys after the
  // missing VID are not read.
  expected.PID = 11;
  EXPECT_EQ(std::memcmp(&read.items[1], &expected, sizeof expected), 0);
  EXPECT_EQ(read.items[2].PID, 0x55555555u);
}

// Twelve items are offered, and the surplus is no error: the read stops after item9 with PTC_OK.
// Each number equals its item's index, so RW of 9 in the last entry proves that it came from
// item9.
TEST(UsbControl, ItemsBeyondTenAreNeverRead) {
  CCltProtocol doc;
  doc.StartMessage(7);
  doc.SetParamString(W("prm_usb\\type").c_str(), W("1").c_str());
  for (int n = 0; n < 12; ++n) {
    const std::string item = "prm_usb\\item" + std::to_string(n) + "\\";
    for (const char* key : {"DevName", "PID", "VID", "bEnable", "RW"})
      doc.SetParamString(W(item + key).c_str(), W(std::to_string(n)).c_str());
  }
  usbInfo info = Marked();
  EXPECT_EQ(doc.GetUsbCtrlParam(&info), PTC_OK);
  EXPECT_EQ(info.count, 10);
  EXPECT_EQ(info.items[9].RW, 9u);
}

}  // namespace
