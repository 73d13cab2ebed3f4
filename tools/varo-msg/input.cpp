// Cutting an input into messages and decoding each (see input.h).
#include "input.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "protocol/utf8.h"

#ifndef VARO_MSG_LIBRARY_CODEPAGE
#define VARO_MSG_LIBRARY_CODEPAGE "CP936"
#endif

namespace varo_msg {
namespace {

using varo::WChar;
using varo::WString;

// The input seen as units of one or two bytes (UTF-16LE), so that the markers
// of a message are found the same way in every encoding.
class Units {
 public:
  Units(const std::string& bytes, size_t width) : bytes_(bytes), width_(width) {}
  size_t width() const { return width_; }
  size_t end() const { return bytes_.size() - bytes_.size() % width_; }
  uint32_t At(size_t i) const {
    const uint32_t low = static_cast<unsigned char>(bytes_[i]);
    return width_ == 1
               ? low
               : low | static_cast<uint32_t>(static_cast<unsigned char>(bytes_[i + 1])) << 8;
  }
  // Whether the ASCII text `word` stands at byte offset i.
  bool Has(size_t i, const char* word) const {
    for (; *word != '\0'; ++word, i += width_)
      if (i + width_ > end() || At(i) != static_cast<unsigned char>(*word)) return false;
    return true;
  }
  // The first offset from i (in steps of the width) where `word` stands; npos if none.
  size_t Find(size_t i, const char* word) const {
    for (; i + width_ <= end(); i += width_)
      if (Has(i, word)) return i;
    return std::string::npos;
  }
  bool StartsMessage(size_t i) const { return Has(i, "<?xml") || Has(i, "<boot"); }
  size_t FindStart(size_t i) const { return std::min(Find(i, "<?xml"), Find(i, "<boot")); }

 private:
  const std::string& bytes_;
  size_t width_;
};

constexpr uint32_t kMaxSizeWord = 16u << 20;

uint32_t Le32(const std::string& bytes, size_t i) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
  return v;
}

// A size word at i that a message follows.
bool SizeWordAt(const std::string& bytes, const Units& units, size_t i) {
  if (units.width() != 1 || i + 4 > bytes.size()) return false;
  const uint32_t size = Le32(bytes, i);
  // At most 16 MiB: far beyond any message, and four bytes of text (whose
  // last byte is 0x20 or more) never pass for one.
  return size >= 6 && size <= kMaxSizeWord && units.StartsMessage(i + 4);
}

bool Separator(uint32_t unit) {
  return unit == 0 || unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n';
}

bool ValidUtf8(const std::string& bytes, bool& wide) {
  wide = false;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    wide = true;
    i += n;
  }
  return true;
}

bool LooksUtf16le(const std::string& bytes) {
  const size_t pairs = std::min<size_t>(bytes.size() / 2, 32);
  if (pairs < 2) return false;
  size_t ascii = 0;
  for (size_t p = 0; p < pairs; ++p)
    if (bytes[2 * p] != 0 && bytes[2 * p + 1] == 0) ++ascii;
  return ascii * 4 >= pairs * 3;
}

// ---- Decoding ----

// UTF-8 as the library decodes it, with the place of every unit: a valid
// sequence gives one unit (two beyond the BMP), any other byte one U+FFFD.
void Utf8Units(const char* bytes, size_t size, std::vector<uint32_t>& places) {
  for (size_t i = 0; i < size;) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    size_t n = b < 0x80                 ? 1
               : b >= 0xC2 && b <= 0xDF ? 2
               : b >= 0xE0 && b <= 0xEF ? 3
               : b >= 0xF0 && b <= 0xF4 ? 4
                                        : 0;
    uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1Fu : n == 3 ? b & 0x0Fu : b & 0x07u;
    bool ok = n != 0 && i + n <= size;
    for (size_t k = 1; ok && k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = cp << 6 | (c & 0x3Fu);
    }
    if (ok && ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) n = 1;
    places.push_back(static_cast<uint32_t>(i));
    if (ok && cp >= 0x10000) places.push_back(static_cast<uint32_t>(i));
    i += n;
  }
}

