// CVAROProtocol::base64encode and base64decode: RFC 4648 vectors, the buffer
// rules and the lenient decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "varo/varo_protocol.h"

namespace {

// Runs the two static codec calls through wrappers that own the buffers and return the status, the
// final length and the whole buffer together. Both wrappers fill the buffer with '#' first, so a
// test can see which bytes the codec wrote. The length goes in as the capacity and comes out as
// the size of the result, not counting the NUL on encode. The tests cover known vectors, refused
// arguments, the smallest capacities, skipped characters and round trips.
struct Result {
  int32_t status;
  uint32_t length;  // the length argument after the call
  std::string output;
};

// The returned output keeps its full capacity, with the NUL and any '#' left after it, so callers
// cut it to the returned length.
Result Encode(const std::string& bytes, uint32_t capacity) {
  std::string text(capacity, '#');
  uint32_t length = capacity;
  const int32_t status =
      CVAROProtocol::base64encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<uint32_t>(bytes.size()), &text[0], length);
  return {status, length, text};
}

// The text goes in with its own size, not as a C string, so a NUL inside it reaches the decoder.
Result Decode(const std::string& text, uint32_t capacity) {
  std::string bytes(capacity, '#');
  uint32_t length = capacity;
  const int32_t status =
      CVAROProtocol::base64decode(text.data(), static_cast<uint32_t>(text.size()),
                                  reinterpret_cast<unsigned char*>(&bytes[0]), length);
  return {status, length, bytes};
}

struct Vector {
  std::string bytes;
  std::string text;
};

// RFC 4648, section 10.
const Vector kVectors[] = {
    {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

// Each vector with the smallest capacity that works: the NUL after the text,
// one byte more than the decoded bytes (left untouched).
TEST(Base64Test, RfcVectors) {
  // For "f", encoding into 5 bytes gives length 4 and "Zg==" plus the NUL; decoding into 2 bytes
  // gives length 1 and "f#".
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.bytes);
    const Result encoded = Encode(v.bytes, static_cast<uint32_t>(v.text.size() + 1));
    EXPECT_EQ(encoded.status, 1);
    EXPECT_EQ(encoded.length, v.text.size());
    EXPECT_EQ(encoded.output, v.text + '\0');

    const Result decoded = Decode(v.text, static_cast<uint32_t>(v.bytes.size() + 1));
    EXPECT_EQ(decoded.status, 1);
    EXPECT_EQ(decoded.length, v.bytes.size());
    EXPECT_EQ(decoded.output, v.bytes + '#');
  }
}

TEST(Base64Test, RejectsNullAndZeroArguments) {
  unsigned char bytes[4] = {'f', 'o', 'o', 0};
  char text[8] = "Zm9v";
  uint32_t length = 8;
  EXPECT_EQ(CVAROProtocol::base64encode(bytes, 0, text, length), 0);  // "" of the RFC
  EXPECT_EQ(CVAROProtocol::base64encode(nullptr, 3, text, length), 0);
  EXPECT_EQ(CVAROProtocol::base64encode(bytes, 3, nullptr, length), 0);
  EXPECT_EQ(CVAROProtocol::base64decode(text, 0, bytes, length), 0);
  EXPECT_EQ(CVAROProtocol::base64decode(nullptr, 4, bytes, length), 0);
  EXPECT_EQ(CVAROProtocol::base64decode(text, 4, nullptr, length), 0);
  // One length variable serves the six calls above, so a single check shows that none of the
  // refusals changed it.
  EXPECT_EQ(length, 8u);
  length = 0;
  EXPECT_EQ(CVAROProtocol::base64encode(bytes, 3, text, length), 0);
  EXPECT_EQ(CVAROProtocol::base64decode(text, 4, bytes, length), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(text, "Zm9v");
}

// The capacity needs room for the NUL (encode) or one byte more than the
// decoded length (decode); a failure leaves the length as it was.
TEST(Base64Test, CapacityLimits) {
  // Encoding "foo" makes 4 characters and needs 5 bytes; decoding "Zg==" makes 1 byte and needs 2.
  // Each input appears once just below its limit and once at it.
  struct Case {
    bool encode;
    std::string input;
    uint32_t capacity;
    int32_t status;
  };
  const Case cases[] = {
      {true, "foo", 4, 0},   {true, "foo", 5, 1},       {true, "f", 4, 0},
      {true, "f", 5, 1},     {true, "foobar", 8, 0},    {true, "foobar", 9, 1},
      {false, "Zg==", 1, 0}, {false, "Zg==", 2, 1},     {false, "Zm9v", 3, 0},
      {false, "Zm9v", 4, 1}, {false, "Zm9vYmFy", 6, 0}, {false, "Zm9vYmFy", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.encode ? "encode " : "decode ") + c.input + " into " +
                 std::to_string(c.capacity));
    const Result r = c.encode ? Encode(c.input, c.capacity) : Decode(c.input, c.capacity);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.length, c.capacity);
    }
  }
}

