// The destination list and the summary: the CPtcParse members that the relay
// server's operations are built on.
//
// data\dest carries a hexadecimal `type` attribute and one child per
// destination, of any name; the summary data\summary holds total and succ.
#include <cstring>

#include "protocol/numbers.h"
#include "server/dest_list.h"

namespace varo {
namespace detail {
namespace {

int HexDigit(WChar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unsigned hexadecimal conversion as the C library's 32-bit strtoul does it:
// leading white space, an optional sign, an optional "0x", digits up to the
// first other character (none gives 0); a value above 0xFFFFFFFF gives
// 0xFFFFFFFF, otherwise a leading '-' negates modulo 2^32. Blank text gives 0,
// so trimming the attribute first changes nothing.
uint32_t ParseHex(const WChar* text) {
  while (IsNumberSpace(*text))
    ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0) text += 2;
  uint64_t value = 0;
  for (int digit; (digit = HexDigit(*text)) >= 0; ++text) {
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  const uint32_t v = static_cast<uint32_t>(value);
  return negative ? 0u - v : v;
}

}  // namespace

int32_t ReadNextDest(CPtcParse& doc, WChar* buffer, int32_t capacity) {
  if (!doc.FindChildElement()) return PTC_ERR_NODE;
  const WString text = doc.GetElementData(doc.GetChildPos());
  if (capacity <= 0 || text.size() >= static_cast<size_t>(capacity)) return PTC_ERR_BUFFER;
  std::memcpy(buffer, text.data(), text.size() * sizeof(WChar));
  buffer[text.size()] = 0;
  return PTC_OK;
}

}  // namespace detail
}  // namespace varo

using varo::detail::kDestPath;

int32_t CPtcParse::RemoveDest() {
  if (FindPath(kDestPath, 0) == PTC_OK) RemoveElement();
  return PTC_OK;
}

int32_t CPtcParse::GetDest(int32_t index, WChar* buffer, int32_t capacity) {
  if (buffer == nullptr) return PTC_ERR_PARAM;
  if (FindPath(kDestPath, 0) != PTC_OK) return PTC_ERR_PATH;
  // A negative index (an unsigned one of 2^31 or more, as the server passes
  // it) names no destination; it must not fall back to the list's own text.
  if (index < 0) return PTC_ERR_NODE;
  for (int32_t k = 0; k < index; ++k)
    if (!FindChildElement()) return PTC_ERR_NODE;
  const int32_t status = varo::detail::ReadNextDest(*this, buffer, capacity);
  if (status != PTC_ERR_NODE) IntoElement();  // the destination read becomes current
  return status;
}

int32_t CPtcParse::SetSummary(uint32_t total, uint32_t succ) {
  if (FindPath(VARO_W("data"), 0) != PTC_OK) return PTC_ERR_PATH;
  AddElement(VARO_W("summary"), nullptr, ADD_AS_CHILD);  // the last child of data
  IntoElement();
  AddElementInt(VARO_W("total"), static_cast<int32_t>(total), ADD_AS_CHILD);
  AddElementInt(VARO_W("succ"), static_cast<int32_t>(succ), ADD_AS_CHILD);
  return PTC_OK;
}

uint32_t CPtcParse::GetDestInfo(uint8_t& destType) {
  if (FindPath(kDestPath, 0) != PTC_OK) return static_cast<uint32_t>(PTC_ERR_PATH);
  const WString type = GetElementAttribute(GetCurrentPos(), VARO_W("type"));
  destType = static_cast<uint8_t>(varo::detail::ParseHex(type.c_str()) & 0xFF);
  return CountChildren(kDestPath);
}