// The double-byte code pages as the library converts them: a lead byte
// 81-FE with a trail byte 40-FE (not 7F) is one unit, every other byte one.
void DoubleByteUnits(const char* bytes, size_t size, std::vector<uint32_t>& places) {
  for (size_t i = 0; i < size;) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    places.push_back(static_cast<uint32_t>(i));
    if (b >= 0x81 && b <= 0xFE && i + 1 < size) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
      if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
        i += 2;
        continue;
      }
    }
    ++i;
  }
}

bool SameCodePage(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Another code page than the library's, through iconv one character at a
// time (so that every unit's place is known); lenient like the library:
// what cannot be converted becomes "?".
bool IconvDecode(const char* bytes, size_t size, const std::string& codepage, WString& text,
                 std::vector<uint32_t>* places, std::string& error) {
  iconv_t cd = iconv_open("UTF-16LE", codepage.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "unknown code page: " + codepage;
    return false;
  }
  char* in = const_cast<char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const size_t at = size - left;
    char out[4];
    size_t room = 2;
    char* o = out;
    size_t r = iconv(cd, &in, &left, &o, &room);
    if (r == static_cast<size_t>(-1) && errno == E2BIG && o == out) {
      room = 4;  // a character beyond the BMP
      r = iconv(cd, &in, &left, &o, &room);
    }
    const size_t produced = static_cast<size_t>(o - out);
    for (size_t k = 0; k + 1 < produced; k += 2) {
      text.push_back(static_cast<WChar>(static_cast<unsigned char>(out[k]) |
                                        static_cast<unsigned char>(out[k + 1]) << 8));
      if (places != nullptr) places->push_back(static_cast<uint32_t>(at));
    }
    if (r == static_cast<size_t>(-1) && errno != E2BIG && produced == 0) {
      // An invalid or cut-off sequence: one "?" for its first byte.
      text.push_back(WChar('?'));
      if (places != nullptr) places->push_back(static_cast<uint32_t>(at));
      ++in;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}

}  // namespace

std::string CodePageName(const std::string& codepage) {
  return codepage.empty() ? std::string(VARO_MSG_LIBRARY_CODEPAGE) : codepage;
}

std::string EncodingName(Encoding encoding, const std::string& codepage) {
  switch (encoding) {
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Utf16le:
      return "UTF-16LE";
    default:
      return "ANSI (" + CodePageName(codepage) + ")";
  }
}

bool Decode(const char* bytes, size_t size, Encoding encoding, const std::string& codepage,
            WString& text, std::vector<uint32_t>* unitBytes, std::string& error) {
  text.clear();
  std::vector<uint32_t> places;
  switch (encoding) {
    case Encoding::Utf16le:
      for (size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<WChar>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
        places.push_back(static_cast<uint32_t>(i));
      }
      break;
    case Encoding::Utf8:
      text = varo::detail::DecodeUtf8(bytes, size);  // throws when memory runs out
      Utf8Units(bytes, size, places);
      break;
    default:
      if (codepage.empty() || SameCodePage(codepage, VARO_MSG_LIBRARY_CODEPAGE)) {
        text = varo::platform::AnsiToWideString(bytes, size);  // the same
        DoubleByteUnits(bytes, size, places);
      } else if (!IconvDecode(bytes, size, codepage, text, &places, error)) {
        return false;
      }
  }
  if (unitBytes != nullptr) {
    unitBytes->clear();
    if (places.size() == text.size()) {
      *unitBytes = std::move(places);
      unitBytes->push_back(static_cast<uint32_t>(size));
    }
  }
  return true;
}

Split SplitInput(const std::string& bytes, const InputOptions& options) {
  Split split;
  Encoding encoding = options.encoding;
  size_t pos = 0;
  const auto has = [&](const char* prefix, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
  };
  if (encoding == Encoding::Detect) {
    bool wide = false;
    if (has("\xFF\xFE", 2)) {
      encoding = Encoding::Utf16le;
    } else if (has("\xEF\xBB\xBF", 3)) {
      encoding = Encoding::Utf8;
    } else if (LooksUtf16le(bytes)) {
      encoding = Encoding::Utf16le;
    } else {
      // The declaration decides where it names UTF-8 or another encoding
      // (the library writes gb2312 over ANSI bytes); without one, bytes
      // that are valid UTF-8 and not all ASCII are UTF-8.
      const size_t declaration = bytes.find("<?xml");
      const size_t close = bytes.find("?>", declaration == std::string::npos ? 0 : declaration);
      const size_t named =
          bytes.find("encoding=", declaration == std::string::npos ? 0 : declaration);
      if (declaration != std::string::npos && named != std::string::npos && named < close) {
        std::string name = bytes.substr(named + 10, 5);
        for (char& c : name)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        encoding = name == "utf-8" ? Encoding::Utf8 : Encoding::Ansi;
      } else {
        encoding = ValidUtf8(bytes, wide) && wide ? Encoding::Utf8 : Encoding::Ansi;
      }
    }
  }
  if (encoding == Encoding::Utf16le && has("\xFF\xFE", 2)) pos = 2;
  if (encoding == Encoding::Utf8 && has("\xEF\xBB\xBF", 3)) pos = 3;
  {
    // An unknown code page is said once, before anything is cut.
    WString probe;
    if (!Decode("", 0, encoding, options.codepage, probe, nullptr, split.error)) return split;
  }

  const Units units(bytes, encoding == Encoding::Utf16le ? 2 : 1);
  const size_t w = units.width();
  const size_t end = units.end();
  const size_t kEndTagLength = 7 * w;  // "</boot>"
  while (pos < end) {
    while (pos < end && Separator(units.At(pos)))
      pos += w;
    if (pos >= end) break;
    Piece piece;
    piece.encoding = encoding;
    size_t body = pos;
    size_t length = 0;
    if (SizeWordAt(bytes, units, pos)) {
      const uint32_t size = Le32(bytes, pos);
      piece.sizeWord = true;
      body = pos + 4;
      length = std::min<size_t>(size, bytes.size() - body);
      piece.torn = size > bytes.size() - body;
    } else if (units.StartsMessage(pos)) {
      const size_t close = units.Find(pos, "</boot>");
      // The root that follows the message's own declaration starts no other.
      size_t from = pos + w;
      if (units.Has(pos, "<?xml")) {
        const size_t declared = units.Find(pos, "?>");
        if (declared != std::string::npos) {
          from = declared + 2 * w;
          while (from < end && Separator(units.At(from)))
            from += w;
          if (units.Has(from, "<boot")) from += w;
        }
      }
      const size_t next = units.FindStart(from);
      if (close != std::string::npos && (next == std::string::npos || close < next)) {
        // The line break and the NUL that the library writes after the root.
        length = close + kEndTagLength - pos;
        size_t after = pos + length;
        while (after < end && (units.At(after) == '\r' || units.At(after) == '\n'))
          after += w;
        if (after < end && units.At(after) == 0) length = after + w - pos;
      } else {
        piece.torn = true;
        length = (next == std::string::npos ? end : next) - pos;
      }
    } else {
      size_t next = units.FindStart(pos);
      if (next != std::string::npos && next >= pos + 4 && SizeWordAt(bytes, units, next - 4))
        next -= 4;
      const size_t stop = next == std::string::npos ? bytes.size() : next;
      split.skipped.emplace_back(pos, stop - pos);
      pos = stop;
      continue;
    }
    piece.offset = body;
    piece.length = length;
    // The text ends at its first NUL, as the library's reads take it.
    size_t textBytes = 0;
    while (textBytes + w <= length && units.At(body + textBytes) != 0)
      textBytes += w;
    std::string ignored;
    Decode(bytes.data() + body, textBytes, encoding, options.codepage, piece.text, &piece.unitBytes,
           ignored);
    split.pieces.push_back(std::move(piece));
    pos = body + std::max<size_t>(length, 1);
  }
  return split;
}

}  // namespace varo_msg
