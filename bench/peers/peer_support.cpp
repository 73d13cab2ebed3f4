#include "peers/peer_support.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalogue/catalogue.h"
#include "client/discovery.h"
#include "platform/platform.h"
#include "varo/codepage.h"
#include "varo/codes.h"

namespace varo_bench {
namespace peers {

// ---- Encodings ----

void AppendUtf8(Buffer<char>& out, const WChar* text, size_t length) {
  // Three bytes a unit is the worst case, since a surrogate pair takes four bytes for two units.
  // The extra byte is for the NUL that Utf16ToUtf8 stores without reserving again, and passing
  // out.size as `keep` preserves what was appended before.
  char* p = out.Reserve(out.size + length * 3 + 1, out.size) + out.size;
  char* const start = p;
  size_t i = 0;
  while (i < length) {
#if defined(__SSE2__)
    // Sixteen ASCII units a step while they last: one test, one packed store.
    while (i + 16 <= length) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
      // A lane keeps a bit under this mask when its unit is 0x80 or more. With both halves ORed,
      // one comparison with zero covers all sixteen units, and the saturating pack below then
      // changes no value.
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high),
                                            _mm_setzero_si128())) != 0xFFFF)
        break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
      p += 16;
      i += 16;
    }
#endif
    // The ASCII units before the next other one.
    const size_t runEnd = length - i < 16 ? length : i + 16;
    // The run is bounded at sixteen units so that, after a block with a non-ASCII unit, control
    // soon gets back to the block test.
    while (i < runEnd && text[i] < 0x80)
      *p++ = static_cast<char>(text[i++]);
    if (i >= length) break;
    uint32_t c = text[i];
    // The run ended at its bound and not at a non-ASCII unit; nothing is consumed, and the outer
    // loop tries a whole block from here.
    if (c < 0x80) continue;
    ++i;
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | c >> 6);
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    // `i` is already past the high surrogate, so the length test keeps one at the end of the text
    // from pairing with what lies beyond. An unpaired surrogate falls through to the three-byte
    // form.
    if (c >= 0xD800 && c <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00u);
      *p++ = static_cast<char>(0xF0 | c >> 18);
      *p++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    *p++ = static_cast<char>(0xE0 | c >> 12);
    *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  out.size += static_cast<size_t>(p - start);
}

void Utf16ToUtf8(const WChar* text, size_t length, Buffer<char>& out) {
  out.size = 0;
  AppendUtf8(out, text, length);
  // The size leaves out this NUL. Even for an empty text AppendUtf8 has reserved one byte, so
  // data() is not null here.
  out.data()[out.size] = '\0';
}

// Expects well-formed UTF-8: the lead byte alone picks the sequence length, and continuation bytes
// are masked without a check. No sequence gives more units than it has bytes, so n never passes i
// and the sixteen-unit stores stay within `length` units.
size_t Utf8ToUtf16(const char* text, size_t length, WChar* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0, n = 0;
  while (i < length) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes a step: widened to units in two stores.
    while (i + 16 <= length) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      if (_mm_movemask_epi8(bytes) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                       _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 8),
                       _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
      i += 16;
      n += 16;
    }
#endif
    const uint32_t b = s[i];
    if (b < 0x80) {
      out[n++] = static_cast<WChar>(b);
      ++i;
    } else if (b >= 0xF0 && i + 3 < length) {
      const uint32_t c = ((b & 0x07) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                         ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      // F0 9F 98 80 decodes to 0x1F600; less 0x10000 that is 0xF600, whose upper ten bits 0x3D
      // give D83D and lower ten bits 0x200 give DE00.
      out[n++] = static_cast<WChar>(0xD800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<WChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
      i += 4;
    } else if (b >= 0xE0 && i + 2 < length) {
      out[n++] =
          static_cast<WChar>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu));
      i += 3;
    } else if (b >= 0xC0 && i + 1 < length) {
      out[n++] = static_cast<WChar>(((b & 0x1F) << 6) | (s[i + 1] & 0x3Fu));
      i += 2;
    } else {
      // A stray continuation byte, or a lead byte that is the last of the text, becomes one
      // replacement character, and the scan moves on by one byte.
      out[n++] = 0xFFFD;
      ++i;
    }
  }
  return n;
}

