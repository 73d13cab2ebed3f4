// Cutting a byte stream into messages (see <varo/framing.h>).
//
// The reader keeps no copy of what it is given: it reads the caller's block in
// place, and only when a message begun in one block goes on in the next does
// it copy that message's bytes (and the next block up to the first NUL, which
// ends whatever was begun). Positions are stream offsets throughout, so a
// byte is found in the copy or in the block by comparing its offset with
// theirs. Every unit is looked at once, plus a lookahead of a few units at
// each '<', wherever the blocks are cut: the work is linear in the stream.
#include "varo/framing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "protocol/report.h"
#include "varo/codes.h"

namespace varo {
namespace {

bool Separator(uint32_t unit) {
  return unit == 0 || unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n';
}

bool Space(uint32_t unit) {
  return unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n';
}

// A pattern at a place: there, not there, or not yet known (the stream has
// not reached its end).
enum class Seen : uint8_t { No, Yes, More };

// What a '<' inside a message begins.
enum class Markup : uint8_t { Other, RootEnd, Declaration, Root, More };

// The reader's size word for the message in progress.
enum class Word : uint8_t { None, Taken, Pending };

constexpr size_t kWordBytes = 4;

}  // namespace

class StreamReader::Impl {
 public:
  Impl(SizeWords words, uint32_t max, StreamUnits units)
      : words_(words),
        max_(max == 0 ? kDefaultMaxStreamMessage : max),
        width_(units == StreamUnits::Utf16le ? 2 : 1) {}

  int32_t Feed(const char* bytes, size_t length) {
    Start("StreamReader::Feed");
    if (bytes == nullptr || length == 0)
      return Fail(PTC_ERR_PARAM, DiagnosticCause::NullArgument, 0, 0);
    if (!carry_.empty()) {
      // A message (or the bytes that may begin one) goes on in this block:
      // the copy takes the block up to its first NUL, which ends it at the latest.
      const size_t head = Head(bytes, length);
      try {
        if (carry_.size() + head > carry_.capacity())
          carry_.reserve(std::max(carry_.size() + head, carry_.capacity() * 2));
      } catch (...) {
        return Fail(PTC_ERR_MEMORY, DiagnosticCause::OutOfMemory, carry_.size() + head, 0);
      }
      carry_.insert(carry_.end(), bytes, bytes + head);
    }
    block_ = bytes;
    blockBase_ = fed_;
    fed_ += length;
    finished_ = false;
    return PTC_OK;
  }

  bool Next(StreamMessage& message) {
    Start("StreamReader::Next");
    message = StreamMessage();
    for (;;) {
      const Step step = width_ == 1 ? Advance<1>(message) : Advance<2>(message);
      if (step == Step::Given) return true;
      if (step == Step::Wait) {
        Retain();
        return false;
      }
    }
  }

  void Finish() {
    Start("StreamReader::Finish");
    finished_ = true;
  }

  void Reset() {
    std::vector<char> storage;
    storage.swap(carry_);
    std::vector<DiagnosticEntry> entries;
    entries.swap(diagnostic_.entries);
    *this = Impl(words_, static_cast<uint32_t>(max_),
                 width_ == 2 ? StreamUnits::Utf16le : StreamUnits::Bytes);
    storage.clear();
    carry_.swap(storage);  // their room serves the next stream
    entries.swap(diagnostic_.entries);
    Start("StreamReader::Reset");
  }

  uint64_t Offset() const { return fed_; }
  size_t Held() const { return carry_.size(); }
  const Diagnostic& LastDiagnostic() const { return diagnostic_; }

 private:
  enum class Phase : uint8_t { Seek, Message };
  enum class Step : uint8_t { Given, Wait, Again };

  // ---- Diagnostic ----

  void Start(const char* operation) {
    diagnostic_.operation = operation;
    diagnostic_.status = PTC_OK;
    diagnostic_.entries.clear();
  }

