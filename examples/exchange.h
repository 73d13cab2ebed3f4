// What the three exchange examples (varo_console, varo_server, varo_agent)
// share: the files they pass each other in a directory, the command codes they
// agree on, and small helpers for files, buffers, printing and failures.
#ifndef VARO_EXAMPLES_EXCHANGE_H
#define VARO_EXAMPLES_EXCHANGE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <varo/protocol.h>

namespace exchange {

// Command codes of this deployment. The library fixes the heartbeat, the
// inventory and the process list (codes.h); the policy and the kill command
// take codes that the console and the agent agree on.
constexpr int32_t kCmdBrowserPolicy = 7;
constexpr int32_t kCmdKillProcess = 41;
// The destination type of a list of terminal numbers (the server's choice).
constexpr uint8_t kDestTerminals = 1;

// The files, each one message as its ANSI bytes (no NUL).
constexpr const char* kPolicyFile = "policy.msg";        // console -> server
constexpr const char* kForwardFile = "forward.msg";      // server -> agent
constexpr const char* kReplyFile = "reply.msg";          // server -> console
constexpr const char* kKillFile = "kill.msg";            // console -> agent
constexpr const char* kHeartBeatFile = "heartbeat.msg";  // agent -> console
constexpr const char* kSoftwareFile = "software.msg";    // agent -> console
// The pages of the process list: processes-1.msg, processes-2.msg, ...
inline std::string PageFile(uint32_t page) {
  return "processes-" + std::to_string(page) + ".msg";
}

inline std::string PathOf(const std::string& dir, const std::string& name) {
  return dir + "/" + name;
}

inline bool Exists(const std::string& dir, const std::string& name) {
  return std::ifstream(PathOf(dir, name), std::ios::binary).good();
}

// Reads a whole file; false (and a message) when it cannot.
inline bool ReadFile(const std::string& dir, const std::string& name, std::string& bytes) {
  std::ifstream in(PathOf(dir, name), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", PathOf(dir, name).c_str());
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

inline bool WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream out(PathOf(dir, name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", PathOf(dir, name).c_str());
    return false;
  }
  std::printf("  wrote %s\n", name.c_str());
  return true;
}

// True for PTC_OK; otherwise prints the diagnostic of the object's last call
// (operation, status in words, every value it refused or replaced, where).
inline bool Check(const CVAROProtocol& object, int32_t status) {
  if (status == PTC_OK) return true;
  std::fprintf(stderr, "error: %s\n", varo::FormatDiagnostic(object.LastDiagnostic()).c_str());
  return false;
}

// Runs `write(buffer, length)`, a call that writes a message's bytes as
// SerializeAnsi does, in a buffer that grows to the size word the call leaves
// in it with PTC_ERR_BUFFER; `bytes` receives the message without its NUL.
template <class Write>
int32_t Collect(std::string& bytes, Write write) {
  std::vector<char> buffer(1024);
  for (;;) {
    uint32_t length = static_cast<uint32_t>(buffer.size());
    const int32_t status = write(buffer.data(), length);
    if (status == PTC_OK) {
      bytes.assign(buffer.data(), length - 1);
      return status;
    }
    uint32_t needed = 0;
    if (status == PTC_ERR_BUFFER) std::memcpy(&needed, buffer.data(), sizeof needed);
    if (needed <= buffer.size()) return status;
    buffer.resize(needed);
  }
}

// Received bytes as the wide text that the readers take (NUL-terminated).
inline varo::WString Wide(const std::string& ansi) {
  return varo::AnsiToWide(ansi.data(), ansi.size());
}

// The length in units that the readers of wide text take beside it.
inline uint32_t Units(const varo::WString& text) {
  return static_cast<uint32_t>(text.size());
}

// UTF-8 of wide text, for printing.
inline std::string Utf8(const varo::WString& text) {
  return varo::WideToUtf8(text.data(), text.size());
}
inline std::string Utf8(const varo::WChar* text) {
  return varo::WideToUtf8(text, std::char_traits<varo::WChar>::length(text));
}

// Copies UTF-8 text into a record's text field, cut to fit with its NUL.
template <size_t N>
void Put(varo::WChar (&field)[N], const char* utf8) {
  const varo::WString text = varo::Utf8ToWide(utf8, std::strlen(utf8));
  const size_t n = text.size() < N ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = 0;
}

}  // namespace exchange

#endif  // VARO_EXAMPLES_EXCHANGE_H
