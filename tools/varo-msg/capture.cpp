// Reading network captures (see capture.h).
#include "capture.h"

#include "show.h"

#include <cstdint>
#include <cstring>

#if defined(VARO_MSG_CAPTURE)
#include <pcap/pcap.h>
#include <tins/ip.h>
#include <tins/ipv6.h>
#include <tins/packet.h>
#include <tins/rawpdu.h>
#include <tins/tcp.h>
#include <tins/tcp_ip/stream_follower.h>
#include <tins/udp.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#endif

namespace varo_msg {

bool IsCapture(const std::string& head) {
  if (head.size() < 4) return false;
  uint32_t le = 0;
  for (int k = 3; k >= 0; --k)
    le = le << 8 | static_cast<unsigned char>(head[static_cast<size_t>(k)]);
  // pcap in either byte order, in microseconds or nanoseconds; pcapng's
  // section header block.
  return le == 0xA1B2C3D4u || le == 0xD4C3B2A1u || le == 0xA1B23C4Du || le == 0x4D3CB2A1u ||
         le == 0x0A0D0D0Au;
}

#if !defined(VARO_MSG_CAPTURE)

bool CapturesSupported() {
  return false;
}

std::unique_ptr<Input> OpenCapture(std::unique_ptr<ByteSource>, const InputOptions&,
                                   std::string& error) {
  error =
      "the input is a network capture (pcap or pcapng): this varo-msg was built without "
      "libpcap and libtins and cannot read captures";
  return nullptr;
}

#else

bool CapturesSupported() {
  return true;
}

namespace {

using Tins::TCPIP::Stream;
using Tins::TCPIP::StreamFollower;

// Link types (the values of pcap's DLT_* and LINKTYPE_* names).
constexpr int kNull = 0, kEthernet = 1, kRaw = 12, kRawOpenBsd = 14, kLinktypeRaw = 101,
              kLoop = 108, kSll = 113, kIpv4 = 228, kIpv6 = 229, kSll2 = 276;

// How much out-of-order data a direction may hold behind a gap before the
// gap is given up on (the missing bytes will not come): in bytes, and in
// segments (below the follower's own bound, past which it drops the stream).
constexpr uint32_t kGapWindow = 256u << 10;
constexpr size_t kGapSegments = 256;

uint16_t Be16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Where the IP packet starts in a frame of the link type, or -1 when the
// frame holds no IP packet.
long IpOffset(int link, const unsigned char* frame, size_t size) {
  const auto ethertype = [](uint16_t type) { return type == 0x0800 || type == 0x86DD; };
  switch (link) {
    case kEthernet: {
      size_t at = 12;
      while (at + 2 <= size && (Be16(frame + at) == 0x8100 || Be16(frame + at) == 0x88A8))
        at += 4;  // VLAN tags
      return at + 2 <= size && ethertype(Be16(frame + at)) ? static_cast<long>(at + 2) : -1;
    }
    case kSll:
      return size >= 16 && ethertype(Be16(frame + 14)) ? 16 : -1;
    case kSll2:
      return size >= 20 && ethertype(Be16(frame)) ? 20 : -1;
    case kNull:
    case kLoop: {
      if (size < 4) return -1;
      // The address family, in the byte order of the machine that captured
      // (NULL) or in network order (LOOP): AF_INET 2, AF_INET6 10, 24, 28, 30.
      uint32_t family = 0;
      std::memcpy(&family, frame, 4);
      const uint32_t swapped =
          (family >> 24) | ((family >> 8) & 0xFF00) | ((family << 8) & 0xFF0000) | (family << 24);
      for (const uint32_t f : {family, swapped})
        if (f == 2 || f == 10 || f == 24 || f == 28 || f == 30) return 4;
      return -1;
    }
    case kRaw:
    case kRawOpenBsd:
    case kLinktypeRaw:
    case kIpv4:
    case kIpv6:
      return 0;
    default:
      return -1;
  }
}

std::string Time(const timeval& tv) {
  const std::time_t seconds = tv.tv_sec;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  (void)std::snprintf(text + n, sizeof text - n, ".%06ld UTC", static_cast<long>(tv.tv_usec));
  return text;
}

template <class Address>
std::string Endpoint(const Address& address, uint16_t port, bool v6) {
  return (v6 ? "[" + address.to_string() + "]" : address.to_string()) + ":" + std::to_string(port);
}

ssize_t ReadCookie(void* cookie, char* buffer, size_t size) {
  const long n = static_cast<ByteSource*>(cookie)->Read(buffer, size);
  return n < 0 ? -1 : static_cast<ssize_t>(n);
}

// One direction of a TCP connection: its bytes cut into messages.
struct Direction {
  varo::StreamReader reader{varo::SizeWords::Optional, kMaxMessage};
  uint64_t missing = 0;  // bytes of gaps before the reader's offsets
  std::vector<Note> pending;
  std::string from, to, name;
};

struct Connection {
  Direction client, server;
};

class CaptureInput : public Input {
 public:
  CaptureInput(std::unique_ptr<ByteSource> source, const InputOptions& options)
      : source_(std::move(source)), options_(options) {}
  ~CaptureInput() override {
    if (pcap_ != nullptr) pcap_close(pcap_);  // closes the stream too
  }

