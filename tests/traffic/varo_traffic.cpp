// varo_traffic: real traffic of the protocol on the loopback interface, for
// the capture tests.
//
//   varo_traffic DIR OUT [--seed N] [--piece N] [--pause US]
//
// Sends every message file DIR/*.msg (as `varo-msg demo` writes them, in
// name order) from a client to a server over one TCP connection on
// 127.0.0.1, each in pieces of random size (1 to --piece bytes, 64 unless
// given; TCP_NODELAY, so each piece is a segment of its own; --pause
// microseconds between pieces, 100 unless given, so that a capture on a busy
// machine drops nothing); the server cuts
// the stream into messages with the library's stream reader and answers each
// with a reply of its code (CCltProtocol::SetReplyParam), in pieces too; the
// client waits for the answer before it sends the next. Then each message
// goes once more as a UDP datagram to ::1 (127.0.0.1 where the system has no
// IPv6).
//
// Before sending it binds both ports, writes "TCP-PORT UDP-PORT" to
// OUT/ports and waits (at most 20 s) for OUT/go to exist, so that a capture
// can start on exactly those ports. It then writes OUT/expected.bin, every
// message in the order a capture shows them (each message, its answer; then
// the datagrams), and OUT/manifest, one line per message: transport,
// direction, bytes, file. Bounded: one connection, two messages per file,
// a receive timeout of 5 s, a whole run of at most 60 s. Exits 0 when every
// message and answer arrived whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "varo/protocol.h"

namespace {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "varo_traffic: %s\n", why.c_str());
  std::exit(1);
}

void Check(bool ok, const std::string& what) {
  if (!ok) Die(what + ": " + std::strerror(errno));
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Timeout(int fd) {
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

unsigned pauseMicroseconds = 100;

// Sends `bytes` in pieces of 1 to `most` bytes.
void SendInPieces(int fd, const std::string& bytes, std::mt19937& random, size_t most) {
  for (size_t at = 0; at < bytes.size();) {
    if (at > 0) std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds));
    const size_t n = std::min<size_t>(1 + random() % most, bytes.size() - at);
    const ssize_t sent = send(fd, bytes.data() + at, n, MSG_NOSIGNAL);
    Check(sent > 0, "send");
    at += static_cast<size_t>(sent);
  }
}

// Reads from `fd` until the reader gives a message; its bytes.
std::string Receive(int fd, varo::StreamReader& reader) {
  varo::StreamMessage m;
  char buffer[4096];
  for (;;) {
    if (reader.Next(m)) {
      if (!reader.LastDiagnostic().empty())
        Die("framing: " + varo::FormatDiagnostic(reader.LastDiagnostic()));
      return std::string(m.bytes, m.length);
    }
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return std::string();
    Check(n > 0, "recv");
    reader.Feed(buffer, static_cast<size_t>(n));
  }
}

std::string Reply(const std::string& message) {
  CCltProtocol parser, writer;
  const varo::WString text = varo::AnsiToWide(message.data(), message.size() - 1);
  int32_t cmd = 0;
  parser.ParseMessage(text.c_str());
  parser.GetCmd(cmd);
  std::vector<char> bytes(4096);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  if (writer.SetReplyParam(bytes.data(), length, cmd, 0) != PTC_OK) Die("SetReplyParam");
  return std::string(bytes.data(), length);
}

