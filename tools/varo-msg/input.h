// Input of the inspector: bytes as a message travels or is stored (ANSI bytes
// with or without the 4-byte size word, UTF-16LE with or without a BOM,
// UTF-8), cut into the messages they hold and decoded to wide text.
//
// A capture may hold several messages back to back, each as its sender wrote
// it: the ANSI bytes of a message with their terminating NUL, or the same
// preceded by a 32-bit little-endian size word that counts them. Bytes
// between messages that start none (NULs, line breaks, white space) are
// passed over; anything else is reported as skipped. A message cut off by
// the end of the input is marked torn and still decoded as far as it goes.
#ifndef VARO_MSG_INPUT_H
#define VARO_MSG_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "varo/types.h"

namespace varo_msg {

enum class Encoding : uint8_t {
  Detect,   // decide from the bytes (the default)
  Ansi,     // the code page of InputOptions::codepage
  Utf8,     // UTF-8, with or without its signature
  Utf16le,  // UTF-16LE, with or without a BOM
};

struct InputOptions {
  Encoding encoding = Encoding::Detect;
  // The iconv name of the ANSI code page; empty: the library's own (CP936
  // unless it was built otherwise).
  std::string codepage;
};

// One message of the input.
struct Piece {
  size_t offset = 0;  // where its bytes start in the input (after a size word)
  size_t length = 0;  // its bytes, up to and including the NUL when there is one
  Encoding encoding = Encoding::Ansi;
  bool sizeWord = false;  // preceded by a size word
  bool torn = false;      // the input ends before the message does
  varo::WString text;     // the message as wide text, without the NUL
  // For each unit of `text`, the offset of the byte it starts at, relative
  // to `offset`; one more entry at the end for the end of the text. Empty
  // when the code page's units cannot be placed.
  std::vector<uint32_t> unitBytes;
};

// What the input held.
struct Split {
  std::vector<Piece> pieces;
  // Stretches of bytes that start no message: offset and length.
  std::vector<std::pair<size_t, size_t>> skipped;
  std::string error;  // a code page that cannot be used; then there are no pieces
};

// Cuts `bytes` into the messages they hold (see the top of the file). Never
// fails on any input: bytes that hold no message give no piece.
Split SplitInput(const std::string& bytes, const InputOptions& options);

// Decodes `size` bytes in the given encoding (not Detect) into `text`, and
// with `unitBytes` the byte offset of every unit. False, with a message in
// `error`, for a code page that iconv does not know.
bool Decode(const char* bytes, size_t size, Encoding encoding, const std::string& codepage,
            varo::WString& text, std::vector<uint32_t>* unitBytes, std::string& error);

// Names for people: "ANSI (CP936)", "UTF-8", "UTF-16LE".
std::string EncodingName(Encoding encoding, const std::string& codepage);

// The name of the ANSI code page in use: `codepage`, or the library's.
std::string CodePageName(const std::string& codepage);

}  // namespace varo_msg

#endif  // VARO_MSG_INPUT_H
