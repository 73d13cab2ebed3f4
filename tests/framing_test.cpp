// The stream reader: messages cut from bytes fed in blocks of any size, the
// framing faults it names, its size words, its maximum and its memory.
//
// Every case of the table is read three ways, whole, a byte at a time and in
// blocks of changing sizes, and must give the same messages and entries each
// way: where the blocks are cut never changes what the reader sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "varo/protocol.h"

namespace {

using varo::DiagnosticCause;
using varo::SizeWords;
using varo::StreamMessage;
using varo::StreamReader;
using varo::StreamUnits;

// Two messages as the library writes them: "\r\n" after the root, then NUL.
const std::string kKill =
    std::string(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<boot>\r\n<ver>1.0</ver>\r\n"
        "<cmd>44</cmd>\r\n<data>\r\n<param>\r\n<pid type=\"i\">4188</pid>\r\n</param>\r\n"
        "</data>\r\n</boot>\r\n") +
    '\0';
const std::string kBeat =
    std::string(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<boot>\r\n<ver>1.0</ver>\r\n"
        "<cmd>9</cmd>\r\n</boot>\r\n") +
    '\0';

std::string Word(uint32_t value) {
  std::string word(4, '\0');
  for (int k = 0; k < 4; ++k)
    word[static_cast<size_t>(k)] = static_cast<char>(value >> (8 * k) & 0xFF);
  return word;
}

std::string Sized(const std::string& message) {
  return Word(static_cast<uint32_t>(message.size())) + message;
}

// What a reader gives, in order: messages ("M offset length [w value] [t]
// [torn]" and their bytes) and diagnostic entries ("E cause value limit at").
struct Reading {
  std::vector<std::string> events;
  std::vector<std::string> messages;
  size_t mostHeld = 0;
};

std::string E(DiagnosticCause cause, uint64_t value, uint64_t limit, uint64_t at) {
  return "E " + std::to_string(static_cast<int>(cause)) + " " + std::to_string(value) + " " +
         std::to_string(limit) + " " + std::to_string(at);
}

std::string Describe(const StreamMessage& m) {
  std::string line = "M " + std::to_string(m.offset) + " " + std::to_string(m.length);
  if (m.sizeWord) line += " w" + std::to_string(m.sizeWordValue);
  if (m.terminated) line += " t";
  if (m.torn) line += " torn";
  return line;
}

void Collect(StreamReader& reader, Reading& out, const char* block, size_t size) {
  StreamMessage m;
  for (;;) {
    const bool given = reader.Next(m);
    for (const varo::DiagnosticEntry& e : reader.LastDiagnostic().entries)
      out.events.push_back(E(e.cause, e.value, e.limit, static_cast<uint64_t>(e.byteOffset)));
    if (!given) return;
    out.events.push_back(Describe(m));
    out.messages.emplace_back(m.bytes, m.length);
    // A message that lies within the block is read in place.
    if (block != nullptr && m.offset >= reader.Offset() - size) {
      EXPECT_EQ(m.bytes, block + (m.offset - (reader.Offset() - size))) << Describe(m);
    }
  }
}

// Feeds `stream` in blocks of the given sizes (cycled), then finishes it.
Reading Read(const std::string& stream, const std::vector<size_t>& sizes,
             SizeWords words = SizeWords::None, uint32_t max = varo::kDefaultMaxStreamMessage,
             StreamUnits units = StreamUnits::Bytes) {
  StreamReader reader(words, max, units);
  Reading out;
  size_t i = 0;
  for (size_t at = 0; at < stream.size(); ++i) {
    const size_t n = std::min(sizes[i % sizes.size()], stream.size() - at);
    // Each block in storage of its own, freed once read, as a receive buffer.
    std::vector<char> block(stream.begin() + static_cast<ptrdiff_t>(at),
                            stream.begin() + static_cast<ptrdiff_t>(at + n));
    EXPECT_EQ(reader.Feed(block.data(), n), PTC_OK);
    Collect(reader, out, block.data(), n);
    out.mostHeld = std::max(out.mostHeld, reader.Held());
    at += n;
  }
  reader.Finish();
  Collect(reader, out, nullptr, 0);
  return out;
}

struct Case {
  const char* name;
  std::string stream;
  SizeWords words;
  std::vector<std::string> events;
  uint32_t max = varo::kDefaultMaxStreamMessage;
};

std::vector<Case> Cases() {
  const size_t k = kKill.size(), b = kBeat.size();
  const std::string K = std::to_string(k), B = std::to_string(b);
  const std::string noNul = kBeat.substr(0, b - 1);  // "...</boot>\r\n"
  return {
      {"back to back",
       kKill + kBeat,
       SizeWords::None,
       {"M 0 " + K + " t", "M " + K + " " + B + " t"}},
      {"separators between",
       "\r\n" + kKill + std::string(3, '\0') + " \t\n" + kBeat,
       SizeWords::None,
       {"M 2 " + K + " t", "M " + std::to_string(k + 8) + " " + B + " t"}},
      {"bytes that start no message",
       "junk" + kKill + "<b>x</b>" + kBeat + "tail",
       SizeWords::None,
       {E(DiagnosticCause::Skipped, 4, 0, 0), "M 4 " + K + " t",
        E(DiagnosticCause::Skipped, 8, 0, k + 4), "M " + std::to_string(k + 12) + " " + B + " t",
        E(DiagnosticCause::Skipped, 4, 0, k + 12 + b)}},
      {"size words",
       Sized(kKill) + Sized(kBeat),
       SizeWords::Optional,
       {"M 4 " + K + " w" + K + " t", "M " + std::to_string(k + 8) + " " + B + " w" + B + " t"}},
      // A size word too large: the message ends at its NUL, the next one is there.
      {"size word beyond its message",
       Word(1000) + kKill + kBeat,
       SizeWords::Optional,
       {E(DiagnosticCause::SizeWordDiffers, 1000, k, 0), "M 4 " + K + " w1000 t",
        "M " + std::to_string(k + 4) + " " + B + " t"}},
      {"size word counting itself",
       Word(static_cast<uint32_t>(k + 4)) + kKill,
       SizeWords::Optional,
       {E(DiagnosticCause::SizeWordDiffers, k + 4, k, 0),
        "M 4 " + K + " w" + std::to_string(k + 4) + " t"}},
      // The end of a message after bytes that start none is no size word
      // (">\r\n\0" reads as 658,750): those bytes are skipped, the message read.
      {"message end after junk",
       "junk>\r\n" + std::string(1, '\0') + kKill + kBeat,
       SizeWords::Optional,
       {E(DiagnosticCause::Skipped, 8, 0, 0), "M 8 " + K + " t",
        "M " + std::to_string(k + 8) + " " + B + " t"}},
      // After junk, four bytes are a size word only when they give the length.
      {"size word after junk",
       "junk" + Sized(kBeat),
       SizeWords::Optional,
       {E(DiagnosticCause::Skipped, 4, 0, 0), "M 8 " + B + " w" + B + " t"}},
      {"required size word missing",
       Sized(kKill) + kBeat,
       SizeWords::Required,
       {"M 4 " + K + " w" + K + " t", E(DiagnosticCause::NoSizeWord, 0, 0, k + 4),
        "M " + std::to_string(k + 4) + " " + B + " t"}},
      {"words not read without the option",
       Sized(kKill),
       SizeWords::None,
       {E(DiagnosticCause::Skipped, 4, 0, 0), "M 4 " + K + " t"}},
      // Stored without a NUL: the root's end tag and its line break end it.
      {"message without its NUL",
       noNul + kKill + noNul + "junk",
       SizeWords::None,
       {"M 0 " + std::to_string(b - 1), "M " + std::to_string(b - 1) + " " + K + " t",
        "M " + std::to_string(b - 1 + k) + " " + std::to_string(b - 1),
        E(DiagnosticCause::Skipped, 4, 0, 2 * (b - 1) + k)}},
      {"torn by the next message",
       kKill.substr(0, 100) + kBeat,
       SizeWords::None,
       {E(DiagnosticCause::Torn, 100, 0, 100), "M 0 100 torn", "M 100 " + B + " t"}},
      {"torn by the next framed message",
       kKill.substr(0, 100) + Sized(kBeat),
       SizeWords::Optional,
       {E(DiagnosticCause::Torn, 100, 0, 100), "M 0 100 torn", "M 104 " + B + " w" + B + " t"}},
      {"torn at the end",
       kKill + kBeat.substr(0, 50),
       SizeWords::None,
       {"M 0 " + K + " t", E(DiagnosticCause::Torn, 50, 0, k + 50), "M " + K + " 50 torn"}},
      {"over the maximum",
       kKill + kBeat + kKill,
       SizeWords::None,
       {E(DiagnosticCause::TooLarge, k, b, 0), "M " + K + " " + B + " t",
        E(DiagnosticCause::TooLarge, k, b, k + b)},
       static_cast<uint32_t>(b)},
      {"only separators", std::string("\r\n\0 ", 4), SizeWords::Optional, {}},
      {"a second declaration inside",
       "<?xml?><boot><?xml x?><boot/>",
       SizeWords::None,
       {E(DiagnosticCause::Torn, 13, 0, 13), "M 0 13 torn", E(DiagnosticCause::Torn, 16, 0, 29),
        "M 13 16 torn"}},
  };
}

TEST(StreamReader, SameMessagesWhereverTheBlocksAreCut) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Reading whole = Read(c.stream, {c.stream.size() + 1}, c.words, c.max);
    EXPECT_EQ(whole.events, c.events);
    const Reading bytes = Read(c.stream, {1}, c.words, c.max);
    EXPECT_EQ(bytes.events, whole.events) << "a byte at a time";
    EXPECT_EQ(bytes.messages, whole.messages);
    const Reading mixed = Read(c.stream, {7, 1, 64, 3, 200, 2}, c.words, c.max);
    EXPECT_EQ(mixed.events, whole.events) << "blocks of changing sizes";
    EXPECT_EQ(mixed.messages, whole.messages);
  }
}