  void Note(DiagnosticCause cause, DiagnosticEffect effect, uint64_t value, uint64_t limit,
            uint64_t at) noexcept {
    std::vector<DiagnosticEntry>& entries = diagnostic_.entries;
    try {
      if (entries.size() > detail::kMaxEntries) {
        ++entries.back().value;
        return;
      }
      DiagnosticEntry entry;
      entry.cause = entries.size() == detail::kMaxEntries ? DiagnosticCause::More : cause;
      entry.effect = entries.size() == detail::kMaxEntries ? DiagnosticEffect::Noted : effect;
      entry.value = entries.size() == detail::kMaxEntries ? 1 : value;
      entry.limit = entries.size() == detail::kMaxEntries ? 0 : limit;
      entry.byteOffset = static_cast<int64_t>(at);
      entries.push_back(entry);
    } catch (...) {
      // Out of memory: the entry is left out, never the message.
    }
  }

  int32_t Fail(int32_t status, DiagnosticCause cause, uint64_t value, uint64_t limit) {
    diagnostic_.status = status;
    Note(cause, DiagnosticEffect::Failed, value, limit, 0);
    if (!diagnostic_.entries.empty()) diagnostic_.entries.back().byteOffset = -1;
    return status;
  }

  // ---- Bytes ----

  uint64_t CarryEnd() const { return carryBase_ + carry_.size(); }

  unsigned char Byte(uint64_t at) const {
    return static_cast<unsigned char>(at < CarryEnd() ? carry_[at - carryBase_]
                                                      : block_[at - blockBase_]);
  }

  template <unsigned W>
  uint32_t Unit(uint64_t at) const {
    return W == 1 ? Byte(at) : static_cast<uint32_t>(Byte(at) | Byte(at + 1) << 8);
  }

  uint32_t Le32(uint64_t at) const {
    uint32_t value = 0;
    for (unsigned k = 0; k < kWordBytes; ++k)
      value |= static_cast<uint32_t>(Byte(at + k)) << (8 * k);
    return value;
  }

  // The bytes from `at` that lie in one piece of memory, up to `end`.
  const unsigned char* Run(uint64_t at, uint64_t end, uint64_t& runEnd) const {
    if (at < CarryEnd()) {
      runEnd = std::min(end, CarryEnd());
      return reinterpret_cast<const unsigned char*>(carry_.data() + (at - carryBase_));
    }
    runEnd = end;
    return reinterpret_cast<const unsigned char*>(block_ + (at - blockBase_));
  }

  // How much of a new block the copy needs when a message goes on in it:
  // everything up to its first NUL unit, which ends that message at the latest.
  size_t Head(const char* bytes, size_t length) const {
    if (width_ == 1) {
      const void* nul = std::memchr(bytes, 0, length);
      return nul == nullptr ? length
                            : static_cast<size_t>(static_cast<const char*>(nul) - bytes) + 1;
    }
    size_t i = 0;
    if (fed_ % 2 == 1) {
      if (fed_ > 0 && Byte(fed_ - 1) == 0 && bytes[0] == 0) return 1;
      i = 1;
    }
    for (; i + 1 < length; i += 2)
      if (bytes[i] == 0 && bytes[i + 1] == 0) return i + 2;
    return length;
  }

  // Copies what is still needed of the caller's block, which may go once
  // Next() has returned false. When memory runs out, what was in progress is
  // dropped and the stream goes on after the bytes fed.
  void Retain() noexcept {
    const uint64_t keep = std::min(Keep(), fed_);
    if (keep >= fed_) {
      carry_.clear();
      carryBase_ = fed_;
    } else {
      const uint64_t carryEnd = CarryEnd();
      const uint64_t from = std::max(keep, carryEnd);  // the rest lies in the block
      const size_t kept = static_cast<size_t>(fed_ - keep);
      try {
        if (kept > carry_.capacity()) {
          std::vector<char> room;
          room.reserve(std::max(kept, carry_.capacity() * 2));
          if (keep < carryEnd)
            room.insert(room.end(), carry_.begin() + static_cast<ptrdiff_t>(keep - carryBase_),
                        carry_.end());
          carry_.swap(room);
        } else if (keep >= carryEnd) {
          carry_.clear();
        } else {
          carry_.erase(carry_.begin(), carry_.begin() + static_cast<ptrdiff_t>(keep - carryBase_));
        }
      } catch (...) {
        Note(DiagnosticCause::OutOfMemory, DiagnosticEffect::Dropped, kept, 0, keep);
        carry_.clear();
        carryBase_ = fed_;
        block_ = nullptr;
        blockBase_ = fed_;
        Close();
        return;
      }
      carryBase_ = keep;
      if (from < fed_)
        carry_.insert(carry_.end(), block_ + (from - blockBase_), block_ + (fed_ - blockBase_));
    }
    block_ = nullptr;
    blockBase_ = fed_;
  }

