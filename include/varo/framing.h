// Framing: cutting a byte stream (a TCP connection, a pipe, a capture file)
// into the messages it carries.
//
// A program that receives messages over a connection gets bytes in pieces of
// any size; varo::StreamReader takes them as they arrive and gives back each
// complete message with its offset in the stream. Messages are delimited as
// the library writes them: each ends with its terminating NUL; a 4-byte
// little-endian size word in front of each is an option of the reader.
// Every fault of the framing (bytes that start no message, a size word that
// disagrees with its message, a message over the caller's maximum, a message
// torn off) is an entry of the reader's varo::Diagnostic; the messages
// themselves are given back as far as they go.
#ifndef VARO_FRAMING_H
#define VARO_FRAMING_H

#include <cstddef>
#include <cstdint>

#include "varo/codes.h"
#include "varo/diagnostic.h"
#include "varo/export.h"

namespace varo {

/// Whether the messages of a stream follow a 4-byte little-endian size word
/// that counts the message's bytes (its NUL included, the word excluded).
enum class SizeWords : uint8_t {
  /// No size words: bytes before a message are never taken for one.
  None,
  /// Messages may follow a size word. Four bytes right before a message are
  /// its size word when only bytes that separate messages (NUL, space, tab,
  /// CR, LF) come between them and the previous message, when they are not
  /// all such bytes themselves and when their value lies between 6 and the
  /// reader's maximum; after bytes that start no message, only when they give
  /// the message's length exactly.
  Optional,
  /// Every message follows a size word: the four bytes before each message
  /// are its size word; a message without room for one is noted
  /// (varo::DiagnosticCause::NoSizeWord).
  Required,
};

/// The code unit of the stream's text.
enum class StreamUnits : uint8_t {
  Bytes,    ///< bytes: the ANSI code page, or UTF-8 (the messages the library writes)
  Utf16le,  ///< UTF-16 little-endian units of 2 bytes, counted from the first byte fed
};

/// The largest message a varo::StreamReader takes unless told otherwise, in
/// bytes, its NUL included (16 MiB).
constexpr uint32_t kDefaultMaxStreamMessage = 16u << 20;

/// One message cut from a stream by varo::StreamReader::Next.
struct StreamMessage {
  /// The message's first byte (after its size word): inside the block passed
  /// to varo::StreamReader::Feed when the message lies within that block (no
  /// copy), else inside the reader. Valid until the next call on the reader
  /// (and, inside a caller's block, while that block lives).
  const char* bytes = nullptr;
  /// The message's length in bytes, its terminating NUL included when it has
  /// one.
  size_t length = 0;
  /// The stream offset of `bytes[0]`: bytes fed before it since the reader
  /// was made or reset.
  uint64_t offset = 0;
  /// The message followed a size word (4 bytes before `offset`).
  bool sizeWord = false;
  /// The size word's value, with `sizeWord`; 0 without one.
  uint32_t sizeWordValue = 0;
  /// The message ends with its NUL (else it ended with its root's end tag
  /// and its line break, or it is torn).
  bool terminated = false;
  /// The message was cut off: the stream ended (Finish()) or another message
  /// started before it ended. Its bytes are given as far as they go.
  bool torn = false;
};

/// Cuts a stream of bytes into messages, fed in blocks of any size.
///
/// Feed() a block as it arrives, then call Next() until it returns false;
/// each call gives one complete message. A message ends with its first NUL;
/// one stored without a NUL ends after its root's end tag `</boot>` and the
/// line break that follows it, or where the next message starts (then it is
/// torn). A message starts with `<?xml` or `<boot`; bytes between messages
/// that start none are skipped, NUL, space, tab, CR and LF silently, others
/// with an entry. Where the message's own end and its size word disagree, the
/// message's end decides (a message is never taken past its NUL) and the size
/// word's value is noted. A message longer than the maximum is dropped, and
/// the stream goes on after it. Finish() says that the stream ended: Next()
/// then gives the message in progress, torn.
///
/// Every part of the work is linear in the bytes fed, whatever their shape
/// and however they are cut into blocks; the reader holds at most the
/// message in progress (never more than its maximum) and the block being
/// read. Failure: nothing throws; a block that cannot be taken for lack of
/// memory is refused with PTC_ERR_MEMORY and the reader stays as it was.
/// Threads: a reader is used by one thread at a time.
class VARO_API StreamReader {
 public:
  /// A reader of a new stream: its size words, the largest message it
  /// takes in bytes, its NUL included (0: kDefaultMaxStreamMessage), and the
  /// unit of its text. When memory runs out the reader is still made, and
  /// every call refuses (Feed() with PTC_ERR_MEMORY, Next() with false).
  explicit StreamReader(SizeWords sizeWords = SizeWords::None,
                        uint32_t maxMessageBytes = kDefaultMaxStreamMessage,
                        StreamUnits units = StreamUnits::Bytes);
  /// Frees what the reader holds.
  ~StreamReader();
  /// Not copyable: a reader stands for one stream.
  StreamReader(const StreamReader&) = delete;
  /// Not assignable.
  StreamReader& operator=(const StreamReader&) = delete;

  /// Takes the next `length` bytes of the stream. The block stays the
  /// caller's: the reader reads the messages that lie within it in place, so
  /// the block must stay unchanged until Next() has returned false; then the
  /// reader has copied what it still needs of it (a message begun in it), and
  /// the caller may reuse it. PTC_OK; PTC_ERR_PARAM for null bytes or a zero
  /// length; PTC_ERR_MEMORY when the bytes that continue a message begun
  /// earlier cannot be copied (the reader stays as it was and the block is
  /// not taken). A Feed() after Finish() while Next() has not yet returned
  /// false cancels the Finish().
  int32_t Feed(const char* bytes, size_t length);
  /// Gives the next complete message of what was fed, true; false when the
  /// bytes fed hold no further complete message (feed more, or Finish()).
  /// Its diagnostic lists the framing faults met on the way to the message
  /// (or, returning false, on the way to the end of what was fed): bytes
  /// skipped, a size word that disagrees, a missing size word, a message over
  /// the maximum (dropped), and the message's own tear; each entry's
  /// `byteOffset` is its place in the stream. Returning false, it has copied
  /// what it still needs of the last block; when memory for that runs out,
  /// the message in progress is dropped (an entry of cause OutOfMemory) and
  /// the stream goes on after the bytes fed.
  bool Next(StreamMessage& message);
  /// Says that the stream ends after the bytes fed: the next calls of Next()
  /// give the message in progress (torn) and report bytes skipped at the
  /// end. Once Next() has returned false, the reader takes a new stream
  /// whose offsets continue those of this one (for a capture with a gap:
  /// Finish() at the gap, then Feed() what follows it).
  void Finish();
  /// Forgets the stream: what it holds, and the offsets, which start at 0
  /// again. The options stay.
  void Reset();
  /// The bytes fed since the reader was made or reset.
  uint64_t Offset() const;
  /// The bytes the reader holds in its own memory (a message begun in an
  /// earlier block); never more than its maximum and one block.
  size_t Held() const;
  /// The diagnostic of the last call (see varo::Diagnostic): the operation's
  /// name, PTC_OK or Feed()'s failing status, and the framing faults of
  /// Next(). Valid until the next call on the reader.
  const Diagnostic& LastDiagnostic() const;

  // The reader's state, defined inside the library.
  class Impl;

 private:
  Impl* impl_;
};

}  // namespace varo

#endif  // VARO_FRAMING_H
