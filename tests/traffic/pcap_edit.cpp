// pcap_edit: a capture changed the ways that real captures go wrong, for the
// capture tests.
//
//   pcap_edit IN OUT [--link null|loop|raw|sll] [--drop N] [--swap N] [--dup N]
//   pcap_edit IN OUT --first K | --rest K
//
// Reads IN (Ethernet, Linux cooked v1 or v2) and writes OUT as pcap: each
// packet re-framed for the link type given (BSD loopback NULL with the
// family in little-endian order, LOOP in network order, raw IP, Linux
// cooked v1), or as it was; N counts the TCP segments that carry data, from
// 1: --drop N leaves the Nth out (a gap), --swap N sends it after the next
// (out of order), --dup N sends it twice (a retransmission). --first K
// writes the first K packets only; --rest K the packets after them without
// the file's header, so that the two parts one after the other are IN
// again (a capture fed to a pipe in two steps).
#include <pcap/pcap.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Packet {
  pcap_pkthdr header;
  std::vector<unsigned char> ip;  // from the IP header on
};

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "pcap_edit: %s\n", why.c_str());
  std::exit(1);
}

size_t IpStart(int link, const unsigned char* frame, size_t size) {
  if (link == DLT_EN10MB) return 14;
  if (link == DLT_LINUX_SLL) return 16;
  if (link == DLT_LINUX_SLL2) return 20;
  (void)frame;
  (void)size;
  Die("only Ethernet and Linux cooked captures are edited");
}

// Whether the IP packet is a TCP segment that carries data.
bool TcpData(const std::vector<unsigned char>& ip) {
  if (ip.size() < 20) return false;
  size_t header = 0, total = ip.size();
  int protocol = 0;
  if (ip[0] >> 4 == 4) {
    header = (ip[0] & 0x0F) * 4u;
    protocol = ip[9];
    total = std::min<size_t>(total, static_cast<size_t>(ip[2] << 8 | ip[3]));
  } else if (ip[0] >> 4 == 6 && ip.size() >= 40) {
    header = 40;
    protocol = ip[6];
    total = std::min<size_t>(total, 40 + static_cast<size_t>(ip[4] << 8 | ip[5]));
  }
  if (protocol != 6 || header + 20 > total) return false;
  const size_t tcp = (ip[header + 12] >> 4) * 4u;
  return header + tcp < total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: pcap_edit IN OUT [--link null|loop|raw|sll] [--drop N] "
                 "[--swap N] [--dup N]\n");
    return 2;
  }
  std::string link;
  long drop = 0, swap = 0, dup = 0, first = 0, rest = 0;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--link") link = argv[i + 1];
    if (option == "--drop") drop = std::atol(argv[i + 1]);
    if (option == "--swap") swap = std::atol(argv[i + 1]);
    if (option == "--dup") dup = std::atol(argv[i + 1]);
    if (option == "--first") first = std::atol(argv[i + 1]);
    if (option == "--rest") rest = std::atol(argv[i + 1]);
  }
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* in = pcap_open_offline(argv[1], error);
  if (in == nullptr) Die(error);
  const int from = pcap_datalink(in);
  std::vector<Packet> packets;
  pcap_pkthdr* header = nullptr;
  const u_char* frame = nullptr;
  while (pcap_next_ex(in, &header, &frame) == 1) {
    const size_t start = IpStart(from, frame, header->caplen);
    if (start >= header->caplen) continue;
    Packet p{*header, std::vector<unsigned char>(frame + start, frame + header->caplen)};
    packets.push_back(std::move(p));
  }
  pcap_close(in);
  if (first > 0) packets.resize(std::min(packets.size(), static_cast<size_t>(first)));
  if (rest > 0) {
    // The records as the file holds them: four 32-bit words in the writer's
    // byte order (this machine's), then the frame.
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) Die(std::string("cannot write ") + argv[2]);
    for (size_t i = static_cast<size_t>(rest); i < packets.size(); ++i) {
      const Packet& p = packets[i];
      const size_t start = IpStart(from, nullptr, 0);
      std::vector<unsigned char> frame(start, 0);
      if (from == DLT_EN10MB) {
        frame[12] = p.ip[0] >> 4 == 6 ? 0x86 : 0x08;
        frame[13] = p.ip[0] >> 4 == 6 ? 0xDD : 0x00;
      }
      frame.insert(frame.end(), p.ip.begin(), p.ip.end());
      const uint32_t words[4] = {
          static_cast<uint32_t>(p.header.ts.tv_sec), static_cast<uint32_t>(p.header.ts.tv_usec),
          static_cast<uint32_t>(frame.size()), static_cast<uint32_t>(frame.size())};
      std::fwrite(words, sizeof words, 1, out);
      std::fwrite(frame.data(), 1, frame.size(), out);
    }
    std::fclose(out);
    return 0;
  }

  // The edits, on the segments that carry data.
  std::vector<Packet> edited;
  long data = 0;
  for (size_t i = 0; i < packets.size(); ++i) {
    const bool isData = TcpData(packets[i].ip);
    data += isData;
    if (isData && data == drop) continue;
    if (isData && data == swap && i + 1 < packets.size()) {
      edited.push_back(packets[i + 1]);
      edited.push_back(packets[i]);
      ++i;
      data += TcpData(packets[i].ip);
      continue;
    }
    edited.push_back(packets[i]);
    if (isData && data == dup) edited.push_back(packets[i]);
  }

  const int to = link == "null"   ? DLT_NULL
                 : link == "loop" ? DLT_LOOP
                 : link == "raw"  ? DLT_RAW
                 : link == "sll"  ? DLT_LINUX_SLL
                                  : from;
  pcap_t* dead = pcap_open_dead(to, 262144);
  pcap_dumper_t* out = pcap_dump_open(dead, argv[2]);
  if (out == nullptr) Die(pcap_geterr(dead));
  for (Packet& p : edited) {
    std::vector<unsigned char> bytes;
    const bool v6 = !p.ip.empty() && p.ip[0] >> 4 == 6;
    const uint16_t ethertype = v6 ? 0x86DD : 0x0800;
    if (to == DLT_NULL) {
      const uint32_t family = v6 ? 10 : 2;  // host order, as the capturing system writes it
      bytes.resize(4);
      std::memcpy(bytes.data(), &family, 4);
    } else if (to == DLT_LOOP) {
      bytes = {0, 0, 0, static_cast<unsigned char>(v6 ? 24 : 2)};
    } else if (to == DLT_LINUX_SLL) {
      bytes.assign(16, 0);
      bytes[14] = static_cast<unsigned char>(ethertype >> 8);
      bytes[15] = static_cast<unsigned char>(ethertype);
    } else if (to == DLT_EN10MB) {
      bytes.assign(14, 0);
      bytes[12] = static_cast<unsigned char>(ethertype >> 8);
      bytes[13] = static_cast<unsigned char>(ethertype);
    } else if (to == DLT_LINUX_SLL2) {
      bytes.assign(20, 0);
      bytes[0] = static_cast<unsigned char>(ethertype >> 8);
      bytes[1] = static_cast<unsigned char>(ethertype);
    }
    bytes.insert(bytes.end(), p.ip.begin(), p.ip.end());
    p.header.caplen = static_cast<bpf_u_int32>(bytes.size());
    p.header.len = p.header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(out), &p.header, bytes.data());
  }
  pcap_dump_close(out);
  pcap_close(dead);
  return 0;
}