TEST(StreamReader, GivesTheMessagesBytes) {
  const Reading r = Read(Sized(kKill) + "junk" + kBeat, {5}, SizeWords::Optional);
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0], kKill);
  EXPECT_EQ(r.messages[1], kBeat);
}

// A message over the maximum is dropped as it streams by: the reader never
// holds more than the maximum and a block.
TEST(StreamReader, HoldsNoMoreThanTheMaximumAndABlock) {
  const std::string big = "<boot>" + std::string(1 << 20, 'x') + "</boot>";
  const Reading r = Read(big + kBeat, {4096}, SizeWords::None, 64 << 10);
  EXPECT_EQ(r.events.front(), E(DiagnosticCause::TooLarge, big.size(), 64 << 10, 0));
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], kBeat);
  EXPECT_LE(r.mostHeld, (64u << 10) + 4096);
  // Messages within the maximum that span blocks are held, no more.
  const Reading small = Read(kKill + kKill + kKill, {10}, SizeWords::None);
  EXPECT_LE(small.mostHeld, kKill.size() + 10);
}

TEST(StreamReader, Utf16Units) {
  const auto utf16 = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
      out += c;
      out += '\0';
    }
    return out;
  };
  const std::string kill = utf16(kKill), beat = utf16(kBeat);
  const size_t k = kill.size();
  for (const std::vector<size_t>& sizes : {std::vector<size_t>{1 << 16}, {1}, {3, 5}}) {
    const Reading r = Read(utf16("\r\n") + kill + utf16("ab") + beat, sizes, SizeWords::None,
                           varo::kDefaultMaxStreamMessage, StreamUnits::Utf16le);
    const std::vector<std::string> expected = {
        "M 4 " + std::to_string(k) + " t", E(DiagnosticCause::Skipped, 4, 0, 4 + k),
        "M " + std::to_string(8 + k) + " " + std::to_string(beat.size()) + " t"};
    EXPECT_EQ(r.events, expected);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[1], beat);
  }
}

