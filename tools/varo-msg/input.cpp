// The messages of an input, one at a time (see input.h).
#include "input.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "capture.h"
#include "platform/platform.h"
#include "protocol/utf8.h"
#include "source.h"
#include "varo/framing.h"

#ifndef VARO_MSG_LIBRARY_CODEPAGE
#define VARO_MSG_LIBRARY_CODEPAGE "CP936"
#endif

namespace varo_msg {
namespace {

using varo::WChar;
using varo::WString;

// How much is read at once.
constexpr size_t kBlock = 64u << 10;

bool LooksUtf16le(const std::string& bytes) {
  const size_t pairs = std::min<size_t>(bytes.size() / 2, 32);
  if (pairs < 2) return false;
  size_t ascii = 0;
  for (size_t p = 0; p < pairs; ++p)
    if (bytes[2 * p] != 0 && bytes[2 * p + 1] == 0) ++ascii;
  return ascii * 4 >= pairs * 3;
}

// The length of the UTF-8 sequence that `lead` starts, 0 for a byte that
// starts none.
size_t Utf8Length(unsigned char lead) {
  return lead < 0x80                    ? 1
         : lead >= 0xC2 && lead <= 0xDF ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

// Whether the bytes are valid UTF-8 holding something beyond ASCII.
bool WideUtf8(const char* bytes, size_t size) {
  bool wide = false;
  for (size_t i = 0; i < size;) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const size_t n = Utf8Length(b);
    if (n == 0 || i + n > size) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    wide = wide || n > 1;
    i += n;
  }
  return wide;
}

// ---- Decoding ----

// UTF-8 as the library decodes it, with the place of every unit: a valid
// sequence gives one unit (two beyond the BMP), any other byte one U+FFFD.
void Utf8Units(const char* bytes, size_t size, std::vector<uint32_t>& places) {
  for (size_t i = 0; i < size;) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    size_t n = Utf8Length(b);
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
  places.reserve(size + 1);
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

#if defined(_WIN32)

// The Windows code page that an iconv name stands for: "CP936", "936",
// and the names of the common ones; 0 for a name this build does not know.
UINT WindowsCodePage(const std::string& codepage) {
  std::string name;
  for (const char c : codepage)
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, UINT> kNames[] = {
      {"GB18030", 54936}, {"GBK", 936},          {"GB2312", 936},       {"BIG5", 950},
      {"SHIFT_JIS", 932}, {"SJIS", 932},         {"EUC-KR", 949},       {"UTF-8", 65001},
      {"LATIN1", 28591},  {"ISO-8859-1", 28591}, {"WINDOWS-1252", 1252}};
  UINT number = 0;
  for (const auto& known : kNames)
    if (name == known.first) number = known.second;
  if (number == 0) {
    if (name.compare(0, 2, "CP") == 0) name.erase(0, 2);
    if (name.compare(0, 8, "WINDOWS-") == 0) name.erase(0, 8);
    if (name.empty() || name.size() > 5 ||
        name.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    number = static_cast<UINT>(std::stoul(name));
  }
  CPINFO info;
  return GetCPInfo(number, &info) ? number : 0;  // one this system has
}

// Another code page than the library's, through the system's conversion;
// the places of the units are not known then.
bool IconvDecode(const char* bytes, size_t size, const std::string& codepage, WString& text,
                 std::vector<uint32_t>* places, std::string& error) {
  const UINT number = WindowsCodePage(codepage);
  if (number == 0) {
    error = "unknown code page: " + codepage;
    return false;
  }
  if (places != nullptr) places->clear();
  text.clear();
  if (size == 0) return true;
  const int n = MultiByteToWideChar(number, 0, bytes, static_cast<int>(size), nullptr, 0);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0) MultiByteToWideChar(number, 0, bytes, static_cast<int>(size), &text[0], n);
  return true;
}

#else

// One converter per code page for the whole run (opening one costs more
// than converting a message).
iconv_t Converter(const std::string& codepage) {
  static struct Open {
    std::map<std::string, iconv_t> byName;
    ~Open() {
      for (const auto& converter : byName)
        iconv_close(converter.second);
    }
  } open;
  const auto found = open.byName.find(codepage);
  if (found != open.byName.end()) return found->second;
  const iconv_t cd = iconv_open("UTF-16LE", codepage.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) open.byName.emplace(codepage, cd);
  return cd;
}

// Another code page than the library's, through iconv one character at a
// time (so that every unit's place is known); lenient like the library:
// what cannot be converted becomes "?".
bool IconvDecode(const char* bytes, size_t size, const std::string& codepage, WString& text,
                 std::vector<uint32_t>* places, std::string& error) {
  iconv_t cd = Converter(codepage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "unknown code page: " + codepage;
    return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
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
  return true;
}

#endif

// ---- Messages of a byte stream ----

std::string Range(uint64_t from, uint64_t to) {
  return "[" + std::to_string(from) + ", " + std::to_string(to) + ")";
}

class StreamInput : public Input {
 public:
  StreamInput(std::unique_ptr<ByteSource> source, const InputOptions& options)
      : source_(std::move(source)), options_(options), block_(kBlock) {}

  bool Live() const override { return source_->Live(); }

  bool Next(Piece& piece) override {
    for (;;) {
      if (reader_ != nullptr) {
        varo::StreamMessage m;
        if (reader_->Next(m)) {
          Fill(m, piece);
          return true;
        }
        FramingNotes(reader_->LastDiagnostic(), base_, pending_);
        if (finishing_) {
          finishing_ = false;
          ended_ = true;
        }
      }
      if (ended_) {
        if (pending_.empty()) return false;
        piece = Piece();
        piece.message = false;
        piece.notes.swap(pending_);
        return true;
      }
      const long n = source_->Read(block_.data(), block_.size());
      if (n < 0) error_ = source_->error();
      if (n <= 0) {
        if (reader_ == nullptr) Start();
        reader_->Finish();
        finishing_ = true;
        continue;
      }
      if (reader_ == nullptr) {
        // The unit and the signature are decided on the first bytes.
        head_.append(block_.data(), static_cast<size_t>(n));
        if (head_.size() < 8) continue;
        Start();
        continue;
      }
      reader_->Feed(block_.data(), static_cast<size_t>(n));
    }
  }

 private:
  // Decides the stream's unit (and a signature that makes it UTF-8), then
  // feeds what was read to decide it.
  void Start() {
    const auto has = [&](const char* prefix, size_t n) {
      return head_.size() >= n && std::memcmp(head_.data(), prefix, n) == 0;
    };
    Encoding unit = options_.encoding;
    if (unit == Encoding::Detect) {
      if (has("\xFF\xFE", 2) || LooksUtf16le(head_))
        unit = Encoding::Utf16le;
      else if (has("\xEF\xBB\xBF", 3))
        unit = Encoding::Utf8;
    }
    utf16_ = unit == Encoding::Utf16le;
    if (utf16_ && has("\xFF\xFE", 2)) base_ = 2;
    if (unit == Encoding::Utf8 && has("\xEF\xBB\xBF", 3)) base_ = 3;
    fixed_ = unit;
    reader_ = std::make_unique<varo::StreamReader>(
        varo::SizeWords::Optional, kMaxMessage,
        utf16_ ? varo::StreamUnits::Utf16le : varo::StreamUnits::Bytes);
    if (head_.size() > base_)
      reader_->Feed(head_.data() + base_, head_.size() - static_cast<size_t>(base_));
  }

  void Fill(const varo::StreamMessage& m, Piece& piece) {
    piece = Piece();
    piece.notes.swap(pending_);
    FramingNotes(reader_->LastDiagnostic(), base_, piece.notes);
    FillPiece(m, base_, utf16_, fixed_, options_.codepage, piece);
  }

  std::unique_ptr<ByteSource> source_;
  InputOptions options_;
  std::vector<char> block_;
  std::string head_;  // the first bytes, read before the reader is made
  std::unique_ptr<varo::StreamReader> reader_;
  bool utf16_ = false;
  Encoding fixed_ = Encoding::Detect;  // the encoding of every message, when one is
  uint64_t base_ = 0;                  // bytes before the reader's stream (a BOM)
  bool finishing_ = false, ended_ = false;
  std::vector<Note> pending_;  // notes for the next message
};

}  // namespace

void FramingNotes(const varo::Diagnostic& d, uint64_t base, std::vector<Note>& notes) {
  for (const varo::DiagnosticEntry& e : d.entries) {
    const uint64_t at = base + static_cast<uint64_t>(e.byteOffset < 0 ? 0 : e.byteOffset);
    switch (e.cause) {
      case varo::DiagnosticCause::Skipped:
        notes.push_back({Note::Kind::Skipped, false,
                         "skipped " + std::to_string(e.value) + " bytes " +
                             Range(at, at + e.value) + ": no message starts there"});
        break;
      case varo::DiagnosticCause::TooLarge:
        notes.push_back({Note::Kind::Dropped, true,
                         "dropped a message of " + std::to_string(e.value) + " bytes " +
                             Range(at, at + e.value) + ": larger than the " +
                             std::to_string(e.limit >> 20) + " MiB that varo-msg takes"});
        break;
      case varo::DiagnosticCause::SizeWordDiffers:
        notes.push_back({Note::Kind::SizeWord, true,
                         "its size word at byte " + std::to_string(at) + " says " +
                             std::to_string(e.value) + " bytes, the message has " +
                             std::to_string(e.limit) +
                             ": a receiver that trusts the word frames it otherwise"});
        break;
      case varo::DiagnosticCause::Torn:
        break;  // the piece says it
      default:
        notes.push_back({Note::Kind::Capture, true, varo::FormatDiagnosticEntry(e)});
    }
  }
}

void FillPiece(const varo::StreamMessage& m, uint64_t base, bool utf16, Encoding encoding,
               const std::string& codepage, Piece& piece) {
  piece.message = true;
  piece.offset = base + m.offset;
  piece.length = m.length;
  piece.sizeWord = m.sizeWord;
  piece.sizeWordValue = m.sizeWordValue;
  piece.torn = m.torn;
  const size_t width = utf16 ? 2 : 1;
  const size_t textBytes = m.length - (m.terminated ? width : 0);
  piece.encoding = utf16                          ? Encoding::Utf16le
                   : encoding != Encoding::Detect ? encoding
                                                  : MessageEncoding(m.bytes, textBytes);
  std::string ignored;
  Decode(m.bytes, textBytes, piece.encoding, codepage, piece.text, nullptr, ignored);
  piece.raw.assign(m.bytes, textBytes);
  piece.codepage = codepage;
  piece.placed = false;
}

const std::vector<uint32_t>& UnitBytes(const Piece& piece) {
  if (!piece.placed) {
    varo::WString text;
    std::string ignored;
    Decode(piece.raw.data(), piece.raw.size(), piece.encoding, piece.codepage, text,
           &piece.unitBytes, ignored);
    piece.placed = true;
  }
  return piece.unitBytes;
}

namespace {

// Reads the first bytes of a source (at least 4, unless it ends first) to
// tell a capture from a stream of messages.
std::unique_ptr<Input> Open(std::unique_ptr<ByteSource> source, const InputOptions& options,
                            std::string& error) {
  {
    WString probe;  // an unknown code page is said once, before anything is read
    if (!Decode("", 0, Encoding::Ansi, options.codepage, probe, nullptr, error)) return nullptr;
  }
  std::string head;
  char buffer[64];
  while (head.size() < 4) {
    const long n = source->Read(buffer, sizeof buffer);
    if (n < 0) {
      error = source->error();
      return nullptr;
    }
    if (n == 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  const bool capture = IsCapture(head);
  std::unique_ptr<ByteSource> all = Prepend(std::move(head), std::move(source));
  if (capture) return OpenCapture(std::move(all), options, error);
  return std::make_unique<StreamInput>(std::move(all), options);
}

}  // namespace

std::unique_ptr<Input> OpenInput(const std::string& path, const InputOptions& options,
                                 std::string& error) {
  std::unique_ptr<ByteSource> source = OpenSource(path, error);
  if (source == nullptr) return nullptr;
  return Open(std::move(source), options, error);
}

std::unique_ptr<Input> BytesInput(std::string bytes, const InputOptions& options,
                                  std::string& error) {
  return Open(MemorySource(std::move(bytes)), options, error);
}

Encoding MessageEncoding(const char* bytes, size_t size) {
  // The declaration decides where it names UTF-8 or another encoding (the
  // library writes gb2312 over ANSI bytes).
  static const char kOpen[] = "<?xml", kClose[] = "?>", kEncoding[] = "encoding=";
  const char* end = bytes + size;
  const char* declaration = std::search(bytes, end, kOpen, kOpen + 5);
  if (declaration != end) {
    const char* close = std::search(declaration, end, kClose, kClose + 2);
    const char* named = std::search(declaration, close, kEncoding, kEncoding + 9);
    if (named != close) {
      const char* name = named + 9;
      if (name < close && (*name == '"' || *name == '\'')) ++name;
      static const char kUtf8[] = "utf-8";
      size_t k = 0;
      while (k < 5 && name + k < close &&
             std::tolower(static_cast<unsigned char>(name[k])) == kUtf8[k])
        ++k;
      return k == 5 ? Encoding::Utf8 : Encoding::Ansi;
    }
  }
  return WideUtf8(bytes, size) ? Encoding::Utf8 : Encoding::Ansi;
}

std::string CodePageName(const std::string& codepage) {
  if (!codepage.empty()) return codepage;
#if defined(_WIN32)
  return "CP" + std::to_string(GetACP());  // the library converts with the system's
#else
  return VARO_MSG_LIBRARY_CODEPAGE;
#endif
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
  const bool place = unitBytes != nullptr;
  switch (encoding) {
    case Encoding::Utf16le:
      text.reserve(size / 2);
      for (size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<WChar>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (place) places.push_back(static_cast<uint32_t>(i));
      }
      break;
    case Encoding::Utf8:
      text = varo::detail::DecodeUtf8(bytes, size);  // throws when memory runs out
      if (place) Utf8Units(bytes, size, places);
      break;
    default:
      if (codepage.empty() || SameCodePage(codepage, VARO_MSG_LIBRARY_CODEPAGE)) {
        text = varo::platform::AnsiToWideString(bytes, size);  // the same
        if (place) DoubleByteUnits(bytes, size, places);
      } else if (!IconvDecode(bytes, size, codepage, text, &places, error)) {
        return false;
      }
  }
  if (place) {
    unitBytes->clear();
    if (places.size() == text.size()) {
      *unitBytes = std::move(places);
      unitBytes->push_back(static_cast<uint32_t>(size));
    }
  }
  return true;
}

}  // namespace varo_msg
