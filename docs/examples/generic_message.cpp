// A command that no typed operation covers, built and read with the generic
// calls of CPtcParse; the message as it travels is the one the guide shows.
#include <string>
#include <vector>

#include "example.h"

using example::Expect;

int main() {
  constexpr int32_t kCmdNotice = 66;  // codes other than the CMD_* constants are the caller's

  // The sender: the envelope, then typed values below data\param.
  CCltProtocol sender;
  sender.StartMessage(kCmdNotice);
  sender.SetParamString(VARO_W("prm_notice\\text"), VARO_W("Maintenance at 22:00 <all>"));
  sender.SetParamInt(VARO_W("prm_notice\\minutes"), 30);
  sender.SetParamBool(VARO_W("prm_notice\\urgent"), true);
  const std::vector<char> wire = example::Collect(sender);
  Expect(!wire.empty(), "the message serializes");

  // The text of the message, each line ending in CR LF.
  const std::string shown = R"(
<?xml version="1.0" encoding="gb2312"?><boot>
<ver>1.0</ver>
<cmd>66</cmd>
<data>
<param>
<prm_notice type="r">
<text type="s">Maintenance at 22:00 &amp;lt;all&amp;gt;</text>
<minutes type="i">30</minutes>
<urgent type="b">1</urgent>
</prm_notice>
</param>
</data>
</boot>
)";
  std::string expected;
  for (char c : shown.substr(1))
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Expect(std::string(wire.data()) == expected, "the message of the guide");

  // The receiver: wide text in, the envelope checked, values read back.
  const varo::WString text = example::Received(wire);
  CCltProtocol receiver;
  Expect(receiver.ParseInit(text.c_str(), example::Units(text)) == PTC_OK, "ParseInit");
  int32_t cmd = 0;
  Expect(receiver.GetCmd(cmd) == PTC_OK && cmd == kCmdNotice, "GetCmd gives 66");
  varo::WChar value[256];
  uint8_t type = 0xFF;
  Expect(receiver.GetParam(VARO_W("prm_notice\\text"), type, value, 256) == PTC_OK,
         "GetParam of the text");
  Expect(varo::WString(value) == VARO_W("Maintenance at 22:00 <all>") && type == PARAM_STRING,
         "the text comes back unescaped, type s");
  Expect(receiver.GetParam(VARO_W("prm_notice\\minutes"), type, value, 256) == PTC_OK &&
             varo::WString(value) == VARO_W("30") && type == PARAM_INT,
         "numbers come back as their decimal text, type i");
  Expect(receiver.CountChildren(VARO_W("data\\param\\prm_notice")) == 3, "three values");
  Expect(receiver.GetParam(VARO_W("prm_notice\\author"), type, value, 256) == PTC_ERR_PATH,
         "an absent value is PTC_ERR_PATH");

  // Only the low 8 bits of a command code travel, as a signed byte.
  CCltProtocol wide;
  wide.StartMessage(200);
  const varo::WString text200 = example::Received(example::Collect(wide));
  receiver.ParseInit(text200.c_str(), example::Units(text200));
  receiver.GetCmd(cmd);
  Expect(cmd == -56, "code 200 arrives as -56");
  return example::failures;
}