TEST(StreamReader, FeedRefusesNothingToRead) {
  StreamReader reader;
  EXPECT_EQ(reader.Feed(nullptr, 4), PTC_ERR_PARAM);
  EXPECT_EQ(reader.LastDiagnostic().status, PTC_ERR_PARAM);
  EXPECT_EQ(reader.Feed(kKill.data(), 0), PTC_ERR_PARAM);
  EXPECT_EQ(reader.Offset(), 0u);
}

// Finish() at a gap of a capture: the message in progress is torn, and what
// follows is a new stream whose offsets go on.
TEST(StreamReader, GoesOnAfterFinish) {
  StreamReader reader;
  StreamMessage m;
  ASSERT_EQ(reader.Feed(kKill.data(), 60), PTC_OK);
  EXPECT_FALSE(reader.Next(m));
  reader.Finish();
  ASSERT_TRUE(reader.Next(m));
  EXPECT_TRUE(m.torn);
  EXPECT_EQ(std::string(m.bytes, m.length), kKill.substr(0, 60));
  EXPECT_FALSE(reader.Next(m));
  ASSERT_EQ(reader.Feed(kBeat.data(), kBeat.size()), PTC_OK);
  ASSERT_TRUE(reader.Next(m));
  EXPECT_FALSE(m.torn);
  EXPECT_EQ(m.offset, 60u);
  EXPECT_EQ(std::string(m.bytes, m.length), kBeat);
  reader.Reset();
  EXPECT_EQ(reader.Offset(), 0u);
  EXPECT_EQ(reader.Held(), 0u);
}

TEST(StreamReader, DiagnosticLines) {
  StreamReader reader(SizeWords::Optional);
  const std::string stream = "junk" + Word(1000) + kBeat;
  ASSERT_EQ(reader.Feed(stream.data(), stream.size()), PTC_OK);
  StreamMessage m;
  ASSERT_TRUE(reader.Next(m));
  EXPECT_EQ(varo::FormatDiagnostic(reader.LastDiagnostic()),
            "StreamReader::Next: success; bytes that start no message, skipped, 8 bytes, left "
            "out, at byte 0");
}

}  // namespace
