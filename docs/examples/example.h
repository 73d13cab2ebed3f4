// example.h: what the guide's programs share. A check that reports what did
// not hold, a copy into a record's text field, and a message's way out of
// one program and into the next.
#ifndef VARO_DOCS_EXAMPLE_H
#define VARO_DOCS_EXAMPLE_H

#include <cstdio>
#include <cstring>
#include <vector>

#include <varo/protocol.h>

namespace example {

inline int failures = 0;

// Reports `what` when it does not hold; each program's main returns the
// number of failures.
inline void Expect(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "unexpected: %s\n", what);
    ++failures;
  }
}

// Copies `text` into a record's text field of N units, cut to fit with its NUL.
template <size_t N>
void Put(varo::WChar (&field)[N], const varo::WString& text) {
  const size_t n = text.size() < N ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = 0;
}

// The message that `object` built in its working document, as ANSI bytes
// with their NUL; empty on failure. A buffer too small says the size it
// needs in its first 4 bytes: one retry is enough.
inline std::vector<char> Collect(CCltProtocol& object) {
  std::vector<char> bytes(256);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  int32_t status = object.GetProtocolBuf(bytes.data(), length);
  if (status == PTC_ERR_BUFFER) {
    uint32_t needed = 0;
    std::memcpy(&needed, bytes.data(), sizeof needed);  // the size word, NUL included
    bytes.resize(needed);
    length = needed;
    status = object.GetProtocolBuf(bytes.data(), length);
  }
  if (status != PTC_OK) return {};
  bytes.resize(length);  // the bytes written, NUL included
  return bytes;
}

// Received ANSI bytes (with their NUL) as the wide text that the reads take.
inline varo::WString Received(const std::vector<char>& wire) {
  return wire.empty() ? varo::WString() : varo::AnsiToWide(wire.data(), wire.size() - 1);
}

// The length in units that the reads take with a text (only tested against 0).
inline uint32_t Units(const varo::WString& text) {
  return static_cast<uint32_t>(text.size());
}

}  // namespace example

#endif  // VARO_DOCS_EXAMPLE_H