  // The first byte still needed: the message in progress, or the last bytes
  // before the unit to look at (a size word may stand there).
  uint64_t Keep() const {
    const uint64_t before = scan_ >= kWordBytes ? scan_ - kWordBytes : 0;
    if (phase_ == Phase::Message) return dropping_ ? std::max(start_, before) : start_;
    return std::max(boundary_, before);
  }

  // ---- Patterns ----

  template <unsigned W>
  Seen Has(uint64_t at, const char* ascii) const {
    for (; *ascii != '\0'; ++ascii, at += W) {
      if (at + W > fed_) return finished_ ? Seen::No : Seen::More;
      if (Unit<W>(at) != static_cast<unsigned char>(*ascii)) return Seen::No;
    }
    return Seen::Yes;
  }

  // The unit after a name: one of `ends`, or `more` when it has not come yet.
  template <unsigned W>
  Seen NameEnds(uint64_t at, bool slashOrClose) const {
    if (at + W > fed_) return finished_ ? Seen::No : Seen::More;
    const uint32_t unit = Unit<W>(at);
    if (Space(unit)) return Seen::Yes;
    if (slashOrClose) return unit == '/' || unit == '>' ? Seen::Yes : Seen::No;
    return unit == '?' ? Seen::Yes : Seen::No;
  }

  // What the '<' at `at` begins.
  template <unsigned W>
  Markup MarkupAt(uint64_t at) const {
    const uint64_t second = at + W;
    if (second + W > fed_) return finished_ ? Markup::Other : Markup::More;
    Seen seen = Seen::No;
    Markup kind = Markup::Other;
    switch (Unit<W>(second)) {
      case '/':
        seen = Has<W>(at, "</boot>");
        kind = Markup::RootEnd;
        break;
      case '?':
        seen = Has<W>(at, "<?xml");
        if (seen == Seen::Yes) seen = NameEnds<W>(at + 5 * uint64_t{W}, false);
        kind = Markup::Declaration;
        break;
      case 'b':
        seen = Has<W>(at, "<boot");
        if (seen == Seen::Yes) seen = NameEnds<W>(at + 5 * uint64_t{W}, true);
        kind = Markup::Root;
        break;
      default:
        return Markup::Other;
    }
    return seen == Seen::Yes ? kind : seen == Seen::More ? Markup::More : Markup::Other;
  }

  // The first unit '<' (with `nul`, also NUL) in [from, to), or `to`.
  template <unsigned W>
  uint64_t Find(uint64_t from, uint64_t to, bool nul) const {
    if (W == 2) {
      for (uint64_t at = from; at + 2 <= to; at += 2) {
        const uint32_t unit = Unit<2>(at);
        if (unit == '<' || (nul && unit == 0)) return at;
      }
      return to;
    }
    // The first NUL bounds the search for '<'; it is searched once a message.
    const uint64_t bound = nul ? FirstNul(from, to) : to;
    const uint64_t lt = Search(from, bound, '<');
    return lt < bound ? lt : bound;
  }

  // The first `byte` in [from, to), or `to`, in whole runs (memchr).
  uint64_t Search(uint64_t from, uint64_t to, unsigned char byte) const {
    for (uint64_t at = from; at < to;) {
      uint64_t runEnd = 0;
      const unsigned char* run = Run(at, to, runEnd);
      const void* found = std::memchr(run, byte, static_cast<size_t>(runEnd - at));
      if (found != nullptr)
        return at + static_cast<size_t>(static_cast<const unsigned char*>(found) - run);
      at = runEnd;
    }
    return to;
  }