  bool Open(std::string& error) {
    const cookie_io_functions_t io = {ReadCookie, nullptr, nullptr, nullptr};
    FILE* file = fopencookie(source_.get(), "r", io);
    if (file == nullptr) {
      error = "cannot read the capture";
      return false;
    }
    char message[PCAP_ERRBUF_SIZE] = "";
    pcap_ = pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_MICRO, message);
    if (pcap_ == nullptr) {
      (void)std::fclose(file);  // opened for reading: nothing to lose
      error = std::string("cannot read the capture: ") + message;
      return false;
    }
    link_ = pcap_datalink(pcap_);
    follower_.follow_partial_streams(true);
    follower_.new_stream_callback([this](Stream& stream) { Follow(stream); });
    follower_.stream_termination_callback(
        [this](Stream& stream, StreamFollower::TerminationReason) { Close(stream); });
    return true;
  }

  bool IsCapture() const override { return true; }
  bool Live() const override { return source_->Live(); }

  bool Next(Piece& piece) override {
    while (ready_.empty()) {
      if (ended_) return false;
      if (!ReadPacket()) {
        End();
        ended_ = true;
      }
    }
    piece = std::move(ready_.front());
    ready_.pop_front();
    return true;
  }

 private:
  // ---- Packets ----

  bool ReadPacket() {
    pcap_pkthdr* header = nullptr;
    const u_char* frame = nullptr;
    const int status = pcap_next_ex(pcap_, &header, &frame);
    if (status == -2) return false;
    if (status != 1) {
      Warn(std::string("the capture ends inside a packet or cannot be read on: ") +
           pcap_geterr(pcap_));
      return false;
    }
    ++packet_;
    time_ = header->ts;
    const long at = IpOffset(link_, frame, header->caplen);
    if (at < 0 || static_cast<size_t>(at) >= header->caplen) return true;  // not IP
    const unsigned char* ip = frame + at;
    const uint32_t size = header->caplen - static_cast<uint32_t>(at);
    try {
      if (ip[0] >> 4 == 4) {
        Tins::IP pdu(ip, size);
        Dispatch(pdu, pdu.src_addr(), pdu.dst_addr(), false);
      } else if (ip[0] >> 4 == 6) {
        Tins::IPv6 pdu(ip, size);
        Dispatch(pdu, pdu.src_addr(), pdu.dst_addr(), true);
      }
    } catch (const std::exception&) {
      ++malformed_;
    }
    return true;
  }

  bool Selected(uint16_t source, uint16_t destination) const {
    return options_.port == 0 || source == options_.port || destination == options_.port;
  }

