// Process control: the terminal's process list in pages, and the kill command.
//
// A process-list message (command code 40) holds item0, item1, ... directly
// under data\param, numbered from 0 in every page whatever list position the
// page started at. Both list operations use the own document; the kill
// command is read from the working document.
#include "client/process_control.h"

#include "protocol/guard.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Own;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(ProcessInfo, member, store, rule)
constexpr Field kProcessFields[] = {
    //field     store   when the read fails
    M(pro_name, Text,   Required()),
    M(path,     Text,   Default()),
    M(user,     Text,   Default()),
    M(pid,      Number, Stop()),
};
#undef M
constexpr Field kKillCommandFields[] = {
    VARO_ROW(KillCommand, pid, Number, Stop()),
};
// clang-format on
static_assert(FitsRecord(kProcessFields, sizeof(ProcessInfo)), "table matches the record");
static_assert(FitsRecord(kKillCommandFields, sizeof(KillCommand)), "table matches the record");

const FieldTable kProcessTable(kProcessFields);
const RecordList kProcessList{VARO_W(""), kProcessFields, sizeof(ProcessInfo)};
const FieldTable kKillCommandTable(kKillCommandFields);

namespace {

// Whether the stretch of `count` positions from `position` that the list
// holds has a null record in it.
bool HasNullRecord(const PtrList& list, uint32_t position, uint32_t count) {
  for (size_t i = position; i < list.size() && i - position < count; ++i)
    if (list[i] == nullptr) return true;
  return false;
}

}  // namespace
}  // namespace detail
}  // namespace varo

// A null list with items to write, or a null record in the stretch to write,
// is PTC_ERR_PARAM before anything is built. Running past the list's end
// ends the call with PTC_ERR_CONVERT: the page stays unserialized and the
// position stands past the last record written.
int32_t CCltProtocol::SetTermProcessParam(char* buffer, uint32_t& length, const varo::PtrList* list,
                                          uint32_t& position, uint32_t count) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr) return PTC_ERR_PARAM;
    if (count != 0 && (list == nullptr || HasNullRecord(*list, position, count)))
      return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    doc.envelope.StartMessage(CMD_PROCESS_LIST);
    const uint32_t first = position;
    for (uint32_t k = 0; k < count; ++k) {
      if (position >= list->size()) return PTC_ERR_CONVERT;
      const ProcessInfo* record = (*list)[position];
      ++position;
      WString branch = ItemPrefix(nullptr, k);  // "item<k>\"
      branch.pop_back();
      int32_t status = doc.params.SetParamBranch(branch.c_str());
      branch.push_back('\\');
      if (status == PTC_OK) status = WriteFields(doc, branch, record, kProcessTable);
      if (status != PTC_OK) return status;
    }
    // A page that did not reach the caller leaves the position where it was,
    // so that a call with a larger buffer sends the same page, not the next.
    const int32_t status = doc.envelope.SerializeAnsi(buffer, length);
    if (status != PTC_OK) position = first;
    return status;
  });
}

// Every child of data\param is an item; an item without a non-empty
// "pro_name" or without "pid" is left out, and the records stay packed.
// The command code is read but not checked.
int32_t CCltProtocol::GetAllProcessParam(const varo::WChar* text, uint32_t length,
                                         ProcessInfo* records, uint32_t& count) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (text == nullptr || length == 0 || records == nullptr || count == 0) return PTC_ERR_PARAM;
    ProtocolDocument& doc = Own(*this);
    const int32_t status = ReceiveMessage(doc, text, kAnyCommand, nullptr);
    if (status != PTC_OK) return status;
    return ReadRecordList(doc, kProcessList, records, count);
  });
}

int32_t CCltProtocol::GetKillProcessParam(uint32_t& pid) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    KillCommand command{pid};
    const int32_t status = ReadFields(Working(*this), WString(), &command, kKillCommandTable);
    if (status == PTC_OK) pid = command.pid;
    return status;
  });
}

int32_t CCltProtocol::SetKillProcessParam(int32_t cmd, uint32_t pid) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    const KillCommand command{pid};
    Working(*this).envelope.StartMessage(cmd);
    return WriteMirror(Working(*this), WString(), &command, kKillCommandTable);
  });
}