  // The first NUL byte in [from, to), or `to`; what was searched of the
  // message in progress is not searched again.
  uint64_t FirstNul(uint64_t from, uint64_t to) const {
    if (nulAt_ != kNoNul && nulAt_ >= from) return nulAt_ < to ? nulAt_ : to;
    const uint64_t at = Search(std::max(from, nulSearched_), to, 0);
    nulSearched_ = at;
    if (at < to) nulAt_ = at;
    return at;
  }

  // ---- Framing ----

  template <unsigned W>
  Step Advance(StreamMessage& message) {
    return phase_ == Phase::Seek ? Seek<W>() : Read<W>(message);
  }

  // Between messages: separators, then bytes that start none, up to a start.
  template <unsigned W>
  Step Seek() {
    const uint64_t end = fed_ - (fed_ - scan_) % W;
    if (!junk_) {
      while (scan_ < end && Separator(Unit<W>(scan_)))
        scan_ += W;
      if (scan_ >= end) return SeekEnds();
      junk_ = true;
      junkAt_ = scan_;
    }
    for (;;) {
      const uint64_t at = Find<W>(scan_, end, false);
      if (at >= end) {
        scan_ = end;
        return SeekEnds();
      }
      const Markup kind = MarkupAt<W>(at);
      if (kind == Markup::More) {
        scan_ = at;
        return Step::Wait;
      }
      if (kind == Markup::Declaration || kind == Markup::Root) {
        Begin<W>(at, kind == Markup::Root);
        return Step::Again;
      }
      scan_ = at + W;
    }
  }

  // Seeking has used every byte fed: wait, or at the end of the stream report
  // what was skipped and take a new stream.
  Step SeekEnds() {
    if (!finished_) return Step::Wait;
    const uint64_t from = junk_ ? junkAt_ : scan_;
    if (from < fed_)
      Note(DiagnosticCause::Skipped, DiagnosticEffect::Dropped, fed_ - from, 0, from);
    Close();
    return Step::Wait;
  }

  void Close() {
    finished_ = false;
    phase_ = Phase::Seek;
    boundary_ = scan_ = fed_;
    junk_ = false;
  }

  template <unsigned W>
  bool AllSeparators(uint64_t at) const {
    for (uint64_t k = 0; k < kWordBytes; k += W)
      if (!Separator(Unit<W>(at + k))) return false;
    return true;
  }

  // A message starts at `at`: its size word, if any, and what was skipped.
  template <unsigned W>
  void Begin(uint64_t at, bool root) {
    phase_ = Phase::Message;
    start_ = at;
    nulSearched_ = at;
    nulAt_ = kNoNul;
    scan_ = at + W;
    ownRoot_ = root;
    dropping_ = false;
    word_ = Word::None;
    wordValue_ = 0;
    if (words_ == SizeWords::None || at < boundary_ + kWordBytes) return;
    wordValue_ = Le32(at - kWordBytes);
    if (words_ == SizeWords::Required) {
      word_ = Word::Taken;
      return;
    }
    const bool adjacent = junkAt_ >= at - kWordBytes;  // only separators before the word
    if (adjacent && !AllSeparators<W>(at - kWordBytes) && wordValue_ >= 6 && wordValue_ <= max_)
      word_ = Word::Taken;
    else if (!adjacent)
      word_ = Word::Pending;  // taken only if it gives the message's length
  }

