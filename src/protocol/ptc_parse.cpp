// CPtcParse: the public face of the protocol document.
#include "varo/ptc_parse.h"

#include "protocol/document.h"
#include "protocol/guard.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Own;

int32_t CPtcParse::ParseMessage(const WChar* text) {
  return Guarded<Guard::BuildsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).envelope.ParseMessage(text); });
}

int32_t CPtcParse::GetCmd(int32_t& cmd) {
  return Guarded<Guard::ReadsOwn>(*this, __func__,
                                  [&]() -> int32_t { return Own(*this).envelope.GetCmd(cmd); });
}

int32_t CPtcParse::GetResult(int32_t& result) {
  return Guarded<Guard::ReadsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).envelope.GetResult(result); });
}

int32_t CPtcParse::StartMessage(int32_t cmd) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    Own(*this).envelope.StartMessage(cmd);
    return PTC_OK;
  });
}

int32_t CPtcParse::SetResult(uint32_t result) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    Own(*this).envelope.SetResult(result);
    return PTC_OK;
  });
}

int32_t CPtcParse::SerializeAnsi(char* buffer, uint32_t& length) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return Own(*this).envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CPtcParse::SetParam(const WChar* path, uint8_t type, const WChar* text) {
  return Guarded<Guard::BuildsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).params.SetParam(path, type, text); });
}

int32_t CPtcParse::SetParamInt(const WChar* path, int32_t value) {
  return Guarded<Guard::BuildsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).params.SetParamInt(path, value); });
}

int32_t CPtcParse::SetParamBool(const WChar* path, bool flag) {
  return Guarded<Guard::BuildsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).params.SetParamBool(path, flag); });
}

int32_t CPtcParse::SetParamString(const WChar* path, const WChar* text) {
  return Guarded<Guard::BuildsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).params.SetParamString(path, text); });
}

int32_t CPtcParse::SetParamBranch(const WChar* path) {
  return Guarded<Guard::BuildsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).params.SetParamBranch(path); });
}

int32_t CPtcParse::GetParam(const WChar* path, uint8_t& type, WChar* buffer, int32_t capacity) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return Own(*this).params.GetParam(path, type, buffer, capacity);
  });
}

uint32_t CPtcParse::CountChildren(const WChar* path) {
  return varo::detail::GuardedValue<varo::detail::OnMemory::Keep>(
      *this, __func__, 0u, [&] { return Own(*this).params.CountChildren(path); });
}

int32_t CPtcParse::GetParamChild(const WChar* section, int32_t index, WChar* name,
                                 int32_t nameCapacity, uint8_t& type, WChar* value,
                                 int32_t valueCapacity) {
  return Guarded<Guard::ReadsOwn>(*this, __func__, [&]() -> int32_t {
    return Own(*this).params.GetParamChild(section, index, name, nameCapacity, type, value,
                                           valueCapacity);
  });
}

int32_t CPtcParse::FindPath(const WChar* path, int32_t index) {
  return Guarded<Guard::ReadsOwn>(
      *this, __func__, [&]() -> int32_t { return Own(*this).params.FindPath(path, index); });
}
