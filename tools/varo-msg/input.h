// Input of the inspector: the messages that a file, a pipe or a network
// capture holds, one at a time as each is complete, decoded to wide text.
//
// A file or a pipe holds messages back to back, each as its sender wrote it:
// the ANSI bytes of a message with their terminating NUL, or the same after
// a 32-bit little-endian size word; UTF-16LE (with or without a BOM) and
// UTF-8 as well. The library's stream reader (varo::StreamReader) cuts them;
// what it finds between them (bytes that start no message, a message too
// large, a size word that disagrees) comes with the next message as notes.
// A capture (pcap or pcapng, see capture.h) gives the messages of every TCP
// connection and direction and of every UDP datagram, each with where it was
// seen. Memory stays bounded by the largest message: nothing is read ahead of
// the message being given.
#ifndef VARO_MSG_INPUT_H
#define VARO_MSG_INPUT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "varo/framing.h"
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
  // Captures: only the traffic of this TCP or UDP port (0: every port).
  uint16_t port = 0;
};

// Something met on the way to a message, or about its framing.
struct Note {
  enum class Kind : uint8_t {
    Skipped,   // bytes that start no message
    Dropped,   // a message over the largest the inspector takes
    SizeWord,  // the message's size word disagrees with its length
    Gap,       // bytes of a TCP stream missing from the capture
    Capture,   // anything else the capture reader says (a packet it cannot read)
  };
  Kind kind = Kind::Skipped;
  bool error = false;  // an error for check (else a warning)
  std::string text;    // one line, for people
};

// Where a captured message was seen.
struct Capture {
  bool present = false;
  std::string time;       // "2024-05-01 10:20:30.123456 UTC", of the packet that ended it
  std::string transport;  // "TCP" or "UDP"
  std::string from, to;   // "127.0.0.1:40123", "[::1]:9000"
  std::string direction;  // "client -> server" (TCP), "" for UDP
  uint64_t packet = 0;    // the capture's packet that ended it, from 1
};

// One message of the input.
struct Piece {
  // False for the last piece of an input that holds only the notes met after
  // its last message.
  bool message = true;
  uint64_t offset = 0;  // its first byte in the stream (after a size word)
  uint64_t length = 0;  // its bytes, its NUL included when it has one
  Encoding encoding = Encoding::Ansi;
  bool sizeWord = false;  // preceded by a size word
  uint32_t sizeWordValue = 0;
  bool torn = false;   // cut off: the input ended, a gap, or another message began
  varo::WString text;  // the message as wide text, without the NUL
  // The bytes `text` was decoded from (without the NUL) and the code page,
  // for UnitBytes, which works out where each unit stands when asked.
  std::string raw;
  std::string codepage;
  mutable std::vector<uint32_t> unitBytes;
  mutable bool placed = false;
  std::vector<Note> notes;  // met before the message, and on its framing
  Capture capture;
};

// For each unit of the piece's text, the offset of the byte it starts at,
// relative to its `offset`; one more entry at the end for the end of the
// text. Empty when the code page's units cannot be placed. Worked out on
// first use (most messages never need it).
const std::vector<uint32_t>& UnitBytes(const Piece& piece);

// A source of messages.
class Input {
 public:
  virtual ~Input() = default;
  // The next message (or the notes of the input's end, `message` false) as
  // soon as it is complete; false at the end of the input. Never throws for
  // what the input holds; `error` says why an input could not be read on.
  virtual bool Next(Piece& piece) = 0;
  // What went wrong reading (a file that cannot be read on); empty if nothing.
  const std::string& error() const { return error_; }
  // Whether the input is a network capture.
  virtual bool IsCapture() const { return false; }
  // Whether its bytes come as they are sent (a pipe): each message is then
  // worth showing at once.
  virtual bool Live() const { return false; }

 protected:
  std::string error_;
};

// Opens a file, or "-" for standard input; a capture is recognised by its
// first bytes. Null, with a one-line `error`, for a file that cannot be
// opened, a folder, an unknown code page.
std::unique_ptr<Input> OpenInput(const std::string& path, const InputOptions& options,
                                 std::string& error);
// The same over bytes in memory (the fuzz target, the benchmark).
std::unique_ptr<Input> BytesInput(std::string bytes, const InputOptions& options,
                                  std::string& error);

// The notes that the library's stream reader left in `diagnostic` (bytes
// skipped, a message dropped, a size word that disagrees), its stream
// offsets moved by `base`.
void FramingNotes(const varo::Diagnostic& diagnostic, uint64_t base, std::vector<Note>& notes);

// Fills `piece` with a message that the stream reader gave: its place
// (moved by `base`), its framing and its text, decoded in `encoding` (Detect:
// as MessageEncoding says; `utf16`: the stream's unit is UTF-16LE). The
// piece's notes are kept.
void FillPiece(const varo::StreamMessage& message, uint64_t base, bool utf16, Encoding encoding,
               const std::string& codepage, Piece& piece);

// The largest message the inspector takes, in bytes (a larger one is
// dropped with a note): far beyond any message the library writes.
constexpr uint32_t kMaxMessage = 16u << 20;

// Decodes `size` bytes in the given encoding (not Detect) into `text`, and
// with `unitBytes` the byte offset of every unit. False, with a message in
// `error`, for a code page that iconv does not know.
bool Decode(const char* bytes, size_t size, Encoding encoding, const std::string& codepage,
            varo::WString& text, std::vector<uint32_t>* unitBytes, std::string& error);

// The encoding of one message's bytes in a byte stream (not UTF-16): UTF-8
// where its declaration names it, or where it has none and its bytes are
// valid UTF-8 and not all ASCII; else the ANSI code page.
Encoding MessageEncoding(const char* bytes, size_t size);

// Names for people: "ANSI (CP936)", "UTF-8", "UTF-16LE".
std::string EncodingName(Encoding encoding, const std::string& codepage);

// The name of the ANSI code page in use: `codepage`, or the library's.
std::string CodePageName(const std::string& codepage);

}  // namespace varo_msg

#endif  // VARO_MSG_INPUT_H
