// GetHeartBeatInfo reads the usual heartbeat in one walk of its own and any
// other through the general reads: on every shape around the usual one its
// status, values, diagnostic and the navigation it leaves are those of the
// general reads (the command code checked, then the table of the four values).
#include <gtest/gtest.h>

#include <string>

#include "client/discovery.h"
#include "protocol/document.h"
#include "protocol/report.h"
#include "support/wide.h"
#include "varo/protocol.h"

using testwide::W;

namespace {

// Two reads agree only if all six fields match. The strings of a failed read are left out of it,
// so a failure is compared by status, diagnostic and positions alone.
struct Outcome {
  int32_t status;
  varo::WString values;  // the four, separated by '|', when the status is PTC_OK
  std::string diagnostic;
  varo::ElementPos parent, current, child;
};

// Appends the numeric cause and offset of each entry to the formatted text, so one string
// comparison covers them whatever the text itself shows. An entry with cause 2 at offset 40 adds
// "|2@40".
std::string Format(const varo::Diagnostic& d) {
  std::string text = varo::FormatDiagnostic(d);
  for (const varo::DiagnosticEntry& e : d.entries)
    text += "|" + std::to_string(static_cast<int>(e.cause)) + "@" + std::to_string(e.offset);
  return text;
}

// Makes the exported call on a fresh object, so the diagnostic and the three positions read
// afterwards come from this call alone.
Outcome Fast(const std::string& bytes) {
  CCltProtocol p;
  varo::WString manu, type, sn, mac;
  const int32_t status =
      p.GetHeartBeatInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), manu, type, sn, mac);
  const varo::WString values =
      status == PTC_OK ? manu + W("|") + type + W("|") + sn + W("|") + mac : varo::WString();
  return {status,         values, Format(p.LastDiagnostic()), p.GetParentPos(), p.GetCurrentPos(),
          p.GetChildPos()};
}

// The general reads, recorded as an exported operation records them.
Outcome General(const std::string& bytes) {
  using namespace varo::detail;
  CCltProtocol p;
  // The reads below work on the document inside p, so that p's own accessors can report the result
  // at the end, just as in Fast.
  ProtocolDocument& doc = Own(p);
  DiagnosticState& state = doc.diagnostics;
  StartDiagnostic(state, "GetHeartBeatInfo");
  state.bytes = bytes.data();
  state.byteCount = bytes.size();
  doc.report = &state;
  // The conversion covers the whole buffer, but ParseMessage gets a bare pointer, so a NUL among
  // the bytes ends the message there.
  const varo::WString text = varo::AnsiToWide(bytes.data(), bytes.size());
  HeartBeatValues values{};
  int32_t status = doc.envelope.ParseMessage(text.c_str());
  // Each step runs only if the one before it gave PTC_OK, so the status is that of the first
  // failure and a message with another command never gets as far as its fields.
  if (status == PTC_OK) status = CheckCommand(doc, Expect(CMD_HEARTBEAT), nullptr);
  if (status == PTC_OK) status = ReadFields(doc, varo::WString(), &values, kHeartBeatTable);
  // The diagnostic has to be finished with the final status before LastDiagnostic is read below.
  FinishDiagnostic(state, status, doc);
  doc.report = nullptr;
  const varo::WString four = status == PTC_OK ? varo::WString(values.manu) + W("|") + values.type +
                                                    W("|") + values.sn + W("|") + values.mac
                                              : varo::WString();
  return {status,         four, Format(p.LastDiagnostic()), p.GetParentPos(), p.GetCurrentPos(),
          p.GetChildPos()};
}

// The closing tag follows the content directly, so the content brings its own line ends.
std::string Message(const std::string& root, const std::string& inside) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\"?><" + root + ">\r\n" + inside + "</" + root +
         ">\r\n";
}

// The last argument replaces the version element rather than adding to it: the cases that pass an
// earlier cmd or data have no ver at all.
std::string Usual(const std::string& cmd, const std::string& params,
                  const std::string& before = "<ver>1.0</ver>\r\n") {
  return Message("boot", before + "<cmd>" + cmd + "</cmd>\r\n<data>\r\n<param>\r\n" + params +
                             "</param>\r\n</data>\r\n");
}

