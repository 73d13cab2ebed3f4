// ANSI code page <-> UTF-16 through the Windows conversion calls on the
// system code page (CP_ACP), without flags. The code page must be a single- or
// double-byte one, as every Windows ANSI code page is.
//
// The calls give the library's rules but for one point: an invalid double-byte
// pair whose second byte is ASCII gives one "?" and loses that byte (0x81 0x3C
// gives "?", where the library gives "?" and "<"), and a lost "<" or quote
// changes how a message parses. A scan with the code page's lead-byte table
// finds such pairs; the text between them goes to the system call as it is.
//
// On a code page whose default character is not "?" (the calls put that
// character for an invalid sequence), text is converted character by
// character instead, and a default character that stands for no character of
// the input becomes "?".
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstddef>

#include "platform/platform.h"

namespace varo {
namespace platform {
namespace {

constexpr WChar kReplacementUnit = L'?';
constexpr char kReplacementByte = '?';
// Units or bytes handed to one system call, so that neither its input nor
// its output count overflows an int (the output has at most two bytes a unit).
constexpr size_t kMaxRun = size_t{1} << 28;

bool IsSurrogate(WChar unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

class SystemCodePage {
 public:
  static const SystemCodePage& Get() {
    static const SystemCodePage code_page;
    return code_page;
  }

  bool IsLead(unsigned char byte) const { return lead_[byte]; }
  bool default_is_question() const { return default_unit_ == L'?'; }

  // The unit of the character of `length` bytes (1 or 2) as the system call
  // gives it; false when the call gives the default character for bytes that
  // are no character.
  bool DecodeCharacter(const char* text, int length, WChar& unit) const {
    WChar units[2];
    if (MultiByteToWideChar(CP_ACP, 0, text, length, units, 2) != 1) return false;
    unit = units[0];
    return unit != default_unit_ ||
           (length == default_length_ && std::equal(text, text + length, default_code_));
  }

 private:
  SystemCodePage() {
    CPINFOEXW info;
    if (!GetCPInfoExW(CP_ACP, 0, &info)) return;
    default_unit_ = info.UnicodeDefaultChar;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b)
        lead_[b] = true;
    }
    // The code of the default character itself, if the code page has one.
    BOOL used_default = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, 0, &default_unit_, 1, default_code_,
                            static_cast<int>(sizeof default_code_), nullptr, &used_default);
    default_length_ = used_default ? 0 : length;
  }

  bool lead_[0x100] = {};
  WChar default_unit_ = L'?';
  char default_code_[4] = {'?'};
  int default_length_ = 1;
};

// The system call on `length` bytes (at most kMaxRun) that start and end on a
// character boundary; writes to `out` unless it is null. Never more units
// than bytes.
size_t SystemDecode(const char* text, size_t length, WChar* out) {
  if (length == 0) return 0;
  const int bytes = static_cast<int>(length);
  return static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text, bytes, out, out ? bytes : 0));
}

// Converts `length` bytes; counts only when `out` is null.
size_t Decode(const char* text, size_t length, WChar* out) {
  const SystemCodePage& code_page = SystemCodePage::Get();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t produced = 0;
  if (!code_page.default_is_question()) {
    for (size_t i = 0; i < length; ++produced) {
      WChar unit = kReplacementUnit;
      if (!code_page.IsLead(bytes[i])) {
        if (!code_page.DecodeCharacter(text + i, 1, unit)) unit = kReplacementUnit;
        i += 1;
      } else if (i + 1 == length) {
        i += 1;
      } else if (code_page.DecodeCharacter(text + i, 2, unit)) {
        i += 2;
      } else {
        // An invalid pair takes its second byte along unless that is ASCII.
        unit = kReplacementUnit;
        i += bytes[i + 1] >= 0x80 ? 2 : 1;
      }
      if (out) out[produced] = unit;
    }
    return produced;
  }

  // The system call on each run between the invalid pairs with an ASCII
  // second byte; each of those gives "?" and leaves the byte to the next run.
  size_t start = 0;
  size_t i = 0;
  while (i < length) {
    if (i - start >= kMaxRun) {
      produced += SystemDecode(text + start, i - start, out ? out + produced : nullptr);
      start = i;
    }
    if (!code_page.IsLead(bytes[i])) {
      ++i;
    } else if (i + 1 == length) {
      ++i;  // a lead byte last: the system call gives "?"
    } else if (WChar unit; bytes[i + 1] >= 0x80 || code_page.DecodeCharacter(text + i, 2, unit)) {
      i += 2;
    } else {
      produced += SystemDecode(text + start, i - start, out ? out + produced : nullptr);
      if (out) out[produced] = kReplacementUnit;
      ++produced;
      start = ++i;
    }
  }
  produced += SystemDecode(text + start, length - start, out ? out + produced : nullptr);
  return produced;
}

// Converts `length` units; counts only when `out` is null. A surrogate is in
// no ANSI code page and gives "?", one for each unit: a character outside the
// BMP gives "??", as the system call does. Surrogates never reach the system
// call all the same, so that the rule holds whatever its version does.
size_t Encode(const WChar* text, size_t length, char* out) {
  // The UTF-8 code page refuses a default character.
  const char* default_char = GetACP() == CP_UTF8 ? nullptr : "?";
  size_t produced = 0;
  for (size_t i = 0; i < length;) {
    if (IsSurrogate(text[i])) {
      if (out) out[produced] = kReplacementByte;
      ++produced;
      ++i;
      continue;
    }
    size_t run = 1;
    while (run < kMaxRun && i + run < length && !IsSurrogate(text[i + run]))
      ++run;
    const int units = static_cast<int>(run);
    produced += static_cast<size_t>(
        WideCharToMultiByte(CP_ACP, 0, text + i, units, out ? out + produced : nullptr,
                            out ? 2 * units : 0, default_char, nullptr));
    i += run;
  }
  return produced;
}

}  // namespace

size_t AnsiToWide(const char* text, size_t length, WChar* out, size_t capacity) {
  if (!text || length == 0) return 0;
  // Never more units than bytes: with that much room one pass suffices.
  if (out && length <= capacity) return Decode(text, length, out);
  const size_t needed = Decode(text, length, nullptr);
  if (out && needed <= capacity) Decode(text, length, out);
  return needed;
}

size_t WideToAnsi(const WChar* text, size_t length, char* out, size_t capacity) {
  if (!text || length == 0) return 0;
  // At most two bytes a unit.
  if (out && length <= capacity / 2) return Encode(text, length, out);
  const size_t needed = Encode(text, length, nullptr);
  if (out && needed <= capacity) Encode(text, length, out);
  return needed;
}

}  // namespace platform
}  // namespace varo