  // Inside a message: its end (NUL, root end tag), another message's start,
  // or the end of the stream; past the maximum, the message is dropped.
  template <unsigned W>
  Step Read(StreamMessage& message) {
    const uint64_t limit = start_ + max_;
    for (;;) {
      const uint64_t available = fed_ - (fed_ - start_) % W;
      const uint64_t stop = dropping_ ? available : std::min(available, limit - (max_ % W));
      const uint64_t at = Find<W>(scan_, stop, true);
      if (at >= stop) {
        scan_ = stop;
        if (!dropping_ && stop < available) {
          dropping_ = true;  // no end within the maximum
          continue;
        }
        if (!finished_) return Step::Wait;
        return End<W>(fed_, false, true, message);
      }
      if (Unit<W>(at) == 0) {
        // A NUL that no root end tag came before: perhaps the size word of a
        // message that starts right after it, this one torn.
        uint64_t word = 0;
        const Seen seen = WordAround<W>(at, word);
        if (seen == Seen::More) {
          scan_ = at;
          return Step::Wait;
        }
        if (seen == Seen::Yes) return End<W>(word, false, true, message);
        return End<W>(at + W, true, false, message);
      }
      switch (MarkupAt<W>(at)) {
        case Markup::More:
          scan_ = at;
          return Step::Wait;
        case Markup::Root:
          if (!ownRoot_) {
            ownRoot_ = true;
            break;
          }
          return Torn<W>(at, message);
        case Markup::Declaration:
          return Torn<W>(at, message);
        case Markup::RootEnd:
          return RootEnds<W>(at, message);
        case Markup::Other:
          break;
      }
      scan_ = at + W;
    }
  }

  // The root's end tag at `at`: the message ends after it and its line break
  // (CR LF, LF or CR), with the NUL that follows them, if one does.
  template <unsigned W>
  Step RootEnds(uint64_t at, StreamMessage& message) {
    uint64_t after = at + 7 * uint64_t{W};
    const auto unit = [&](uint64_t place, uint32_t& value) {
      if (place + W > fed_) return false;
      value = Unit<W>(place);
      return true;
    };
    uint32_t next = 0;
    bool known = unit(after, next);
    if (known && next == '\r') {
      after += W;
      known = unit(after, next);
    }
    if (known && next == '\n') {
      after += W;
      known = unit(after, next);
    }
    if (!known && !finished_) {
      scan_ = at;
      return Step::Wait;
    }
    const bool nul = known && next == 0;
    return End<W>(nul ? after + W : after, nul, false, message);
  }

  // Whether the NUL at `nul` lies in the size word of a message that starts
  // within the four bytes after it; `word` then receives the word's offset.
  template <unsigned W>
  Seen WordAround(uint64_t nul, uint64_t& word) const {
    if (words_ == SizeWords::None) return Seen::No;
    if (nul + kWordBytes + 6 * uint64_t{W} > fed_ && !finished_) return Seen::More;
    for (uint64_t at = nul + W; at <= nul + kWordBytes && at + W <= fed_; at += W) {
      if (Unit<W>(at) != '<' || at < start_ + W + kWordBytes) continue;
      const Markup kind = MarkupAt<W>(at);
      if ((kind == Markup::Declaration || kind == Markup::Root) && WordBefore<W>(at)) {
        word = at - kWordBytes;
        return Seen::Yes;
      }
    }
    return Seen::No;
  }

  // Whether the four bytes before `at` count as the size word of a message
  // that starts there while another was in progress.
  template <unsigned W>
  bool WordBefore(uint64_t at) const {
    if (words_ == SizeWords::None || at < start_ + W + kWordBytes) return false;
    if (words_ == SizeWords::Required) return true;
    const uint32_t value = Le32(at - kWordBytes);
    return !AllSeparators<W>(at - kWordBytes) && value >= 6 && value <= max_;
  }

  // Another message starts at `at` before this one ended; its size word, if
  // one stands before it, is not this message's.
  template <unsigned W>
  Step Torn(uint64_t at, StreamMessage& message) {
    return End<W>(WordBefore<W>(at) ? at - kWordBytes : at, false, true, message);
  }