// The value goes in unescaped, which lets a case pass references such as "A&amp;B" or child
// elements as real markup.
std::string Value(const std::string& key, const std::string& value) {
  return "<" + key + " type=\"s\">" + value + "</" + key + ">\r\n";
}

std::string Four(const std::string& manu = "VT", const std::string& type = "T1",
                 const std::string& sn = "SN1", const std::string& mac = "00-1A") {
  return Value("manu", manu) + Value("type", type) + Value("sn", sn) + Value("mac", mac);
}

// No case states an expected result: the outcome of General is the standard, so a new shape needs
// only its message in the list.
TEST(HeartBeatRead, EveryShapeAsTheGeneralReads) {
  const std::string params = Four();
  // The length cases start from values of 9, 9, 19 and 17 characters, then lengthen manu to 10, sn
  // to 20 and mac to 18, one at a time. In the NUL case the position found in one temporary fits
  // the other because both are built from the same arguments. The last case keeps 60 characters:
  // 39 of declaration, 8 of root tag and line end, and 13 of the 14 in the ver element, which
  // loses its final ">".
  const std::string cases[] = {
      Usual("9", params),
      Usual("09", params),
      Usual("0000000009", params),  // ten digits
      Usual(" 9", params),
      Usual("9 ", params),
      Usual("+9", params),
      Usual("-9", params),
      Usual("8", params),
      Usual("", params),
      Usual("&#57;", params),
      Usual("9<x/>", params),
      Usual("9", Value("mac", "M") + Value("sn", "S") + Value("type", "T") + Value("manu", "V")),
      Usual("9", Four() + Value("manu", "second")),
      Usual("9", Value("manu", "first") + Four()),
      Usual("9", Value("pad", "x") + Four() + Value("pad", "y")),
      Usual("9", Four("", "T1", "SN1", "M")),
      Usual("9", Four("VT", "", "SN1", "M")),
      Usual("9", Four("VT", "T1", "", "M")),
      Usual("9", Four("VT", "T1", "SN1", "")),
      Usual("9", Four("123456789", "123456789", "1234567890123456789", "12345678901234567")),
      Usual("9", Four("1234567890", "T", "S", "M")),
      Usual("9", Four("V", "T", "12345678901234567890", "M")),
      Usual("9", Four("V", "T", "S", "123456789012345678")),
      Usual("9", Four("A&amp;B", "T", "S", "M")),
      Usual("9", Four("V", "T&amp;amp;lt;", "S", "M")),
      Usual("9", Four("V", "<b>T</b>", "S", "M")),
      Usual("9", Value("manu", "V") + Value("type", "T") + Value("sn", "S")),
      Usual("9", Value("manu", "V") + "<type/>\r\n" + Value("sn", "S") + Value("mac", "M")),
      Usual("9", Value("manux", "V") + Value("type", "T") + Value("sn", "S") + Value("mac", "M")),
      Usual("9", params, "<cmd>16</cmd>\r\n"),  // an earlier cmd wins
      Usual("9", params, "<data></data>\r\n"),  // an earlier, empty data
      Message("boot", "<data>\r\n<param>\r\n" + params + "</param>\r\n</data>\r\n<cmd>9</cmd>\r\n"),
      Message("boot", "<cmd>9</cmd>\r\n<data>\r\n<param/>\r\n<param>\r\n" + params +
                          "</param>\r\n</data>\r\n"),
      Message("root", "<cmd>9</cmd>\r\n<data>\r\n<param>\r\n" + params + "</param>\r\n</data>\r\n"),
      Message("boot", "<cmd>9</cmd>\r\n"),
      Usual("9", Four()).insert(Usual("9", Four()).find("<mac"), 1, '\0'),  // ends at the NUL
      Usual("9", params).substr(0, 60),
  };
  for (const std::string& bytes : cases) {
    // All cases share the checks below, so the trace is what tells which message failed.
    SCOPED_TRACE(bytes);
    const Outcome fast = Fast(bytes), general = General(bytes);
    EXPECT_EQ(fast.status, general.status);
    EXPECT_EQ(fast.values, general.values);
    EXPECT_EQ(fast.diagnostic, general.diagnostic);
    // The positions come from two separate objects, so they match only if both reads number the
    // elements alike and stop at the same ones.
    EXPECT_EQ(fast.parent, general.parent);
    EXPECT_EQ(fast.current, general.current);
    EXPECT_EQ(fast.child, general.child);
  }
}

}  // namespace