  template <class Address>
  void Dispatch(Tins::PDU& pdu, const Address& from, const Address& to, bool v6) {
    if (const Tins::TCP* tcp = pdu.find_pdu<Tins::TCP>()) {
      if (!Selected(tcp->sport(), tcp->dport())) return;
      Tins::Packet packet(pdu, Tins::Timestamp(time_));
      follower_.process_packet(packet);
      return;
    }
    const Tins::UDP* udp = pdu.find_pdu<Tins::UDP>();
    if (udp == nullptr || !Selected(udp->sport(), udp->dport())) return;
    const Tins::RawPDU* raw = udp->find_pdu<Tins::RawPDU>();
    if (raw == nullptr || raw->payload().empty()) return;
    Capture where = Here("UDP");
    where.from = Endpoint(from, udp->sport(), v6);
    where.to = Endpoint(to, udp->dport(), v6);
    Datagram(raw->payload(), where);
  }

  // A UDP datagram: one message (the reader still names what it holds besides).
  void Datagram(const std::vector<uint8_t>& payload, const Capture& where) {
    varo::StreamReader reader(varo::SizeWords::Optional, kMaxMessage);
    reader.Feed(reinterpret_cast<const char*>(payload.data()), payload.size());
    reader.Finish();
    std::vector<Note> notes;
    Drain(reader, 0, notes, where);
  }

  Capture Here(const char* transport) const {
    Capture where;
    where.present = true;
    where.time = Time(time_);
    where.transport = transport;
    where.packet = packet_;
    return where;
  }

  // ---- TCP streams ----

  void Follow(Stream& stream) {
    Connection& c = connections_[&stream];
    const bool v6 = stream.is_v6();
    const std::string client = v6 ? Endpoint(stream.client_addr_v6(), stream.client_port(), true)
                                  : Endpoint(stream.client_addr_v4(), stream.client_port(), false);
    const std::string server = v6 ? Endpoint(stream.server_addr_v6(), stream.server_port(), true)
                                  : Endpoint(stream.server_addr_v4(), stream.server_port(), false);
    c.client.from = c.server.to = client;
    c.client.to = c.server.from = server;
    c.client.name = "client -> server";
    c.server.name = "server -> client";
    stream.auto_cleanup_payloads(true);
    stream.client_data_callback([this](Stream& s) { Data(s, true); });
    stream.server_data_callback([this](Stream& s) { Data(s, false); });
    stream.client_out_of_order_callback(
        [this](Stream& s, uint32_t, const Stream::payload_type&) { OutOfOrder(s, true); });
    stream.server_out_of_order_callback(
        [this](Stream& s, uint32_t, const Stream::payload_type&) { OutOfOrder(s, false); });
    stream.stream_closed_callback([this](Stream& s) { Close(s); });
  }

  Direction& Of(Stream& stream, bool client) {
    Connection& c = connections_[&stream];
    return client ? c.client : c.server;
  }

  void Data(Stream& stream, bool client) {
    Stream::payload_type& payload = client ? stream.client_payload() : stream.server_payload();
    if (payload.empty()) return;
    Direction& d = Of(stream, client);
    d.reader.Feed(reinterpret_cast<const char*>(payload.data()), payload.size());
    Drain(d);
    payload.clear();  // read: the follower keeps only what comes after
  }

  void OutOfOrder(Stream& stream, bool client) {
    Tins::TCPIP::Flow& flow = client ? stream.client_flow() : stream.server_flow();
    if (flow.total_buffered_bytes() > kGapWindow || flow.buffered_payload().size() > kGapSegments)
      SkipGap(stream, client);
  }

