// Base64 with the RFC 4648 alphabet: a strict encoder that never writes past
// the caller's capacity, and a lenient decoder that skips what is not Base64.
#include <array>
#include <cstdint>

#include "varo/varo_protocol.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// The 6-bit value of each 7-bit character code, -1 outside the alphabet.
constexpr std::array<int8_t, 128> MakeDecodingTable() {
  std::array<int8_t, 128> table{};
  for (auto& value : table)
    value = -1;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 128> kDecoding = MakeDecodingTable();
static_assert(kDecoding['A'] == 0 && kDecoding['/'] == 63 && kDecoding[kPad] == -1,
              "decoding table out of step with the alphabet");

int DecodedValue(unsigned char c) {
  return c < kDecoding.size() ? kDecoding[c] : -1;
}

}  // namespace

int32_t CVAROProtocol::base64encode(const unsigned char* data, uint32_t length, char* text,
                                    uint32_t& textLength) {
  if (!data || length == 0 || !text || textLength == 0) return 0;
  const uint32_t capacity = textLength;
  uint32_t written = 0;
  for (uint32_t i = 0; i < length; i += 3) {
    // Room for this group's four characters and the final NUL; written is
    // always below capacity, so the subtraction cannot wrap.
    if (capacity - written <= 4) return 0;
    const uint32_t left = length - i;
    const unsigned b1 = data[i];
    const unsigned b2 = left > 1 ? data[i + 1] : 0;
    const unsigned b3 = left > 2 ? data[i + 2] : 0;
    text[written] = kAlphabet[b1 >> 2];
    text[written + 1] = kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
    text[written + 2] = left > 1 ? kAlphabet[((b2 & 15) << 2) | (b3 >> 6)] : kPad;
    text[written + 3] = left > 2 ? kAlphabet[b3 & 63] : kPad;
    written += 4;
  }
  text[written] = '\0';
  textLength = written;
  return 1;
}

int32_t CVAROProtocol::base64decode(const char* text, uint32_t length, unsigned char* data,
                                    uint32_t& dataLength) {
  if (!text || length == 0 || !data || dataLength == 0) return 0;
  const uint32_t capacity = dataLength;
  uint32_t produced = 0;
  uint32_t pos = 0;
  unsigned previous = 0;  // the quantum's character before the current one
  // Quantum by quantum; `place` is the position of the character sought.
  for (int place = 0;; place = (place + 1) % 4) {
    int value = -1;
    while (value < 0 && pos < length) {
      const auto c = static_cast<unsigned char>(text[pos++]);
      // A pad in the third or fourth place ends the text.
      if (c == kPad && place >= 2) break;
      value = DecodedValue(c);
    }
    if (value < 0) break;
    const auto current = static_cast<unsigned>(value);
    if (place > 0) {
      // The capacity must exceed the decoded length; produced < capacity.
      if (capacity - produced <= 1) return 0;
      unsigned byte = 0;
      if (place == 1) byte = (previous << 2) | (current >> 4);
      if (place == 2) byte = ((previous & 15) << 4) | (current >> 2);
      if (place == 3) byte = ((previous & 3) << 6) | current;
      data[produced++] = static_cast<unsigned char>(byte);
    }
    previous = current;
  }
  dataLength = produced;
  return 1;
}