uint16_t Port(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  Check(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0, "getsockname");
  return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// A UDP socket bound on ::1, else on 127.0.0.1.
int UdpSocket(bool& v6) {
  int fd = socket(AF_INET6, SOCK_DGRAM, 0);
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_addr = in6addr_loopback;
  v6 = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&six), sizeof six) == 0;
  if (v6) return fd;
  if (fd >= 0) close(fd);
  fd = socket(AF_INET, SOCK_DGRAM, 0);
  Check(fd >= 0, "socket");
  sockaddr_in four{};
  four.sin_family = AF_INET;
  four.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(bind(fd, reinterpret_cast<sockaddr*>(&four), sizeof four) == 0, "bind udp");
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: varo_traffic DIR OUT [--seed N] [--piece N] [--pause US]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1], out = argv[2];
  unsigned seed = 20240501;
  size_t piece = 64;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::atol(argv[i + 1]));
    if (std::strcmp(argv[i], "--piece") == 0)
      piece = std::max<size_t>(1, static_cast<size_t>(std::atol(argv[i + 1])));
    if (std::strcmp(argv[i], "--pause") == 0)
      pauseMicroseconds = static_cast<unsigned>(std::atol(argv[i + 1]));
  }
  alarm(60);  // the whole run is bounded, whatever happens
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".msg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) Die("no .msg file in " + dir.string());

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  Check(listener >= 0, "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
  Check(listen(listener, 1) == 0, "listen");
  address.sin_port = htons(Port(listener));
  bool v6 = false;
  const int udp = UdpSocket(v6);
  Timeout(udp);
  std::filesystem::create_directories(out);
  std::ofstream(out / "ports") << Port(listener) << " " << Port(udp) << "\n";
  for (int i = 0; !std::filesystem::exists(out / "go"); ++i) {
    if (i > 2000) Die("nobody said go");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // The server: one connection, each message answered.
  std::thread server([&] {
    const int fd = accept(listener, nullptr, nullptr);
    Check(fd >= 0, "accept");
    Timeout(fd);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::mt19937 random(seed + 1);
    varo::StreamReader reader(varo::SizeWords::None, 1u << 20);
    for (;;) {
      const std::string message = Receive(fd, reader);
      if (message.empty()) break;
      SendInPieces(fd, Reply(message), random, piece);
    }
    close(fd);
  });

  const int client = socket(AF_INET, SOCK_STREAM, 0);
  Check(client >= 0, "socket");
  Timeout(client);
  int one = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  Check(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "connect");
  std::mt19937 random(seed);
  std::string expected, manifest;
  varo::StreamReader answers(varo::SizeWords::None, 1u << 20);
  for (const auto& file : files) {
    const std::string message = ReadAll(file);
    if (message.empty() || message.back() != '\0')
      Die(file.string() + ": not a message with its NUL");
    SendInPieces(client, message, random, piece);
    const std::string answer = Receive(client, answers);
    if (answer != Reply(message)) Die(file.string() + ": the answer did not come whole");
    expected += message + answer;
    manifest += "TCP client->server " + std::to_string(message.size()) + " " +
                file.filename().string() + "\nTCP server->client " + std::to_string(answer.size()) +
                " reply\n";
  }
  shutdown(client, SHUT_WR);
  char rest[16];
  while (recv(client, rest, sizeof rest, 0) > 0) {
  }
  close(client);
  server.join();

  // The datagrams, each one message; the socket that bound the port reads them.
  const int sender = socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
  Check(sender >= 0, "socket");
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_addr = in6addr_loopback;
  six.sin6_port = htons(Port(udp));
  sockaddr_in four = address;
  four.sin_port = htons(Port(udp));
  for (const auto& file : files) {
    const std::string message = ReadAll(file);
    const ssize_t sent = v6 ? sendto(sender, message.data(), message.size(), 0,
                                     reinterpret_cast<sockaddr*>(&six), sizeof six)
                            : sendto(sender, message.data(), message.size(), 0,
                                     reinterpret_cast<sockaddr*>(&four), sizeof four);
    Check(sent == static_cast<ssize_t>(message.size()), "sendto");
    std::vector<char> got(message.size() + 1);
    const ssize_t n = recv(udp, got.data(), got.size(), 0);
    if (n != static_cast<ssize_t>(message.size()) ||
        std::memcmp(got.data(), message.data(), message.size()) != 0)
      Die(file.string() + ": the datagram did not come whole");
    expected += message;
    manifest += std::string("UDP ") + (v6 ? "ipv6 " : "ipv4 ") + std::to_string(message.size()) +
                " " + file.filename().string() + "\n";
  }
  close(sender);
  close(udp);
  close(listener);
  std::ofstream(out / "expected.bin", std::ios::binary) << expected;
  std::ofstream(out / "manifest") << manifest;
  std::printf("varo_traffic: %zu messages and %zu answers over TCP, %zu datagrams (%s), seed %u\n",
              files.size(), files.size(), files.size(), v6 ? "IPv6" : "IPv4", seed);
  return 0;
}