  // Gives up on the bytes missing before the first segment held out of
  // order: the message in progress is torn, the gap named, and the held
  // segments that follow the gap without another are read. The follower is
  // then moved past them (its own skip would drop the segment it skips to).
  bool SkipGap(Stream& stream, bool client) {
    Tins::TCPIP::Flow& flow = client ? stream.client_flow() : stream.server_flow();
    const auto& held = flow.buffered_payload();
    if (held.empty()) return false;
    const uint32_t expected = flow.sequence_number();
    uint32_t next = held.begin()->first;
    for (const auto& segment : held)
      if (segment.first - expected < next - expected) next = segment.first;
    const uint32_t missing = next - expected;
    Direction& d = Of(stream, client);
    const uint64_t at = d.missing + d.reader.Offset();
    d.pending.push_back({Note::Kind::Gap, true,
                         "the capture lacks " + std::to_string(missing) + " bytes of this TCP " +
                             "stream at " + Range(at, at + missing) +
                             ": the message around the gap is torn"});
    d.reader.Finish();
    Drain(d);
    d.missing += missing;
    // The bytes from `next` on, as far as the held segments reach without a gap.
    std::vector<uint8_t> bytes;
    uint32_t end = next;
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& segment : held) {
        const uint32_t from = segment.first - expected,
                       to = from + static_cast<uint32_t>(segment.second.size());
        const uint32_t reached = end - expected;
        if (from <= reached && to > reached) {
          bytes.insert(bytes.end(), segment.second.begin() + (reached - from),
                       segment.second.end());
          end += to - reached;
          grew = true;
        }
      }
    }
    if (!bytes.empty()) {
      d.reader.Feed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      Drain(d);
    }
    flow.advance_sequence(end);
    Data(stream, client);  // whatever the follower gives on
    return true;
  }

  // The end of a connection (closed, or given up by the follower): what it
  // holds out of order after gaps, then the messages in progress.
  void Close(Stream& stream) {
    const auto found = connections_.find(&stream);
    if (found == connections_.end()) return;
    for (const bool client : {true, false}) {
      for (int guard = 0; guard < 1 << 20 && SkipGap(stream, client); ++guard) {
      }
      Direction& d = Of(stream, client);
      d.reader.Finish();
      Drain(d);
      if (!d.pending.empty()) {
        Piece notes;
        notes.message = false;
        notes.notes.swap(d.pending);
        ready_.push_back(std::move(notes));
      }
    }
    connections_.erase(&stream);
  }

  void Drain(Direction& d) {
    Capture where = Here("TCP");
    where.from = d.from;
    where.to = d.to;
    where.direction = d.name;
    Drain(d.reader, d.missing, d.pending, where);
  }

  void Drain(varo::StreamReader& reader, uint64_t base, std::vector<Note>& pending,
             const Capture& where) {
    varo::StreamMessage m;
    while (reader.Next(m)) {
      Piece piece;
      piece.notes.swap(pending);
      FramingNotes(reader.LastDiagnostic(), base, piece.notes);
      FillPiece(m, base, false,
                options_.encoding == Encoding::Utf16le ? Encoding::Detect : options_.encoding,
                options_.codepage, piece);
      piece.capture = where;
      ready_.push_back(std::move(piece));
    }
    FramingNotes(reader.LastDiagnostic(), base, pending);
  }

  // ---- The end ----

  void Warn(const std::string& text) {
    Piece notes;
    notes.message = false;
    notes.notes.push_back({Note::Kind::Capture, false, text});
    ready_.push_back(std::move(notes));
  }

  void End() {
    std::vector<Stream*> open;
    for (auto& c : connections_)
      open.push_back(const_cast<Stream*>(c.first));
    for (Stream* stream : open)
      Close(*stream);
    if (malformed_ > 0)
      Warn(std::to_string(malformed_) + " packets could not be read as IP, TCP or UDP");
  }

  std::unique_ptr<ByteSource> source_;
  InputOptions options_;
  pcap_t* pcap_ = nullptr;
  int link_ = 0;
  StreamFollower follower_;
  std::map<const Stream*, Connection> connections_;
  std::deque<Piece> ready_;  // messages complete, not yet given
  timeval time_{};
  uint64_t packet_ = 0;
  uint64_t malformed_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Input> OpenCapture(std::unique_ptr<ByteSource> source, const InputOptions& options,
                                   std::string& error) {
  auto input = std::make_unique<CaptureInput>(std::move(source), options);
  if (!input->Open(error)) return nullptr;
  return input;
}

#endif

}  // namespace varo_msg
