// CSrvProtocol: the relay server's operations, all on the own document.
//
// The server reads a console message's head and destinations (numbers or IPv4
// address ranges), reads the parameters of the search and synchronisation
// commands, strips the destination list before forwarding, and answers the
// console with a result code and an optional summary. Every operation returns
// a status code (PTC_*); nothing throws. When memory runs out an operation
// returns PTC_ERR_MEMORY: one that parses or builds leaves the document empty,
// one that reads leaves it as it was.
#ifndef VARO_SRV_PROTOCOL_H
#define VARO_SRV_PROTOCOL_H

#include <cstdint>

#include "varo/varo_protocol.h"

class VARO_API CSrvProtocol : public CVAROProtocol {
 public:
  int32_t GetProtocolHeadInfo(const varo::WChar* text, uint32_t length, int32_t& cmd,
                              uint8_t& destType, uint32_t& destCount);
  int32_t SrvProtocolToClt(char* buffer, uint32_t& length);
  int32_t SetReplyUserParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result,
                            uint32_t total, uint32_t succ);
  int32_t SetReplyUserParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result);
  int32_t GetIPSeg(uint32_t index, uint32_t& first, uint32_t& last);
  int32_t GetSearchCmdParam(uint32_t& termType, uint32_t& time);
  int32_t GetTermSyncCmdParam(uint32_t* dbid);
  int32_t GetAllDest(uint32_t count, varo::DWordArray* values);
};

#endif  // VARO_SRV_PROTOCOL_H
