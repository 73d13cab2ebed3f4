// Helpers for the remote-operation tests: messages written key by key, for
// commands the library only reads, and whole-record checks after a read.
#ifndef VARO_TESTS_SUPPORT_COMMAND_ROUNDTRIP_H
#define VARO_TESTS_SUPPORT_COMMAND_ROUNDTRIP_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/table_roundtrip.h"

namespace roundtrip {

// Writes every key of the table, those that no Set operation writes included.
inline int32_t WriteEveryKey(CPtcParse& doc, const varo::WString& prefix, const void* record,
                             FieldTable table) {
  for (const Field& f : table) {
    const int32_t status = varo::detail::WriteField(varo::detail::Own(doc), prefix, record, f);
    if (status != PTC_OK) return status;
  }
  return PTC_OK;
}

// Compares every field of `read` with what the rules make of `written`;
// `carried(f)` tells whether the message held f's key.
template <class Carried>
testing::AssertionResult RecordReadBack(FieldTable table, const void* written, const void* read,
                                        const void* before, Carried carried) {
  for (const Field& f : table) {
    testing::AssertionResult result = FieldReadBack(f, written, read, before, carried(f));
    if (!result) return result;
  }
  return testing::AssertionSuccess();
}

// (path below data\param, string value) pairs of a hand-made message.
using Values = std::vector<std::pair<std::string, std::string>>;

// Starts a message with `cmd` in `doc` and writes each value as a string.
inline void Build(CPtcParse& doc, int32_t cmd, const Values& values) {
  doc.StartMessage(cmd);
  for (const auto& v : values)
    doc.SetParamString(testwide::W(v.first).c_str(), testwide::W(v.second).c_str());
}

// A hand-made message as a peer sends it: built, carried as ANSI bytes and
// parsed into `terminal`. Returns ParseInit's status.
inline int32_t Receive(CCltProtocol& terminal, int32_t cmd, const Values& values) {
  CCltProtocol console;
  return Carry(
      console,
      [&](CCltProtocol& p) {
        Build(p, cmd, values);
        return PTC_OK;
      },
      terminal);
}

// The message's ANSI bytes, NUL included, from GetProtocolBuf.
inline std::string Bytes(CCltProtocol& doc) {
  std::vector<char> bytes(1 << 16);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  if (doc.GetProtocolBuf(bytes.data(), length) != PTC_OK) return std::string();
  return std::string(bytes.data(), length);
}

// A wide text field copied out up to its NUL, as UTF-8.
template <size_t N>
std::string Text(const varo::WChar (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != 0)
    ++n;
  return testwide::U8(varo::WString(field, n));
}

template <size_t N>
void SetText(varo::WChar (&field)[N], const std::string& utf8) {
  const varo::WString wide = testwide::W(utf8);
  size_t n = 0;
  for (; n < wide.size() && n + 1 < N; ++n)
    field[n] = wide[n];
  field[n] = 0;
}

}  // namespace roundtrip

#endif  // VARO_TESTS_SUPPORT_COMMAND_ROUNDTRIP_H