// Counts each byte that is not a continuation byte, and a lead byte from 0xF0 up twice, for its
// surrogate pair. The bytes 61, E4 B8 AD, F0 9F 98 80 count 1 + 1 + 2 = 4. For well-formed text
// this equals what Utf8ToUtf16 writes, so callers can check or size a destination first.
size_t Utf16Length(const char* text, size_t length) {
  size_t units = 0;
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

bool IsAscii(const char* text, size_t length) {
  // The OR of all bytes has its top bit set as soon as one byte has it; an empty text counts as
  // ASCII.
  unsigned char bits = 0;
  for (size_t i = 0; i < length; ++i)
    bits |= static_cast<unsigned char>(text[i]);
  return bits < 0x80;
}

namespace {

// The ANSI bytes of UTF-8 text at out.data + out.size, by the library's own
// conversion into the caller's buffer (no string in between); ASCII text is
// copied as it is.
void AppendAnsi(const char* text, size_t length, Bytes& out, Buffer<WChar>& scratch) {
  if (IsAscii(text, length)) {
    // Forward appends two pieces in a row, so this needs Reserve to keep the bytes before
    // out.size. The one byte more is for the NUL that the callers add.
    std::memcpy(out.Reserve(out.size + length + 1) + out.size, text, length);
    out.size += length;
    return;
  }
  WChar* wide = scratch.Reserve(length);
  const size_t units = Utf8ToUtf16(text, length, wide);
  // Two bytes a unit is the room given to the conversion; out.size then grows only by the count it
  // returns.
  char* p = out.Reserve(out.size + 2 * units + 1) + out.size;
  out.size += varo::platform::WideToAnsi(wide, units, p, 2 * units);
}

}  // namespace

void Utf8ToAnsi(const char* text, size_t length, Bytes& out, Buffer<WChar>& scratch) {
  out.size = 0;
  AppendAnsi(text, length, out, scratch);
  // Here the NUL is counted in out.size, unlike in the UTF-8 buffers.
  out.data[out.size++] = '\0';
}

size_t AnsiToUtf8(const char* bytes, size_t length, Buffer<char>& out) {
  if (IsAscii(bytes, length)) {
    char* p = out.Reserve(length + 1);
    std::memcpy(p, bytes, length);
    p[length] = '\0';
    out.size = length;
    return length;
  }
  // One scratch buffer per thread keeps its allocation between calls without a parameter for it.
  // It is sized at one unit per ANSI byte.
  thread_local Buffer<WChar> wide;
  WChar* units = wide.Reserve(length);
  const size_t n = varo::platform::AnsiToWide(bytes, length, units, length);
  Utf16ToUtf8(units, n, out);
  return n;
}

// ---- Value rules ----

void AppendWireValue(Buffer<char>& out, const WChar* text, size_t maxUnits) {
  // The bound comes first in the test, so a field filled to its last unit without a NUL is not
  // read past its end.
  size_t length = 0;
  while (length < maxUnits && text[length] != 0)
    ++length;
  // Units from `start` on are still to be written. They go out in one AppendUtf8 call when a
  // character needs an entity, and the rest after the loop: a<b appends "a", "&amp;lt;", then "b".
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    const char* entity;
    switch (text[i]) {
      case '<':
        entity = "&amp;lt;";
        break;
      case '>':
        entity = "&amp;gt;";
        break;
      case '&':
        entity = "&amp;";
        break;
      case '\'':
        entity = "&apos;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    AppendUtf8(out, text + start, i - start);
    out.Append(entity, std::strlen(entity));
    start = i + 1;
  }
  AppendUtf8(out, text + start, length - start);
}

void AppendDecimal(Buffer<char>& out, int32_t value) {
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  // Negating as unsigned also works for the lowest value, whose magnitude 2147483648 does not fit
  // int32_t. Ten digits and a sign fit the twelve characters, and the do loop writes "0" for zero.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  out.Append(p, static_cast<size_t>(end - p));
}

namespace {

// Works in place, as one character replaces a longer word and `write` never passes `read`. A
// character just written is not looked at again in the same pass, only by a later call. `from`
// must not be empty, or `read` would not advance.
size_t ReplaceAll(char* text, size_t length, const char* from, char to) {
  const size_t n = std::strlen(from);
  size_t write = 0;
  for (size_t read = 0; read < length;) {
    if (read + n <= length && std::memcmp(text + read, from, n) == 0) {
      text[write++] = to;
      read += n;
    } else {
      text[write++] = text[read++];
    }
  }
  return write;
}

bool IsNumberSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

size_t UnescapeValue(char* text, size_t length) {
  // One pass with the result of the five passes in their order: an '&' that
  // "&amp;" gives joins a following "apos;" or "quot;" (the later passes
  // replace those), never a following "lt;", "gt;" or "amp;" (their passes
  // are over, or under way past it).
  char* amp = static_cast<char*>(std::memchr(text, '&', length));
  if (amp == nullptr) return length;
  // The text before the first '&' already stands where it belongs, so both positions start there.
  const char* read = amp;
  const char* const end = text + length;
  char* write = amp;
  auto follows = [&end](const char* at, const char* word, size_t n) {
    return static_cast<size_t>(end - at) >= n && std::memcmp(at, word, n) == 0;
  };
  while (read < end) {
    const char* next = static_cast<const char*>(std::memchr(read, '&', end - read));
    if (next == nullptr) next = end;
    if (next != read) {
      // Source and destination can overlap once an entity has made the output shorter than the
      // input, hence memmove.
      std::memmove(write, read, static_cast<size_t>(next - read));
      write += next - read;
      read = next;
      if (read == end) break;
    }
    const char* r = read + 1;
    // An '&' that starts none of the five words is kept, and only that one character is consumed.
    char c = '&';
    if (follows(r, "lt;", 3)) {
      c = '<', r += 3;
    } else if (follows(r, "gt;", 3)) {
      c = '>', r += 3;
    } else if (follows(r, "amp;", 4)) {
      // For "&amp;apos;" both words are consumed and an apostrophe results. For "&amp;lt;" only
      // "&amp;" is; the "lt;" left over has no '&' of its own, so the next round copies it as
      // plain text and "&lt;" results.
      r += 4;
      if (follows(r, "apos;", 5)) {
        c = '\'', r += 5;
      } else if (follows(r, "quot;", 5)) {
        c = '"', r += 5;
      }
    } else if (follows(r, "apos;", 5)) {
      c = '\'', r += 5;
    } else if (follows(r, "quot;", 5)) {
      c = '"', r += 5;
    }
    *write++ = c;
    read = r;
  }
  return static_cast<size_t>(write - text);
}

bool UnescapeValueSelfCheck() {
  // The five passes, as the value's own unescaping is defined, against the
  // one pass above, on the values where their order matters.
  auto reference = [](std::string text) {
    size_t n = text.size();
    for (const auto& e : {std::pair<const char*, char>{"&lt;", '<'},
                          {"&gt;", '>'},
                          {"&amp;", '&'},
                          {"&apos;", '\''},
                          {"&quot;", '"'}})
      n = ReplaceAll(text.data(), n, e.first, e.second);
    text.resize(n);
    return text;
  };
  const char* const kCases[] = {"",
                                "a",
                                "&",
                                "&&",
                                "&lt;",
                                "&amp;lt;",
                                "&amp;amp;",
                                "&amp;apos;",
                                "&amp;quot;",
                                "&amp;amp;apos;",
                                "&amp;&apos;",
                                "&&lt;",
                                "&l",
                                "&amp",
                                "&amp;apo",
                                "x&gt;y&quot;z&apos;",
                                "&amp;gt;&amp;",
                                "&lt;&amp;lt;&amp;amp;lt;",
                                "&quot&quot;",
                                "&amp;&amp;quot;"};
  for (const char* c : kCases) {
    std::string one(c);
    // The result is never longer than the input, so the resize only cuts the string; the
    // comparison then covers length and content.
    one.resize(UnescapeValue(one.data(), one.size()));
    if (one != reference(c)) return false;
  }
  return true;
}

size_t DecodeReferences(const char* text, size_t length, Buffer<char>& out) {
  out.size = 0;
  // A decoded reference is shorter than its source, so this reserves enough for the result, and it
  // gives `out` storage even for an empty text. `out` must not be the buffer that holds `text`.
  out.Reserve(length + 1);
  static const struct {
    const char* name;
    char value;
  } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
  for (size_t i = 0; i < length;) {
    if (text[i] != '&') {
      const void* amp = std::memchr(text + i, '&', length - i);
      const size_t run = amp != nullptr
                             ? static_cast<size_t>(static_cast<const char*>(amp) - text) - i
                             : length - i;
      out.Append(text + i, run);
      i += run;
      continue;
    }
    bool done = false;
    for (const auto& e : kEntities) {
      const size_t n = std::strlen(e.name);
      // Each reference is resolved once and its result is not scanned again: "&amp;lt;" gives
      // "&lt;", which leaves the value's own escaping for UnescapeValue.
      if (i + 1 + n <= length && std::memcmp(text + i + 1, e.name, n) == 0) {
        out.Append(e.value);
        i += 1 + n;
        done = true;
        break;
      }
    }
    if (!done && i + 2 < length && text[i + 1] == '#') {
      size_t j = i + 2;
      // Only a lower-case 'x' selects hexadecimal; "&#X41;" finds no decimal digit and stays as it
      // is.
      const bool hex = text[j] == 'x';
      if (hex) ++j;
      uint32_t code = 0;
      const size_t digits = j;
      for (; j < length && (hex ? HexDigit(text[j]) >= 0 : (text[j] >= '0' && text[j] <= '9')); ++j)
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(HexDigit(text[j]));
      // The reference needs a digit, a closing ';' and a code that fits one UTF-16 unit.
      // "&#x4E2D;" gives the unit 0x4E2D, appended as E4 B8 AD. When the test fails, `i` still
      // stands on the '&', which is copied below, and the rest follows as text.
      if (j > digits && j < length && text[j] == ';' && code != 0 && code <= 0xFFFF) {
        const WChar unit = static_cast<WChar>(code);
        AppendUtf8(out, &unit, 1);
        i = j + 1;
        done = true;
      }
    }
    if (!done) out.Append(text[i++]);
  }
  return out.size;
}

uint32_t ParseUnsigned(const char* text, size_t length) {
  const char* end = text + length;
  while (text < end && IsNumberSpace(*text))
    ++text;
  bool negative = false;
  // A '-' wraps around instead of failing: "-1" gives 0xFFFFFFFF. Parsing stops at the first
  // character that is no digit, so "12ab" gives 12 and a text without digits gives 0.
  if (text < end && (*text == '+' || *text == '-')) negative = *text++ == '-';
  uint64_t value = 0;
  for (; text < end && *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    // Testing after each digit keeps the 64-bit value from overflowing however many digits follow.
    // The cap is returned whatever the sign.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  const uint32_t v = static_cast<uint32_t>(value);
  return negative ? 0u - v : v;
}

int32_t ParseSigned(const char* text, size_t length) {
  const char* end = text + length;
  while (text < end && IsNumberSpace(*text))
    ++text;
  bool negative = false;
  if (text < end && (*text == '+' || *text == '-')) negative = *text++ == '-';
  int64_t value = 0;
  for (; text < end && *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // The clamp is 2^31, one above the highest positive result, so that "-2147483648" comes out
    // exactly while "2147483648" ends as 2147483647 below.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) return static_cast<int32_t>(-value);
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(value);
}

uint32_t ParseHex(const char* text, size_t length) {
  const char* end = text + length;
  while (text < end && IsNumberSpace(*text))
    ++text;
  bool negative = false;
  if (text < end && (*text == '+' || *text == '-')) negative = *text++ == '-';
  // The prefix is skipped only when a hex digit follows: "0x1F" gives 31, while "0xZ" reads the
  // '0', stops at the 'x' and gives 0.
  if (end - text >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      HexDigit(text[2]) >= 0)
    text += 2;
  uint64_t value = 0;
  for (int digit; text < end && (digit = HexDigit(*text)) >= 0; ++text) {
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  const uint32_t v = static_cast<uint32_t>(value);
  return negative ? 0u - v : v;
}

// ---- Browser policy ----

namespace {

using varo::detail::Field;
using varo::detail::OnFail;

// Ends the whole process with status 2. The table builders call it before main starts, so a
// catalogue that does not fit stops the program at once.
[[noreturn]] void Unsupported(const char* message, const char* what) {
  std::fprintf(stderr, "bench peers: %s: %s\n", message, what);
  std::exit(2);
}

std::string Narrow(const WChar* text) {
  std::string out;
  for (; *text != 0; ++text) {
    // Keys are later compared byte by byte with UTF-8 names, and one byte a unit is the same text
    // only for ASCII.
    if (*text >= 0x80) Unsupported("a key that is not ASCII in the catalogue", "");
    out += static_cast<char>(*text);
  }
  return out;
}

// The catalogue's entry `name`, with one block of keys.
const varo::detail::Block& OneBlock(const char* name) {
  const varo::detail::Message* m = varo::detail::FindMessage(name);
  if (m == nullptr || m->blockCount != 1 || m->blocks[0].table == nullptr)
    Unsupported("no message of one key table in the catalogue", name);
  return m->blocks[0];
}

// Whether a row has rules beyond its failure rule, which the peers do not implement.
bool MoreRules(const Field& f) {
  // A row passes only when each of these members has the value that means no extra rule. Both the
  // browser-policy and the heartbeat rows go through this test.
  return f.exactLength != 0 || f.counts || f.minValue != 0 || f.maxValue != 0xFFFFFFFFu ||
         f.literal != nullptr || f.wireType != Field::kTypeOfStore || !f.written;
}

}  // namespace

IeKeyList::IeKeyList() {
  const varo::detail::Block& block = OneBlock("browser_policy");
  // Tested before the loop fills the fixed arrays; the limit also fits the 32 bits of
  // IeItemValues::present.
  if (block.table->count > kMaxIeKeys)
    Unsupported("more keys than the peers take", "browser_policy");
  section_ = Narrow(block.section);
  for (const Field& f : *block.table) {
    names_[count_] = Narrow(f.key);
    IeKey& key = keys_[count_];
    // Points into the string held in names_, which is not changed afterwards. This is why the list
    // cannot be copied: a copy's names would point into the original.
    key.name = names_[count_].c_str();
    key.nameLength = static_cast<uint8_t>(names_[count_].size());
    key.offset = f.offset;
    key.capacity = f.capacity;
    key.units = f.size / static_cast<uint32_t>(sizeof(WChar));
    key.fallback = f.fail.fallback;
    key.required = PTC_OK;
    const bool text = f.store == varo::detail::Store::Text;
    key.typeLetter = text ? 's' : 'i';
    key.store = text                                   ? Store::Text
                : f.store == varo::detail::Store::Flag ? Store::Flag
                                                       : Store::Number;
    // The row is checked after the key is filled in, so that the message can name it. Numbers and
    // flags must be four bytes wide, because FillIeRecord and AppendIeValue move exactly four
    // bytes.
    if (MoreRules(f) ||
        (!text && f.store != varo::detail::Store::Flag && f.store != varo::detail::Store::Number) ||
        (!text && f.size != 4))
      Unsupported("a browser-policy row the peers do not implement", key.name);
    // Two failure rules are accepted: a text that must be present and not empty stops the item
    // with its status, and any other row must fall back to its default. A stop rule without the
    // non-empty condition is refused.
    if (f.fail.action == OnFail::Stop && f.fail.nonEmpty && text)
      key.required = f.fail.status;
    else if (f.fail.action != OnFail::Default)
      Unsupported("a failure rule of the browser policy the peers do not implement", key.name);
    ++count_;
  }
}

// Must stay above kIeSection and kIeKeyTable, whose initialisers read it. Static objects of other
// translation units have no guaranteed order against it and should not use it in their own
// initialisers.
const IeKeyList kIeKeys;
const char* const kIeSection = kIeKeys.section();

namespace {

// An open-addressed table from a key's name to its index, filled once.
class IeKeyTable {
 public:
  IeKeyTable() {
    for (int& slot : slots_)
      slot = -1;
    for (size_t k = 0; k < kIeKeys.size(); ++k) {
      uint32_t h = Hash(kIeKeys[k].name, kIeKeys[k].nameLength);
      // Linear probing: a taken slot sends the key to the next one, wrapping at the end. At most
      // 32 keys go into 128 slots, so free slots remain.
      while (slots_[h] >= 0)
        h = (h + 1) & (kSlots - 1);
      slots_[h] = static_cast<int>(k);
    }
  }
  int Find(const char* name, size_t length) const {
    for (uint32_t h = Hash(name, length);; h = (h + 1) & (kSlots - 1)) {
      const int k = slots_[h];
      // A free slot ends the search, as a key with this name would have been placed there or
      // earlier. The loop has no other bound and relies on the table never being full.
      if (k < 0) return -1;
      if (kIeKeys[k].nameLength == length && std::memcmp(kIeKeys[k].name, name, length) == 0)
        return k;
    }
  }

 private:
  // Must be a power of two, because the hash and the probing wrap with a mask.
  static constexpr uint32_t kSlots = 128;
  static uint32_t Hash(const char* name, size_t length) {
    if (length == 0) return 0;
    const auto first = static_cast<unsigned char>(name[0]);
    const auto last = static_cast<unsigned char>(name[length - 1]);
    const auto mid = static_cast<unsigned char>(name[length / 2]);
    // For "user" this is 4 * 31 + 117 * 7 + 101 * 3 + 114 = 1360, and 1360 & 127 is slot 80.
    return (static_cast<uint32_t>(length) * 31 + first * 7 + mid * 3 + last) & (kSlots - 1);
  }
  int slots_[kSlots];
};

const IeKeyTable kIeKeyTable;

}  // namespace

int IeKeyIndex(const char* name, size_t length) {
  // The -1 for an unknown name can go straight to IeItemValues::Offer, which ignores negative
  // keys.
  return kIeKeyTable.Find(name, length);
}

uint32_t ItemNumber(const char* name, size_t length, uint32_t maxItem) {
  // Five to fourteen characters are "item" with one to ten digits, as many as a uint32_t can have,
  // so the 64-bit sum cannot overflow before it is compared with maxItem.
  if (length < 5 || length > 14 || std::memcmp(name, "item", 4) != 0) return 0;
  if (name[4] == '0') return 0;  // "%d" writes no leading zero, and item 0 is never read here
  uint64_t n = 0;
  for (size_t i = 4; i < length; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  return n <= maxItem ? static_cast<uint32_t>(n) : 0;
}

// `out` needs up to fifteen characters: four letters, ten digits and the NUL. The digits come out
// lowest first and are turned round by the last loop.
size_t ItemName(uint32_t item, char* out) {
  std::memcpy(out, "item", 4);
  char digits[12];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + item % 10);
    item /= 10;
  } while (item != 0);
  for (size_t i = 0; i < n; ++i)
    out[4 + i] = digits[n - 1 - i];
  out[4 + n] = '\0';
  return 4 + n;
}

int32_t FillIeRecord(const IeItemValues& values, IEParamInfo* record, Buffer<char>& scratch) {
  auto* base = reinterpret_cast<unsigned char*>(record);
  // Keys are applied in catalogue order. A required text that fails returns at once, so fields of
  // earlier keys are already set and those of later keys are not touched.
  for (size_t k = 0; k < kIeKeys.size(); ++k) {
    const IeKey& key = kIeKeys[k];
    bool ok = (values.present >> k & 1) != 0;
    const char* text = nullptr;
    size_t length = 0;
    if (ok) {
      text = values.text[k];
      length = values.length[k];
      // The decoded text is const and belongs to the caller, so unescaping works on a copy. The
      // next key reuses the scratch, so this key's text must be stored within its own round.
      if (std::memchr(text, '&', length) != nullptr) {
        char* copy = scratch.Reserve(length);
        std::memcpy(copy, text, length);
        length = UnescapeValue(copy, length);
        text = copy;
      }
      // Never more units than bytes: the count is needed only for long values.
      ok = length < key.capacity || Utf16Length(text, length) < key.capacity;
    }
    if (key.store == Store::Text) {
      auto* field = reinterpret_cast<WChar*>(base + key.offset);
      if (ok) field[Utf8ToUtf16(text, length, field)] = 0;
      if (key.required != PTC_OK && (!ok || length == 0)) return key.required;
      // A text that is absent or too long becomes empty; it is not cut to fit.
      if (!ok) field[0] = 0;
      continue;
    }
    // The fallback stands only when the value is absent or too long. A text that passed but has no
    // digits is parsed to 0.
    uint32_t value = key.fallback;
    if (ok) {
      value = ParseUnsigned(text, length);
      if (key.store == Store::Flag) value = value != 0 ? 1 : 0;
    }
    std::memcpy(base + key.offset, &value, sizeof value);
  }
  return PTC_OK;
}

void AppendIeValue(Buffer<char>& out, const IEParamInfo& record, const IeKey& key) {
  const auto* base = reinterpret_cast<const unsigned char*>(&record);
  if (key.store == Store::Text) {
    AppendWireValue(out, reinterpret_cast<const WChar*>(base + key.offset), key.units);
    return;
  }
  int32_t value;
  // Read as signed, so a number above 0x7FFFFFFF is written with a minus: 0xFFFFFFFF becomes "-1",
  // which ParseUnsigned turns back into 0xFFFFFFFF.
  std::memcpy(&value, base + key.offset, sizeof value);
  AppendDecimal(out, value);
}

// ---- Heartbeat ----

namespace {

// The heartbeat's rows, each handed over as the value of the record member it reads.
const HeartbeatKey* HeartbeatKeys() {
  // Static, because the returned pointer and the name pointers inside the keys are used for the
  // rest of the run.
  static HeartbeatKey keys[kHeartbeatKeyCount];
  static std::string names[kHeartbeatKeyCount];
  const varo::detail::Block& block = OneBlock("heartbeat");
  if (block.table->count != kHeartbeatKeyCount)
    Unsupported("a heartbeat of other than four values", "heartbeat");
  using varo::detail::HeartBeatValues;
  // Ties the offset of a member in the library's record to the HeartbeatOut member that receives
  // it. A row whose offset matches none keeps a null `value` and is refused below.
  const struct {
    size_t offset;
    varo::WString HeartbeatOut::*value;
  } kMembers[] = {{offsetof(HeartBeatValues, manu), &HeartbeatOut::manu},
                  {offsetof(HeartBeatValues, type), &HeartbeatOut::type},
                  {offsetof(HeartBeatValues, sn), &HeartbeatOut::sn},
                  {offsetof(HeartBeatValues, mac), &HeartbeatOut::mac}};
  size_t i = 0;
  for (const Field& f : *block.table) {
    names[i] = Narrow(f.key);
    keys[i] = {names[i].c_str(), f.capacity, f.fail.nonEmpty, nullptr};
    for (const auto& member : kMembers)
      if (member.offset == f.offset) keys[i].value = member.value;
    if (MoreRules(f) || f.store != varo::detail::Store::Text || f.fail.action != OnFail::Stop ||
        f.fail.status != PTC_ERR_MISSING || keys[i].value == nullptr)
      Unsupported("a heartbeat row the peers do not implement", keys[i].name);
    ++i;
  }
  return keys;
}

}  // namespace

const HeartbeatKey* const kHeartbeatKeys = HeartbeatKeys();

bool HeartbeatValues::Read(size_t i, const char* text, size_t length, Buffer<char>& scratch) {
  if (std::memchr(text, '&', length) != nullptr) {
    char* copy = scratch.Reserve(length);
    std::memcpy(copy, text, length);
    length = UnescapeValue(copy, length);
    text = copy;
  }
  // Counted before storing, so that a value that fails leaves values_[i] as it was, and the string
  // can be sized exactly.
  const size_t units = Utf16Length(text, length);
  if (units >= kHeartbeatKeys[i].capacity || (kHeartbeatKeys[i].nonEmpty && units == 0))
    return false;
  values_[i].resize(units);
  Utf8ToUtf16(text, length, values_[i].data());
  return true;
}

// Does not check that the reads succeeded: call it only after Read has returned true for each of
// the four values.
void HeartbeatValues::HandOver(HeartbeatOut& out) const {
  for (size_t i = 0; i < kHeartbeatKeyCount; ++i)
    out.*kHeartbeatKeys[i].value = values_[i];
}

// ---- Forwarding ----

void Forward(const Buffer<char>& message, bool found, size_t begin, size_t end, Buffer<WChar>& wide,
             Bytes& out) {
  const char* text = message.data();
  const size_t size = message.size;
  if (!found) {
    Utf8ToAnsi(text, size, out, wide);
    return;
  }
  // In "<a/>\n  <b/>" with the element at [0, 4), `skip` runs to 7 and finds '<', so the line
  // break and indent go too. In "<a/> text" the space belongs to text and stays.
  size_t skip = end;
  while (skip < size &&
         (text[skip] == ' ' || text[skip] == '\t' || text[skip] == '\n' || text[skip] == '\r'))
    ++skip;
  if (skip >= size || text[skip] == '<') end = skip;
  out.size = 0;
  // The two pieces are converted separately, so `begin` and `end` must not lie inside a multi-byte
  // character. The second call has left room for the NUL, which out.size counts.
  AppendAnsi(text, begin, out, wide);
  AppendAnsi(text + end, size - end, out, wide);
  out.data[out.size++] = '\0';
}

}  // namespace peers
}  // namespace varo_bench
