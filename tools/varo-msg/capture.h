// Network captures as input: pcap and pcapng files (or a capture arriving
// on standard input, `tcpdump -U -w - | varo-msg show -`), read with
// libpcap; TCP reassembled per connection and direction by libtins' stream
// follower, each direction cut into messages by the library's stream
// reader; each UDP datagram read alone. Link types: Ethernet (with VLAN
// tags), Linux cooked (SLL, SLL2), BSD loopback (NULL, LOOP) and raw IP;
// IPv4 and IPv6.
//
// A gap in a TCP stream (a segment the capture lacks) is named as a note of
// the message that follows it, and the message in progress when it came is
// given torn. A build without libpcap or libtins (the Windows one) knows a
// capture by its first bytes and says that it cannot read it.
#ifndef VARO_MSG_CAPTURE_H
#define VARO_MSG_CAPTURE_H

#include <memory>
#include <string>

#include "input.h"
#include "source.h"

namespace varo_msg {

// Whether this build reads captures.
bool CapturesSupported();

// Whether the first bytes of an input are those of a pcap or pcapng file.
bool IsCapture(const std::string& head);

// The messages of the capture that `source` holds (from its first byte).
// Null, with a one-line `error`, when libpcap cannot read it or this build
// has no capture support.
std::unique_ptr<Input> OpenCapture(std::unique_ptr<ByteSource> source, const InputOptions& options,
                                   std::string& error);

}  // namespace varo_msg

#endif  // VARO_MSG_CAPTURE_H