TEST(Base64Test, DecoderIsLenient) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"two characters without pad", "Zg", "f"},
      {"three characters without pad", "Zm8", "fo"},
      {"one character", "Z", ""},
      {"nothing of the alphabet", " \r\n*", ""},
      {"pad in third place stops", "Zg==Zm9v", "f"},
      {"pad in fourth place stops", "Zm8=Zm9v", "fo"},
      {"pad in first and second place is skipped", "=Z=g", "f"},
      // 0xC1 and 0xFA are "A" and "z" with the top bit set.
      {"blanks and bytes of 128 or more skipped", std::string(" Z\xC1m\xFA") + "9\tv ", "foo"},
      {"NUL is skipped like any other byte", std::string("Zm") + '\0' + "9v", "foo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Decode(c.text, 16);
    // Input without a complete byte still succeeds, with length 0: "Z" holds only 6 bits.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.substr(0, r.length), c.bytes);
  }
}

TEST(Base64Test, LineBreaksEvery76CharactersChangeNothing) {
  std::string bytes;
  // Multiples of 7 wrap modulo 256 without repeating within 200 steps, so the bytes are all
  // different and include values above 127.
  for (int i = 0; i < 200; ++i)
    bytes += static_cast<char>(i * 7);
  // 200 bytes make 67 groups, that is 268 characters and the NUL.
  const Result encoded = Encode(bytes, 400);
  ASSERT_EQ(encoded.status, 1);
  std::string wrapped;
  // The 268 characters split into three lines of 76 and one of 40, each ended by CR LF.
  for (uint32_t i = 0; i < encoded.length; i += 76)
    wrapped += encoded.output.substr(i, std::min<uint32_t>(76, encoded.length - i)) + "\r\n";
  // 201 is the tightest capacity for 200 bytes, so the line breaks must not count towards the room
  // needed.
  const Result decoded = Decode(wrapped, 201);
  ASSERT_EQ(decoded.status, 1);
  EXPECT_EQ(decoded.output.substr(0, decoded.length), bytes);
}

TEST(Base64Test, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  // Every length modulo 3, so that each padding form is decoded too.
  for (size_t size : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
    SCOPED_TRACE(size);
    const std::string input = bytes.substr(0, size);
    const Result encoded = Encode(input, 400);
    ASSERT_EQ(encoded.status, 1);
    // Rounds up to whole groups: 256 bytes give 344 characters with two pads, 255 give 340 with
    // none, and 254 give 340 with one.
    EXPECT_EQ(encoded.length, (size + 2) / 3 * 4);
    const Result decoded = Decode(encoded.output.substr(0, encoded.length), 400);
    ASSERT_EQ(decoded.status, 1);
    EXPECT_EQ(decoded.output.substr(0, decoded.length), input);
  }
}

}  // namespace
