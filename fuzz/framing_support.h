// The checks of the framing fuzz target (framing_fuzz.cpp) and the layout of
// its input: one byte of options, then the stream.
//   bits 0-1  size words: None, Optional, Required (3: Optional)
//   bit  2    units: bytes or UTF-16LE
//   bit  3    maximum: 200 bytes, else the default
//   bits 4-7  the block sizes' pattern
#ifndef VARO_FUZZ_FRAMING_SUPPORT_H
#define VARO_FUZZ_FRAMING_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "varo/framing.h"

namespace varo_fuzz {

namespace framing {

struct Options {
  varo::SizeWords words;
  varo::StreamUnits units;
  uint32_t max;
  unsigned pattern;
};

inline Options Decode(uint8_t byte) {
  static const varo::SizeWords kWords[] = {varo::SizeWords::None, varo::SizeWords::Optional,
                                           varo::SizeWords::Required, varo::SizeWords::Optional};
  return {kWords[byte & 3], (byte & 4) != 0 ? varo::StreamUnits::Utf16le : varo::StreamUnits::Bytes,
          (byte & 8) != 0 ? 200u : varo::kDefaultMaxStreamMessage,
          static_cast<unsigned>(byte >> 4)};
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

struct Event {
  uint64_t offset, length, a, b;
  int kind;  // -1: a message; else the entry's cause
  bool operator==(const Event& o) const {
    return offset == o.offset && length == o.length && a == o.a && b == o.b && kind == o.kind;
  }
};

// Reads the stream in blocks whose sizes follow `pattern` (0: whole).
inline std::vector<Event> Read(const Options& o, const std::string& stream, unsigned pattern,
                               size_t& mostBlock) {
  varo::StreamReader reader(o.words, o.max, o.units);
  std::vector<Event> events;
  uint64_t lastEnd = 0;
  const auto drain = [&] {
    varo::StreamMessage m;
    for (;;) {
      const bool given = reader.Next(m);
      for (const varo::DiagnosticEntry& e : reader.LastDiagnostic().entries)
        events.push_back(
            {static_cast<uint64_t>(e.byteOffset), 0, e.value, e.limit, static_cast<int>(e.cause)});
      if (!given) return;
      Check(m.offset >= lastEnd, "messages out of order or overlapping");
      Check(m.offset + m.length <= reader.Offset(), "a message beyond the bytes fed");
      Check(m.length > 0 && m.length <= o.max, "a message empty or over the maximum");
      Check(std::memcmp(m.bytes, stream.data() + m.offset, m.length) == 0,
            "a message's bytes are not the stream's");
      Check(!m.terminated || m.bytes[m.length - 1] == 0, "a terminated message without its NUL");
      lastEnd = m.offset + m.length;
      events.push_back(
          {m.offset, m.length, m.sizeWordValue,
           static_cast<uint64_t>(m.terminated) | uint64_t{m.torn} << 1 | uint64_t{m.sizeWord} << 2,
           -1});
    }
  };
  mostBlock = 0;
  size_t at = 0;
  for (unsigned i = 0; at < stream.size(); ++i) {
    const size_t want = pattern == 0 ? stream.size() : 1 + (pattern * 7 + i * 13) % (8 * pattern);
    const size_t n = std::min(want, stream.size() - at);
    mostBlock = std::max(mostBlock, n);
    std::vector<char> block(stream.begin() + static_cast<ptrdiff_t>(at),
                            stream.begin() + static_cast<ptrdiff_t>(at + n));
    Check(reader.Feed(block.data(), n) == PTC_OK, "a block refused");
    drain();
    Check(reader.Held() <= o.max + 32, "the reader holds more than its maximum and a block");
    at += n;
  }
  reader.Finish();
  drain();
  return events;
}

}  // namespace framing

inline void FuzzFraming(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const framing::Options o = framing::Decode(data[0]);
  const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t block = 0;
  const std::vector<framing::Event> whole = framing::Read(o, stream, 0, block);
  const std::vector<framing::Event> cut = framing::Read(o, stream, o.pattern | 1, block);
  framing::Check(whole == cut, "the blocks' cuts change what the reader gives");
}

}  // namespace varo_fuzz

#endif  // VARO_FUZZ_FRAMING_SUPPORT_H
