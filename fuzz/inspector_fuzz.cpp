// The inspector's input loop on any bytes: the first byte chooses how they
// are decoded (found, ANSI, UTF-8, UTF-16LE), the rest is the input. Every
// message found is read, matched against the catalogue, shown, checked with
// the receiver's reads and turned into JSON; JSON that builds must build the
// same bytes again once read back.
//
// Seeds: a corpus folder named on the command line that does not exist yet
// is made and given every sample message of the catalogue, plain and as one
// capture (the generated seed folders have none of this target's).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "check.h"
#include "input.h"
#include "json_form.h"
#include "json_text.h"
#include "message.h"
#include "samples.h"
#include "show.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n==== fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The pieces of an input, read whole.
std::vector<varo_msg::Piece> Pieces(const std::string& bytes, const varo_msg::InputOptions& o) {
  std::string error;
  std::vector<varo_msg::Piece> pieces;
  std::unique_ptr<varo_msg::Input> input = varo_msg::BytesInput(bytes, o, error);
  if (input == nullptr) return pieces;
  varo_msg::Piece piece;
  while (input->Next(piece))
    if (piece.message) pieces.push_back(piece);
  return pieces;
}

// The JSON of the message that `bytes` hold (the first one).
bool Rebuilt(const std::string& bytes, std::string& out) {
  const std::vector<varo_msg::Piece> pieces = Pieces(bytes, varo_msg::InputOptions());
  if (pieces.empty()) return false;
  std::string error;
  return varo_msg::BuildFromJson(varo_msg::ToJson(varo_msg::ReadMessage(pieces[0].text)), out,
                                 error);
}

void WriteSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::string capture(1, '\0');
  int n = 0;
  for (const varo_msg::Sample& s : varo_msg::BuildSamples()) {
    std::ofstream(dir / ("sample-" + std::to_string(++n)), std::ios::binary) << '\0' << s.bytes;
    capture += s.bytes;
  }
  std::ofstream(dir / "capture", std::ios::binary) << capture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const char* arg = (*argv)[i];
    std::error_code ec;
    if (arg[0] != '-' && !std::filesystem::exists(arg, ec)) WriteSeeds(arg);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const varo_msg::Encoding kEncodings[] = {
      varo_msg::Encoding::Detect, varo_msg::Encoding::Ansi, varo_msg::Encoding::Utf8,
      varo_msg::Encoding::Utf16le};
  varo_msg::InputOptions options;
  options.encoding = kEncodings[data[0] % 4];
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const varo_msg::Style style;
  varo_msg::Reader reader;
  for (const varo_msg::Piece& piece : Pieces(input, options)) {
    if (piece.offset + piece.length > input.size()) Fail("a piece beyond the input", "");
    const varo_msg::Message message = varo_msg::ReadMessage(piece.text, reader);
    varo_msg::ShowMessage(message, style);
    varo_msg::ShowReport(varo_msg::CheckMessage(message, &piece, reader), style);
    varo_msg::Flatten(message);
    // The inspector's writer of JSON text writes what the JSON library does.
    const varo_msg::Json json = varo_msg::ToJson(message);
    std::string pretty, compact, fast;
    varo_msg::AppendJson(json, true, 0, pretty);
    varo_msg::AppendJson(json, false, 0, compact);
    if (pretty != json.dump(2) || compact != json.dump())
      Fail("JSON text written otherwise", pretty);
    varo_msg::AppendMessageJson(message, varo_msg::Json::object(), true, 0, fast);
    if (fast != pretty) Fail("a message's JSON written otherwise than its form", fast);
    std::string bytes, error, again;
    if (!varo_msg::BuildFromJson(json, bytes, error)) continue;
    // What was built once reads back as itself.
    std::string first;
    if (!Rebuilt(bytes, first)) Fail("a built message is not found again", bytes);
    if (!Rebuilt(first, again) || again != first) Fail("building is not stable", first);
  }
  return 0;
}