  // The message ends at `end`: given back, or dropped when over the maximum.
  template <unsigned W>
  Step End(uint64_t end, bool terminated, bool torn, StreamMessage& message) {
    const uint64_t length = end - start_;
    if (word_ == Word::Pending) word_ = wordValue_ == length ? Word::Taken : Word::None;
    const uint64_t cut = word_ == Word::Taken ? start_ - kWordBytes : start_;
    if (junk_ && junkAt_ < cut)
      Note(DiagnosticCause::Skipped, DiagnosticEffect::Dropped, cut - junkAt_, 0, junkAt_);
    phase_ = Phase::Seek;
    boundary_ = scan_ = end;
    junk_ = false;
    if (dropping_ || length > max_) {
      Note(DiagnosticCause::TooLarge, DiagnosticEffect::Dropped, length, max_, start_);
      return Step::Again;
    }
    if (words_ == SizeWords::Required && word_ != Word::Taken)
      Note(DiagnosticCause::NoSizeWord, DiagnosticEffect::Noted, 0, 0, start_);
    if (word_ == Word::Taken && wordValue_ != length)
      Note(DiagnosticCause::SizeWordDiffers, DiagnosticEffect::Noted, wordValue_, length,
           start_ - kWordBytes);
    if (torn) Note(DiagnosticCause::Torn, DiagnosticEffect::Noted, length, 0, end);
    message.bytes = start_ >= blockBase_ && block_ != nullptr
                        ? block_ + (start_ - blockBase_)
                        : carry_.data() + (start_ - carryBase_);
    message.length = static_cast<size_t>(length);
    message.offset = start_;
    message.sizeWord = word_ == Word::Taken;
    message.sizeWordValue = message.sizeWord ? wordValue_ : 0;
    message.terminated = terminated;
    message.torn = torn;
    return Step::Given;
  }

  // Options.
  SizeWords words_;
  uint64_t max_;
  unsigned width_;
  // The bytes: a copy of what is kept from earlier blocks (and the head of
  // the current one), and the caller's current block.
  std::vector<char> carry_;
  uint64_t carryBase_ = 0;
  const char* block_ = nullptr;
  uint64_t blockBase_ = 0;
  uint64_t fed_ = 0;
  bool finished_ = false;
  // Where the framing stands.
  Phase phase_ = Phase::Seek;
  uint64_t boundary_ = 0;  // the end of the previous message
  uint64_t scan_ = 0;      // the next unit to look at
  bool junk_ = false;      // a unit other than a separator since the boundary
  uint64_t junkAt_ = 0;    //   the first one
  // The message in progress.
  uint64_t start_ = 0;
  bool ownRoot_ = false;   // its root `<boot` has been met
  bool dropping_ = false;  // it is over the maximum
  Word word_ = Word::None;
  uint32_t wordValue_ = 0;
  // Its first NUL, once found (bytes: the NUL search's cache).
  static constexpr uint64_t kNoNul = ~uint64_t{0};
  mutable uint64_t nulSearched_ = 0;  // no NUL from the message's start up to here
  mutable uint64_t nulAt_ = kNoNul;
  Diagnostic diagnostic_;
};

namespace {

const Diagnostic& NoMemory() {
  static const Diagnostic diagnostic{"StreamReader", PTC_ERR_MEMORY, {}};
  return diagnostic;
}

}  // namespace

StreamReader::StreamReader(SizeWords sizeWords, uint32_t maxMessageBytes, StreamUnits units)
    : impl_(new (std::nothrow) Impl(sizeWords, maxMessageBytes, units)) {}

StreamReader::~StreamReader() {
  delete impl_;
}

int32_t StreamReader::Feed(const char* bytes, size_t length) {
  return impl_ != nullptr ? impl_->Feed(bytes, length) : PTC_ERR_MEMORY;
}

bool StreamReader::Next(StreamMessage& message) {
  return impl_ != nullptr && impl_->Next(message);
}

void StreamReader::Finish() {
  if (impl_ != nullptr) impl_->Finish();
}

void StreamReader::Reset() {
  if (impl_ != nullptr) impl_->Reset();
}

uint64_t StreamReader::Offset() const {
  return impl_ != nullptr ? impl_->Offset() : 0;
}

size_t StreamReader::Held() const {
  return impl_ != nullptr ? impl_->Held() : 0;
}

const Diagnostic& StreamReader::LastDiagnostic() const {
  return impl_ != nullptr ? impl_->LastDiagnostic() : NoMemory();
}

}  // namespace varo
