// The catalogue of messages. Every entry points at the key tables that the
// operations themselves use, so that it cannot drift from what they do, and
// at the operations themselves, each through an adapter of one signature.
#include "catalogue/catalogue.h"

#include <cstring>
#include <string>
#include <vector>

#include "client/base_inventory.h"
#include "client/browser_policy.h"
#include "client/control_panel.h"
#include "client/desktop_links.h"
#include "client/desktop_policy.h"
#include "client/discovery.h"
#include "client/disk_protection.h"
#include "client/display_settings.h"
#include "client/firewall_settings.h"
#include "client/hardware_inventory.h"
#include "client/network_settings.h"
#include "client/process_control.h"
#include "client/program_control.h"
#include "client/remote_commands.h"
#include "client/remote_desktop.h"
#include "client/software_inventory.h"
#include "client/software_update.h"
#include "client/start_menu.h"
#include "client/target_lists.h"
#include "client/terminal_emulation.h"
#include "client/usb_control.h"
#include "client/user_accounts.h"
#include "platform/platform.h"
#include "protocol/destinations.h"
#include "protocol/envelope.h"
#include "server/server_commands.h"
#include "varo/clt_protocol.h"
#include "varo/srv_protocol.h"

namespace varo {
namespace detail {
namespace {

// ---- The operations on one record, as RecordOps ----

template <class Record, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, const Record*)>
int32_t SetItemOp(CCltProtocol& p, int32_t cmd, uint32_t item, void* record) {
  return (p.*Set)(cmd, item, static_cast<const Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, Record*)>
int32_t SetItemAdjustingOp(CCltProtocol& p, int32_t cmd, uint32_t item, void* record) {
  return (p.*Set)(cmd, item, static_cast<Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Set)(int32_t, const Record*)>
int32_t SetRecordOp(CCltProtocol& p, int32_t cmd, uint32_t, void* record) {
  return (p.*Set)(cmd, static_cast<const Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Set)(const Record*)>
int32_t SetFixedOp(CCltProtocol& p, int32_t, uint32_t, void* record) {
  return (p.*Set)(static_cast<const Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Get)(uint32_t, Record*)>
int32_t GetItemOp(CCltProtocol& p, uint32_t item, void* record) {
  return (p.*Get)(item, static_cast<Record*>(record));
}
template <class Record, int32_t (CCltProtocol::*Get)(Record*)>
int32_t GetRecordOp(CCltProtocol& p, uint32_t, void* record) {
  return (p.*Get)(static_cast<Record*>(record));
}

// The bytes of a message built from one record fit in this many; a larger
// one is built again into the room its first attempt asked for.
constexpr uint32_t kMessageBytes = 1 << 16;

// Runs a builder that serializes into a caller's buffer, into one of the
// room it needs (the bytes are dropped: the message stays in the builder's
// document, where GetProtocolBuf or GetDocText finds it).
template <class Build>
int32_t IntoBuffer(Build&& build) {
  try {
    std::vector<char> bytes(kMessageBytes);
    uint32_t length = kMessageBytes;
    int32_t status = build(bytes.data(), length);
    uint32_t needed = 0;
    std::memcpy(&needed, bytes.data(), sizeof needed);
    if (status == PTC_ERR_BUFFER && needed > kMessageBytes) {
      bytes.resize(needed);
      length = needed;
      status = build(bytes.data(), length);
    }
    return status;
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}

// The text of an array of a record, up to its NUL or its last unit.
template <size_t N>
WString TextOf(const WChar (&units)[N]) {
  size_t n = 0;
  while (n < N && units[n] != 0)
    ++n;
  return WString(units, n);
}
template <size_t N>
std::string TextOf(const char (&bytes)[N]) {
  size_t n = 0;
  while (n < N && bytes[n] != 0)
    ++n;
  return std::string(bytes, n);
}
// A text into an array, cut to fit with its NUL.
template <size_t N>
void CopyText(const WString& text, WChar (&units)[N]) {
  const size_t n = text.size() < N ? text.size() : N - 1;
  std::memcpy(units, text.data(), n * sizeof(WChar));
  units[n] = 0;
}

// What an adapter takes, cast.
template <class Record>
const Record& In(const Call& c) {
  return *static_cast<const Record*>(c.records);
}
template <class Record>
Record& Out(Call& c) {
  return *static_cast<Record*>(c.records);
}

// ---- Adapters, one per kind of operation ----
// Each is a template over the operation's member pointer, whose type picks
// the overload; VARO_OPERATION below names the operation once for both.

// The records of the working document (RecordOps), as Operations.
template <class R, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, const R*)>
int32_t BuildItem(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, c.item, static_cast<const R*>(c.records));
}
template <class R, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, R*)>
int32_t BuildItemAdjusting(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, c.item, static_cast<R*>(c.records));
}
template <class R, int32_t (CCltProtocol::*Set)(int32_t, const R*)>
int32_t BuildRecord(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, static_cast<const R*>(c.records));
}
template <class R, int32_t (CCltProtocol::*Set)(const R*)>
int32_t BuildFixed(Objects& o, Call& c) {
  return (o.client.*Set)(static_cast<const R*>(c.records));
}
template <class R, int32_t (CCltProtocol::*Get)(uint32_t, R*)>
int32_t ReadItem(Objects& o, Call& c) {
  return (o.client.*Get)(c.item, static_cast<R*>(c.records));
}
template <class R, int32_t (CCltProtocol::*Get)(R*)>
int32_t ReadRecord(Objects& o, Call& c) {
  return (o.client.*Get)(static_cast<R*>(c.records));
}

// Builders that serialize into a caller's buffer.
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&)>
int32_t BuildBare(Objects& o, Call&) {
  return IntoBuffer([&](char* b, uint32_t& n) { return (o.client.*Set)(b, n); });
}
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&, const R*)>
int32_t BuildAnswer(Objects& o, Call& c) {
  return IntoBuffer([&](char* b, uint32_t& n) {
    return (o.client.*Set)(b, n, static_cast<const R*>(c.records));
  });
}
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&, const R*, uint32_t)>
int32_t BuildListAnswer(Objects& o, Call& c) {
  return IntoBuffer([&](char* b, uint32_t& n) {
    return (o.client.*Set)(b, n, static_cast<const R*>(c.records), c.count);
  });
}
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&, uint16_t, uint32_t, uint16_t,
                                                const FileTime*)>
int32_t BuildAnnouncement(Objects& o, Call& c) {
  const R& v = In<R>(c);
  const FileTime time{v.l, v.h};
  return IntoBuffer([&](char* b, uint32_t& n) {
    return (o.client.*Set)(b, n, v.hop_port, v.hop_internel, v.up_port, &time);
  });
}
template <class R,
          int32_t (CCltProtocol::*Set)(char*, uint32_t&, uint16_t, uint32_t, uint16_t, uint32_t)>
int32_t BuildSearchRequest(Objects& o, Call& c) {
  const R& v = In<R>(c);
  return IntoBuffer([&](char* b, uint32_t& n) {
    return (o.client.*Set)(b, n, v.hop_port, v.hop_internel, v.up_port, v.type);
  });
}
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&, const WChar*, const WChar*,
                                                const WChar*, const WChar*)>
int32_t BuildHeartBeat(Objects& o, Call& c) {
  const R& v = In<R>(c);
  const WString manu = TextOf(v.manu), type = TextOf(v.type), sn = TextOf(v.sn),
                mac = TextOf(v.mac);
  return IntoBuffer([&](char* b, uint32_t& n) {
    return (o.client.*Set)(b, n, manu.c_str(), type.c_str(), sn.c_str(), mac.c_str());
  });
}
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&, int32_t, uint32_t)>
int32_t BuildReply(Objects& o, Call& c) {
  return IntoBuffer([&](char* b, uint32_t& n) { return (o.client.*Set)(b, n, c.cmd, c.result); });
}
template <class R, int32_t (CCltProtocol::*Set)(char*, uint32_t&, int32_t, uint32_t, uint32_t)>
int32_t BuildUpdateReply(Objects& o, Call& c) {
  const uint32_t status = static_cast<uint32_t>(In<R>(c).status);
  return IntoBuffer(
      [&](char* b, uint32_t& n) { return (o.client.*Set)(b, n, c.cmd, c.result, status); });
}
template <class R,
          int32_t (CSrvProtocol::*Set)(char*, uint32_t&, int32_t, uint32_t, uint32_t, uint32_t)>
int32_t BuildServerReply(Objects& o, Call& c) {
  const R& v = In<R>(c);
  return IntoBuffer([&](char* b, uint32_t& n) {
    return (o.server.*Set)(b, n, c.cmd, c.result, v.total, v.succ);
  });
}
template <class R,
          int32_t (CCltProtocol::*Set)(char*, uint32_t&, const PtrList*, uint32_t&, uint32_t)>
int32_t BuildProcessList(Objects& o, Call& c) {
  try {
    PtrList list;
    for (uint32_t i = 0; i < c.count; ++i)
      list.push_back(static_cast<R*>(c.records) + i);
    return IntoBuffer([&](char* b, uint32_t& n) {
      uint32_t position = 0;
      return (o.client.*Set)(b, n, &list, position, c.count);
    });
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}

// Builders of the working document that take values instead of a record.
template <class R, int32_t (CCltProtocol::*Set)(int32_t, uint32_t)>
int32_t BuildKill(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, In<R>(c).pid);
}
template <class R, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, uint32_t)>
int32_t BuildSearchCommand(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, In<R>(c).term_type, In<R>(c).time);
}
template <class R, int32_t (CCltProtocol::*Set)(int32_t, uint32_t)>
int32_t BuildSyncCommand(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, In<R>(c).dbid);
}
template <class R, int32_t (CCltProtocol::*Set)(int32_t, const WChar*)>
int32_t BuildName(Objects& o, Call& c) {
  try {
    return (o.client.*Set)(c.cmd, TextOf(In<R>(c).value).c_str());
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}
template <class R, int32_t (CCltProtocol::*Set)(const WChar*, uint32_t)>
int32_t BuildTemplateRequest(Objects& o, Call& c) {
  try {
    const WString path = TextOf(In<R>(c).value);
    return (o.client.*Set)(path.c_str(), static_cast<uint32_t>(path.size()));
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}
template <class R,
          int32_t (CCltProtocol::*Set)(int32_t, uint32_t, uint8_t, bool, const char*, const char*)>
int32_t BuildProgramLists(Objects& o, Call& c) {
  try {
    const R& v = In<R>(c);
    return (o.client.*Set)(c.cmd, c.item, v.memList, v.control, TextOf(v.files).c_str(),
                           TextOf(v.dirs).c_str());
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}
template <class R, int32_t (CCltProtocol::*Set)(int32_t, uint32_t, int32_t, const R*)>
int32_t BuildTelnet(Objects& o, Call& c) {
  return (o.client.*Set)(c.cmd, c.item, 0, static_cast<const R*>(c.records));
}
// A list of values, in a message started with the call's code.
template <class R, int32_t (CCltProtocol::*Set)(const WString&, const WStringArray*)>
int32_t BuildValues(Objects& o, Call& c) {
  try {
    const int32_t started = o.client.StartMessage(c.cmd);
    if (started != PTC_OK) return started;
    return (o.client.*Set)(c.section == nullptr ? WString() : WString(c.section),
                           static_cast<const WStringArray*>(c.records));
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}
// A console message with its destination list: the message started with
// the call's code, then the list.
template <class R, int32_t (CCltProtocol::*Set)(uint8_t, const DWordArray*)>
int32_t BuildRouted(Objects& o, Call& c) {
  try {
    const R& v = In<R>(c);
    const DWordArray values(v.values, v.values + 2);
    const int32_t started = o.client.StartMessage(c.cmd);
    if (started != PTC_OK) return started;
    return (o.client.*Set)(static_cast<uint8_t>(v.type), &values);
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}

// Reads of a received text.
template <class R, int32_t (CCltProtocol::*Get)(const WChar*, uint32_t, int32_t&)>
int32_t ReadReply(Objects& o, Call& c) {
  int32_t result = 0;
  const int32_t status = (o.client.*Get)(c.text, c.length, result);
  c.result = static_cast<uint32_t>(result);
  return status;
}
template <class R, int32_t (CCltProtocol::*Get)(const WChar*, uint32_t, int32_t&, int32_t&)>
int32_t ReadUpdateReply(Objects& o, Call& c) {
  int32_t result = 0;
  const int32_t status = (o.client.*Get)(c.text, c.length, result, Out<R>(c).status);
  c.result = static_cast<uint32_t>(result);
  return status;
}
template <class R, int32_t (CCltProtocol::*Get)(const WChar*, uint32_t, R*)>
int32_t ReadAnswer(Objects& o, Call& c) {
  return (o.client.*Get)(c.text, c.length, static_cast<R*>(c.records));
}
template <class R, int32_t (CCltProtocol::*Get)(const WChar*, uint32_t, R*, uint32_t&)>
int32_t ReadListAnswer(Objects& o, Call& c) {
  return (o.client.*Get)(c.text, c.length, static_cast<R*>(c.records), c.count);
}
template <class R, int32_t (CCltProtocol::*Get)(const WChar*, uint32_t)>
int32_t ReadInit(Objects& o, Call& c) {
  return (o.client.*Get)(c.text, c.length);
}
// The heartbeat arrives as ANSI bytes: the text as the library converts it.
template <class R, int32_t (CCltProtocol::*Get)(const char*, uint32_t, WString&, WString&, WString&,
                                                WString&)>
int32_t ReadHeartBeat(Objects& o, Call& c) {
  try {
    const std::string bytes =
        c.text == nullptr ? std::string() : platform::WideToAnsiString(c.text, c.length);
    WString manu, type, sn, mac;
    const int32_t status =
        (o.client.*Get)(c.text == nullptr ? nullptr : bytes.c_str(),
                        static_cast<uint32_t>(bytes.size()), manu, type, sn, mac);
    if (status != PTC_OK) return status;
    R& v = Out<R>(c);
    CopyText(manu, v.manu);
    CopyText(type, v.type);
    CopyText(sn, v.sn);
    CopyText(mac, v.mac);
    return status;
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}

// Reads of the working document that take no record.
template <class R, int32_t (CCltProtocol::*Get)(R*, uint32_t&)>
int32_t ReadDevices(Objects& o, Call& c) {
  return (o.client.*Get)(static_cast<R*>(c.records), c.count);
}
template <class R, int32_t (CCltProtocol::*Get)(uint32_t&)>
int32_t ReadKill(Objects& o, Call& c) {
  return (o.client.*Get)(Out<R>(c).pid);
}
template <class R, int32_t (CCltProtocol::*Get)(WChar*, uint32_t)>
int32_t ReadName(Objects& o, Call& c) {
  return (o.client.*Get)(static_cast<WChar*>(c.records), c.count);
}
template <class R, int32_t (CCltProtocol::*Get)(uint32_t, uint8_t&, bool&, char*, char*)>
int32_t ReadProgramLists(Objects& o, Call& c) {
  R& v = Out<R>(c);
  // The record's flag is in and out; any byte of it reads as a bool (a
  // byte other than 0 or 1 is not one, and may not be loaded as one).
  unsigned char flag = 0;
  std::memcpy(&flag, &v.control, 1);
  bool control = flag != 0;
  const int32_t status = (o.client.*Get)(c.item, v.memList, control, v.files, v.dirs);
  v.control = control;
  return status;
}
template <class R, int32_t (CCltProtocol::*Get)(WString, WStringArray*)>
int32_t ReadValues(Objects& o, Call& c) {
  try {
    return (o.client.*Get)(c.section == nullptr ? WString() : WString(c.section),
                           static_cast<WStringArray*>(c.records));
  } catch (...) {
    return PTC_ERR_MEMORY;
  }
}

// The relay server's reads.
template <class R,
          int32_t (CSrvProtocol::*Get)(const WChar*, uint32_t, int32_t&, uint8_t&, uint32_t&)>
int32_t ReadHead(Objects& o, Call& c) {
  R& v = Out<R>(c);
  const int32_t status = (o.server.*Get)(c.text, c.length, v.cmd, v.type, v.count);
  c.count = status == PTC_OK ? v.count : 0;
  return status;
}
template <class R, int32_t (CSrvProtocol::*Get)(uint32_t, DWordArray*)>
int32_t ReadDestinations(Objects& o, Call& c) {
  return (o.server.*Get)(c.count, static_cast<DWordArray*>(c.records));
}
template <class R, int32_t (CSrvProtocol::*Get)(uint32_t, uint32_t&, uint32_t&)>
int32_t ReadRange(Objects& o, Call& c) {
  uint32_t* pair = static_cast<uint32_t*>(c.records);
  return (o.server.*Get)(c.item, pair[0], pair[1]);
}
template <class R, int32_t (CSrvProtocol::*Get)(uint32_t&, uint32_t&)>
int32_t ReadSearchCommand(Objects& o, Call& c) {
  return (o.server.*Get)(Out<R>(c).term_type, Out<R>(c).time);
}
template <class R, int32_t (CSrvProtocol::*Get)(uint32_t*)>
int32_t ReadSyncCommand(Objects& o, Call& c) {
  return (o.server.*Get)(&Out<R>(c).dbid);
}

// An operation that takes no record.
struct NoRecord {};
template <class R>
constexpr size_t RecordSize() {
  return std::is_same<R, NoRecord>::value ? 0 : sizeof(R);
}

// An Operation of the entry: its role, object, input, shape and record, and
// the member that it calls through `adapter`, named once for both. (The
// record is a template argument, which parentheses would not leave one.)
// clang-format off
#define VARO_OPERATION(role, side, input, shape, Record, adapter, Class, member)          \
  Operation{#member, Role::role, Side::side, Input::input, Shape::shape,                \
            RecordSize<Record>(), 0, &adapter<Record, &Class::member>} /* NOLINT(bugprone-macro-parentheses) */
// clang-format on
// A follow-up that reads the entry's block number `block`.
constexpr Operation OfBlock(Operation operation, uint8_t block) {
  operation.block = block;
  return operation;
}
#define VARO_BUILD(shape, Record, adapter, member) \
  VARO_OPERATION(Build, Client, None, shape, Record, adapter, CCltProtocol, member)
#define VARO_READ(input, shape, Record, adapter, member) \
  VARO_OPERATION(Read, Client, input, shape, Record, adapter, CCltProtocol, member)

// ---- Examples: the values the docs and the samples show ----

constexpr DiscoveryValues kAnnouncementExample{9000, 30, 9001, 0x12345678u, 0x01DA0000u, 0};
constexpr DiscoveryValues kSearchRequestExample{9000, 30, 9001, 0, 0, 2};
constexpr UpdateReply kUpdateReplyExample{2};
constexpr ProcessInfo kProcessExample[] = {{VARO_W("explorer.exe"), {}, {}, 1204},
                                           {VARO_W("进程.exe"), {}, {}, 4188}};
constexpr KillCommand kKillExample{4188};
constexpr ItemValue kTemplateExample{VARO_W("prm_template\\模板.cfg")};
constexpr ItemValue kRenameExample{VARO_W("终端-07")};
constexpr ProgramLists kProgramListsExample{1, true, "notepad.exe;calc.exe", "C:\\Tools;D:\\Apps"};
constexpr RoutedValues kRoutedExample{1, {0x0A01A8C0u, 0x1401A8C0u}};  // 192.168.1.10 to .20
constexpr SearchCommand kSearchCommandExample{2, 30};
constexpr SyncCommand kSyncCommandExample{77};
constexpr SummaryValues kServerReplyExample{3, 2};

// ---- Blocks ----

constexpr Block Keys(Root root, const WChar* section, const FieldTable* table, const char* record,
                     size_t size, const char* note = nullptr) {
  return {root, section, Layout::Keys, table, record, size, 0, 0, 0, 0, false, note};
}
constexpr Block Params(const WChar* section, const FieldTable* table, const char* record,
                       size_t size, const char* note = nullptr) {
  return Keys(Root::Param, section, table, record, size, note);
}
constexpr Block Items(Layout layout, const WChar* section, const FieldTable* table,
                      const char* record, size_t size) {
  return {Root::Param, section, layout, table, record, size, 0, 0, 0, 0, false, nullptr};
}
// A block of the hardware answer: its records are an array that the
// operation's record (TermHWInfo) points to, with their count beside.
constexpr Block Referenced(Block block, size_t pointerOffset, size_t countOffset) {
  block.byReference = true;
  block.recordOffset = pointerOffset;
  block.countOffset = countOffset;
  block.countSize = sizeof(uint32_t);
  return block;
}
// A block with what its rows do not say.
constexpr Block Noted(Block block, const char* note) {
  block.note = note;
  return block;
}
// A section sent empty: the branch alone.
constexpr Block Branch(const WChar* section) {
  return {Root::Param, section, Layout::Keys, nullptr, nullptr, 0, 0, 0, 0, 0, false, nullptr};
}

#define VARO_RECORD(Type) #Type, sizeof(Type)

constexpr Block kAnnouncement[] = {
    Params(VARO_W(""), &kNotifyTable, VARO_RECORD(DiscoveryValues),
           "l and h: the two 32-bit halves of the timestamp"),
};
constexpr Block kSearchRequest[] = {
    Params(VARO_W(""), &kSearchTable, VARO_RECORD(DiscoveryValues)),
};
constexpr Block kHeartBeat[] = {
    Params(VARO_W(""), &kHeartBeatTable, VARO_RECORD(HeartBeatValues),
           "arrives as ANSI bytes, converted into at most 511 units"),
};
constexpr Block kBaseRequest[] = {Branch(kBaseSection)};
constexpr Block kBaseAnswer[] = {
    Params(kBaseSection, &kBaseTable, VARO_RECORD(TermBaseInfo),
           "the result is the status of the ie_version read"),
};
constexpr Block kSoftwareAnswer[] = {
    Items(Layout::ItemsFromZero, VARO_W(""), &kSoftwareList.table, VARO_RECORD(tagTermSWInfo)),
};
constexpr Block kHardwareRequest[] = {Branch(kHardwareSection)};
#define VARO_DEVICES(list, Record, pointer, count)                                                \
  Referenced(Items(Layout::ItemsFromZero, list##Section, &list##List.table, VARO_RECORD(Record)), \
             offsetof(TermHWInfo, pointer), offsetof(TermHWInfo, count))
constexpr Block kHardwareAnswer[] = {
    VARO_DEVICES(kCpu, TermCpuInfo, cpus, cpuCount),
    VARO_DEVICES(kSoundCard, TermSoundCardInfo, soundCards, soundCardCount),
    VARO_DEVICES(kDisplayCard, TermDisplayCardInfo, displayCards, displayCardCount),
    VARO_DEVICES(kMemory, TermMemoryInfo, memories, memoryCount),
    VARO_DEVICES(kLogicalDisk, TermLogicalDiskInfo, logicalDisks, logicalDiskCount),
    VARO_DEVICES(kPhysicalDisk, TermPhysicalDiskInfo, physicalDisks, physicalDiskCount),
    VARO_DEVICES(kNetworkCard, TermNetworkCardInfo, networkCards, networkCardCount),
};
#undef VARO_DEVICES

constexpr Block kBrowser[] = {Items(Layout::ItemsFromOne, kBrowserPolicySection,
                                    &kBrowserPolicyTable, VARO_RECORD(IEParamInfo))};
constexpr Block kDesktop[] = {
    Noted(Items(Layout::ItemsFromOne, kDesktopPolicySection, &kDesktopPolicyTable,
                VARO_RECORD(DesktopParamInfo)),
          "written in table order; read with b_password before shield_interval")};
constexpr Block kUsers[] = {
    Noted(Items(Layout::ItemsFromOne, kUserAccountsSection, &kUserAccountsTable,
                VARO_RECORD(UserParamInfo)),
          "new_name is read only when b_mdy_name is set, pwd only when b_mdy_pwd is, else emptied; "
          "the builder empties them in the caller's record when their flag is 0")};
constexpr Block kRemoteDesktop[] = {Params(kRemoteDesktopSection, &kRemoteDesktopTable,
                                           VARO_RECORD(VncParamInfo),
                                           "vnc_password is read only when b_password is set")};
constexpr Block kDisk[] = {
    Params(kDiskProtectionSection, &kDiskProtectionTable, VARO_RECORD(EWFInfo))};
constexpr Block kUsb[] = {
    Params(kUsbControlSection, &kUsbControlTable, VARO_RECORD(usbInfo)),
    {Root::Param, kUsbControlSection, Layout::ItemsFromZero, &kUsbDeviceTable,
     VARO_RECORD(usbDevInfo), offsetof(usbInfo, items), 10, sizeof(usbInfo::count),
     offsetof(usbInfo, count), false,
     "usbInfo::items, usbInfo::count of them; the list ends at the first item without DevName"},
};
constexpr Block kNetwork[] = {Items(Layout::ItemsFromOne, kNetworkSettingsSection,
                                    &kNetworkSettingsTable, VARO_RECORD(NetworkParamInfo))};
constexpr Block kProgram[] = {
    Noted(Items(Layout::ItemsFromOne, kProgramControlSection, &kProgramControlTable,
                VARO_RECORD(ProgramCtrlParamInfo)),
          "user is written as the literal for non-administrators, whatever the record holds")};
constexpr Block kProgramLists[] = {Noted(
    Items(Layout::ItemsFromOne, kProgramControlSection, &kProgramScalarTable, "ProgramScalars", 0),
    "the lists as ANSI text of at most 4,096 bytes; b_control written as a boolean")};
constexpr Block kDisplay[] = {
    Params(kDisplaySettingsSection, &kDisplaySettingsTable, VARO_RECORD(DisplayCfgInfo))};
constexpr Block kFirewall[] = {
    Params(kFirewallSettingsSection, &kFirewallSettingsTable, VARO_RECORD(FirewallParamInfo))};
constexpr Block kControlPanel[] = {Items(Layout::ItemsFromOne, kControlPanelSection,
                                         &kControlPanelTable, VARO_RECORD(ControlPanelParamInfo))};
constexpr Block kLinks[] = {Noted(Items(Layout::ItemsFromOne, kDesktopLinksSection,
                                        &kDesktopLinksTable, VARO_RECORD(DesktopLinkParamInfo)),
                                  "context is emptied before it is read")};
constexpr Block kStartMenu[] = {Items(Layout::ItemsFromOne, kStartMenuSection, &kStartMenuTable,
                                      VARO_RECORD(StartMenuParamInfo))};

constexpr Block kShutdown[] = {Params(VARO_W(""), &kShutdownTable, VARO_RECORD(RmtShutDownParam),
                                      "execmd is carried, never written or run by the library")};
constexpr Block kSendMessage[] = {Params(VARO_W(""), &kSendMessageTable,
                                         VARO_RECORD(RmtSendMsgParam),
                                         "content is read only when length is not 0")};
constexpr Block kRename[] = {
    Params(VARO_W(""), &kRenameTable, nullptr, 0, "name goes into the caller's buffer")};
constexpr Block kUpdate[] = {
    Params(VARO_W(""), &kSoftwareUpdateTable, VARO_RECORD(UpdateCmdParam))};
constexpr Block kUpdateReply[] = {Params(VARO_W(""), &kUpdateReplyTable, VARO_RECORD(UpdateReply))};
constexpr Block kEmulation[] = {
    Noted(Items(Layout::ItemsFromOne, kTelnetSection, &kTelnetTable, VARO_RECORD(TelnetDataInfo)),
          "the section may also be sent empty")};
constexpr Block kEmulationNames[] = {
    Items(Layout::ItemsFromOne, kTelnetSection, &kTelnetNameTable, VARO_RECORD(ItemValue))};
constexpr Block kProcessList[] = {
    Items(Layout::ItemsFromZero, VARO_W(""), &kProcessTable, VARO_RECORD(ProcessInfo))};
constexpr Block kKill[] = {Params(VARO_W(""), &kKillCommandTable, VARO_RECORD(KillCommand))};
constexpr Block kTemplateRequest[] = {Branch(nullptr)};
constexpr Block kRequestUsers[] = {
    Items(Layout::ItemsFromOne, nullptr, &kRequestUserTable, VARO_RECORD(ItemValue))};
constexpr Block kRequestMacs[] = {
    Items(Layout::ItemsFromOne, nullptr, &kRequestMacTable, VARO_RECORD(ItemValue))};

constexpr Block kRouted[] = {
    {Root::Data, VARO_W("dest"), Layout::AnyChildren, &kDestTable, VARO_RECORD(DestinationValue), 0,
     0, 0, 0, false,
     "attribute type: the destination type, hexadecimal, 8 bits; each child a decimal number "
     "or an IPv4 address, two in a row bounding a range within one 24-bit network"}};
constexpr Block kSearchCommand[] = {
    Params(VARO_W(""), &kSearchCommandTable, VARO_RECORD(SearchCommand))};
constexpr Block kSyncCommand[] = {Params(VARO_W(""), &kSyncCommandTable, VARO_RECORD(SyncCommand))};
constexpr Block kServerReply[] = {Keys(Root::Data, VARO_W("summary"), &kSummaryTable,
                                       VARO_RECORD(SummaryValues),
                                       "optional; untyped elements, the last child of data")};

#undef VARO_RECORD

// ---- Operations ----

using Clt = CCltProtocol;

constexpr Operation kAnnouncementOps[] = {
    VARO_BUILD(Record, DiscoveryValues, BuildAnnouncement, SetNotifyParam),
};
constexpr Operation kSearchRequestOps[] = {
    VARO_BUILD(Record, DiscoveryValues, BuildSearchRequest, SetSearchRequestParam),
};
constexpr Operation kHeartBeatOps[] = {
    VARO_BUILD(Record, HeartBeatValues, BuildHeartBeat, SetHeartBeatParam),
    VARO_READ(Text, Record, HeartBeatValues, ReadHeartBeat, GetHeartBeatInfo),
};
constexpr Operation kReplyOps[] = {
    VARO_BUILD(None, NoRecord, BuildReply, SetReplyParam),
    VARO_READ(Text, None, NoRecord, ReadReply, GetResponseResult),
};
constexpr Operation kBaseRequestOps[] = {
    VARO_BUILD(None, NoRecord, BuildBare, SetTermBaseInfoRequestParam),
};
constexpr Operation kBaseAnswerOps[] = {
    VARO_BUILD(Record, TermBaseInfo, BuildAnswer, SetTermBaseInfoResponseParam),
    VARO_READ(Text, Record, TermBaseInfo, ReadAnswer, GetTermBaseInfoResponseParam),
};
constexpr Operation kSoftwareRequestOps[] = {
    VARO_BUILD(None, NoRecord, BuildBare, SetTermSWInfoRequestParam),
};
constexpr Operation kSoftwareAnswerOps[] = {
    VARO_BUILD(List, tagTermSWInfo, BuildListAnswer, SetTermSWInfoResponseParam),
    VARO_READ(Text, List, tagTermSWInfo, ReadListAnswer, GetTermSWInfoResponseParam),
};
constexpr Operation kHardwareRequestOps[] = {
    VARO_BUILD(None, NoRecord, BuildBare, SetTermHWInfoRequestParam),
};
#define VARO_DEVICES(block, Record, member) \
  OfBlock(VARO_OPERATION(Follow, Client, After, List, Record, ReadDevices, Clt, member), block)
constexpr Operation kHardwareAnswerOps[] = {
    VARO_BUILD(Record, TermHWInfo, BuildAnswer, SetTermHWInfoResponseParam),
    VARO_READ(Text, None, NoRecord, ReadInit, TermHWInfoResponseInit),
    VARO_DEVICES(0, TermCpuInfo, GetTermCpuResponseParam),
    VARO_DEVICES(1, TermSoundCardInfo, GetTermSoundCrdResponseParam),
    VARO_DEVICES(2, TermDisplayCardInfo, GetTermDisplayCrdResponseParam),
    VARO_DEVICES(3, TermMemoryInfo, GetTermMemoryResponseParam),
    VARO_DEVICES(4, TermLogicalDiskInfo, GetTermLogicalDskResponseParam),
    VARO_DEVICES(5, TermPhysicalDiskInfo, GetTermPhysicalDskResponseParam),
    VARO_DEVICES(6, TermNetworkCardInfo, GetTermNetworkCrdResponseParam),
};
#undef VARO_DEVICES

// A policy built and read item by item, or as one record, in the working document.
#define VARO_ITEM_OPS(name, R, Set, Get)           \
  constexpr Operation name[] = {                   \
      VARO_BUILD(Item, R, BuildItem, Set),         \
      VARO_READ(Document, Item, R, ReadItem, Get), \
  }
#define VARO_RECORD_OPS(name, R, Set, Get)             \
  constexpr Operation name[] = {                       \
      VARO_BUILD(Record, R, BuildRecord, Set),         \
      VARO_READ(Document, Record, R, ReadRecord, Get), \
  }
VARO_ITEM_OPS(kBrowserOps, IEParamInfo, SetIEItemParam, GetIEParam);
VARO_ITEM_OPS(kDesktopOps, DesktopParamInfo, SetDesktopItemParam, GetDesktopParam);
constexpr Operation kUsersOps[] = {
    VARO_BUILD(Item, UserParamInfo, BuildItemAdjusting, SetUserItemParam),
    VARO_READ(Document, Item, UserParamInfo, ReadItem, GetUserParam),
};
VARO_RECORD_OPS(kRemoteDesktopOps, VncParamInfo, SetVncParam, GetVncParam);
VARO_RECORD_OPS(kDiskOps, EWFInfo, SetDskCtrlParam, GetDskCtrlParam);
VARO_RECORD_OPS(kUsbOps, usbInfo, SetUsbCtrlParam, GetUsbCtrlParam);
VARO_ITEM_OPS(kNetworkOps, NetworkParamInfo, SetNetworkItemParam, GetNetworkParam);
VARO_ITEM_OPS(kProgramOps, ProgramCtrlParamInfo, SetProgCtlItemParam, GetProgCtrlParam);
constexpr Operation kProgramListsOps[] = {
    VARO_BUILD(Item, ProgramLists, BuildProgramLists, SetProgCtlItemParam),
    VARO_READ(Document, Item, ProgramLists, ReadProgramLists, GetProgCtlParam),
};
VARO_RECORD_OPS(kDisplayOps, DisplayCfgInfo, SetDisplayParam, GetDisplayParam);
VARO_RECORD_OPS(kFirewallOps, FirewallParamInfo, SetFirewallParam, GetFirewallParam);
VARO_ITEM_OPS(kControlPanelOps, ControlPanelParamInfo, SetCtlPanelItemParam, GetCtlPnlParam);
VARO_ITEM_OPS(kLinksOps, DesktopLinkParamInfo, SetDesktopLinkParam, GetDesktopLinkParam);
VARO_ITEM_OPS(kStartMenuOps, StartMenuParamInfo, SetStMenuItemParam, GetStMenuParam);
#undef VARO_RECORD_OPS
#undef VARO_ITEM_OPS

constexpr Operation kShutdownOps[] = {
    VARO_BUILD(Record, RmtShutDownParam, BuildFixed, SetRmtShutDownParam),
    VARO_READ(Document, Record, RmtShutDownParam, ReadRecord, GetRmtShutDownParam),
};
constexpr Operation kSendMessageOps[] = {
    VARO_BUILD(Record, RmtSendMsgParam, BuildRecord, SetRmtSendMsgParam),
    VARO_READ(Document, Record, RmtSendMsgParam, ReadRecord, GetRmtSendMsgParam),
};
// The new name goes into a caller's buffer, here of 256 units.
constexpr Operation kRenameOps[] = {
    VARO_BUILD(Record, ItemValue, BuildName, SetModifyTermNameParam),
    VARO_READ(Document, Units, ItemValue, ReadName, GetModifyTermNameParam),
};
constexpr Operation kUpdateOps[] = {
    VARO_BUILD(Record, UpdateCmdParam, BuildRecord, SetSWUpdateParam),
    VARO_READ(Document, Record, UpdateCmdParam, ReadRecord, GetSWUpdateParam),
};
constexpr Operation kUpdateReplyOps[] = {
    VARO_BUILD(Record, UpdateReply, BuildUpdateReply, SetUpdateReplyParam),
    VARO_READ(Text, Record, UpdateReply, ReadUpdateReply, GetSWUpdateResult),
};
constexpr Operation kEmulationOps[] = {
    VARO_BUILD(Item, TelnetDataInfo, BuildTelnet, SetTelnetItemsParam),
    VARO_READ(Document, Item, TelnetDataInfo, ReadItem, GetTelParam),
};
constexpr Operation kEmulationNamesOps[] = {
    VARO_READ(Document, Values, NoRecord, ReadValues, GetTelnetItemsParam),
};
constexpr Operation kProcessListOps[] = {
    VARO_BUILD(List, ProcessInfo, BuildProcessList, SetTermProcessParam),
    VARO_READ(Text, List, ProcessInfo, ReadListAnswer, GetAllProcessParam),
};
constexpr Operation kKillOps[] = {
    VARO_BUILD(Record, KillCommand, BuildKill, SetKillProcessParam),
    VARO_READ(Document, Record, KillCommand, ReadKill, GetKillProcessParam),
};
constexpr Operation kTemplateRequestOps[] = {
    VARO_BUILD(Record, ItemValue, BuildTemplateRequest, SetTemplateRequestParam),
};
constexpr Operation kRequestUsersOps[] = {
    VARO_BUILD(Values, NoRecord, BuildValues, SetRequestUsersParam),
    VARO_READ(Document, Values, NoRecord, ReadValues, GetRequestUsers),
};
constexpr Operation kRequestMacsOps[] = {
    VARO_BUILD(Values, NoRecord, BuildValues, SetRequestMacsParam),
    VARO_READ(Document, Values, NoRecord, ReadValues, GetRequestMacs),
};

using Srv = CSrvProtocol;
constexpr Operation kRoutedOps[] = {
    VARO_BUILD(Record, RoutedValues, BuildRouted, SetDestRangeParam),
    VARO_BUILD(Record, RoutedValues, BuildRouted, SetDestParam),
    VARO_OPERATION(Read, Server, Text, Record, HeadValues, ReadHead, Srv, GetProtocolHeadInfo),
    VARO_OPERATION(Follow, Server, After, Numbers, NoRecord, ReadDestinations, Srv, GetAllDest),
    VARO_OPERATION(Follow, Server, After, Pair, NoRecord, ReadRange, Srv, GetIPSeg),
};
constexpr Operation kSearchCommandOps[] = {
    VARO_BUILD(Record, SearchCommand, BuildSearchCommand, SetSearchCmdParam),
    VARO_OPERATION(Read, Server, Document, Record, SearchCommand, ReadSearchCommand, Srv,
                   GetSearchCmdParam),
};
constexpr Operation kSyncCommandOps[] = {
    VARO_BUILD(Record, SyncCommand, BuildSyncCommand, SetTermSyncCmdParam),
    VARO_OPERATION(Read, Server, Document, Record, SyncCommand, ReadSyncCommand, Srv,
                   GetTermSyncCmdParam),
};
constexpr Operation kServerReplyOps[] = {
    VARO_OPERATION(Build, Server, None, Record, SummaryValues, BuildServerReply, Srv,
                   SetReplyUserParam),
};

#undef VARO_READ
#undef VARO_BUILD
#undef VARO_OPERATION

// ---- Messages ----

constexpr Direction kToTerminal = Direction::ConsoleToTerminal;
constexpr Direction kToConsole = Direction::TerminalToConsole;

struct Shape_ {
  const char* name;
  const char* title;
  bool callerCommand;
  int32_t cmd;
  Direction direction;
  DocumentUsed document;
  bool hasResult;
};

// What an entry adds to its shape, blocks and operations; all optional.
struct Extras {
  const char* record = nullptr;  // the boundary record of the typed operations
  size_t recordSize = 0;
  RecordOps ops = {};
  bool sectionFromCaller = false;
  Answers answers = {false, nullptr};
  const void* example = nullptr;
  uint32_t exampleCount = 0;
};

template <size_t N, size_t K>
constexpr Message Entry(Shape_ shape, const Block (&blocks)[N], const Operation (&operations)[K],
                        Extras extras = {}) {
  return {shape.name,
          shape.title,
          shape.callerCommand,
          shape.cmd,
          shape.direction,
          shape.document,
          shape.hasResult,
          extras.sectionFromCaller,
          blocks,
          N,
          operations,
          K,
          extras.record,
          extras.recordSize,
          extras.ops,
          extras.answers,
          extras.example,
          extras.exampleCount};
}
template <size_t K>
constexpr Message Bare(Shape_ shape, const Operation (&operations)[K], Extras extras = {}) {
  return {shape.name,
          shape.title,
          shape.callerCommand,
          shape.cmd,
          shape.direction,
          shape.document,
          shape.hasResult,
          false,
          nullptr,
          0,
          operations,
          K,
          extras.record,
          extras.recordSize,
          extras.ops,
          extras.answers,
          extras.example,
          extras.exampleCount};
}

constexpr Shape_ Fixed(const char* name, const char* title, int32_t cmd, Direction direction,
                       DocumentUsed document = DocumentUsed::Own) {
  return {name, title, false, cmd, direction, document, false};
}
constexpr Shape_ Chosen(const char* name, const char* title, Direction direction,
                        DocumentUsed document = DocumentUsed::Working, bool hasResult = false) {
  return {name, title, true, 0, direction, document, hasResult};
}

// The typed operations of a boundary record, and examples.
template <class Record>
constexpr Extras Typed(const char* name, RecordOps ops) {
  Extras extras;
  extras.record = name;
  extras.recordSize = sizeof(Record);
  extras.ops = ops;
  return extras;
}
template <class Record, size_t N>
constexpr Extras Example(const Record (&records)[N], Extras extras = {}) {
  extras.example = records;
  extras.exampleCount = N;
  return extras;
}
template <class Record>
constexpr Extras Example(const Record& record, Extras extras = {}) {
  extras.example = &record;
  extras.exampleCount = 1;
  return extras;
}
constexpr Extras Answering(Answers answers, Extras extras = {}) {
  extras.answers = answers;
  return extras;
}
constexpr Extras CallerSection() {
  Extras extras;
  extras.sectionFromCaller = true;
  return extras;
}
constexpr Answers kAnswersAny{true, nullptr};

#define VARO_OPS(Record, set, get) Typed<Record>(#Record, RecordOps{set, get})
#define VARO_ITEMS(Record, Set, Get) \
  VARO_OPS(Record, (SetItemOp<Record, &Clt::Set>), (GetItemOp<Record, &Clt::Get>))
#define VARO_SINGLE(Record, Set, Get) \
  VARO_OPS(Record, (SetRecordOp<Record, &Clt::Set>), (GetRecordOp<Record, &Clt::Get>))

// The agent's base data answer, built into its own document (the bytes are
// dropped: a caller reads them again with GetProtocolBuf).
int32_t SetBaseAnswerOp(CCltProtocol& p, int32_t, uint32_t, void* record) {
  return IntoBuffer([&](char* b, uint32_t& n) {
    return p.SetTermBaseInfoResponseParam(b, n, static_cast<const TermBaseInfo*>(record));
  });
}
int32_t SetTelnetOp(CCltProtocol& p, int32_t cmd, uint32_t item, void* record) {
  return p.SetTelnetItemsParam(cmd, item, 0, static_cast<const TelnetDataInfo*>(record));
}

constexpr Message kMessages[] = {
    // Discovery, heartbeat and replies
    Entry(Fixed("announcement", "Terminal announcement", CMD_NOTIFY, kToConsole), kAnnouncement,
          kAnnouncementOps, Example(kAnnouncementExample)),
    Entry(Fixed("search_request", "Search request", CMD_SEARCH, kToTerminal), kSearchRequest,
          kSearchRequestOps, Example(kSearchRequestExample)),
    Entry(Fixed("heartbeat", "Terminal heartbeat", CMD_HEARTBEAT, kToConsole), kHeartBeat,
          kHeartBeatOps),
    Bare(Chosen("reply", "Reply", kToConsole, DocumentUsed::Working, true), kReplyOps,
         Answering(kAnswersAny)),
    // Inventory
    Entry(Fixed("base_info_request", "Base data request", CMD_TERM_QUERY, kToTerminal),
          kBaseRequest, kBaseRequestOps),
    Entry(Fixed("base_info", "Base data", CMD_TERM_QUERY, kToConsole), kBaseAnswer, kBaseAnswerOps,
          VARO_OPS(TermBaseInfo, SetBaseAnswerOp,
                   (GetRecordOp<TermBaseInfo, &Clt::GetTermBaseInfoResponseParam>))),
    Bare(Fixed("software_info_request", "Software request", CMD_SW_INFO, kToTerminal),
         kSoftwareRequestOps),
    Entry(Fixed("software_info", "Installed software", CMD_SW_INFO, kToConsole), kSoftwareAnswer,
          kSoftwareAnswerOps, Typed<tagTermSWInfo>("tagTermSWInfo", {})),
    Entry(Fixed("hardware_info_request", "Hardware request", CMD_TERM_QUERY, kToTerminal),
          kHardwareRequest, kHardwareRequestOps),
    Entry(Fixed("hardware_info", "Hardware", CMD_TERM_QUERY, kToConsole), kHardwareAnswer,
          kHardwareAnswerOps),
    // Policies
    Entry(Chosen("browser_policy", "Browser policy", kToTerminal), kBrowser, kBrowserOps,
          VARO_ITEMS(IEParamInfo, SetIEItemParam, GetIEParam)),
    Entry(Chosen("desktop_policy", "Desktop policy", kToTerminal), kDesktop, kDesktopOps,
          VARO_ITEMS(DesktopParamInfo, SetDesktopItemParam, GetDesktopParam)),
    Entry(Chosen("user_accounts", "User accounts", kToTerminal), kUsers, kUsersOps,
          VARO_OPS(UserParamInfo, (SetItemAdjustingOp<UserParamInfo, &Clt::SetUserItemParam>),
                   (GetItemOp<UserParamInfo, &Clt::GetUserParam>))),
    Entry(Chosen("remote_desktop", "Remote desktop", kToTerminal), kRemoteDesktop,
          kRemoteDesktopOps, VARO_SINGLE(VncParamInfo, SetVncParam, GetVncParam)),
    Entry(Chosen("disk_protection", "Disk write protection", kToTerminal), kDisk, kDiskOps,
          VARO_SINGLE(EWFInfo, SetDskCtrlParam, GetDskCtrlParam)),
    Entry(Chosen("usb_control", "USB control", kToTerminal), kUsb, kUsbOps,
          VARO_SINGLE(usbInfo, SetUsbCtrlParam, GetUsbCtrlParam)),
    Entry(Chosen("network_settings", "Network settings", kToTerminal), kNetwork, kNetworkOps,
          VARO_ITEMS(NetworkParamInfo, SetNetworkItemParam, GetNetworkParam)),
    Entry(Chosen("program_control", "Program control", kToTerminal), kProgram, kProgramOps,
          VARO_ITEMS(ProgramCtrlParamInfo, SetProgCtlItemParam, GetProgCtrlParam)),
    Entry(Chosen("program_control_lists", "Program control, ANSI lists", kToTerminal),
          kProgramLists, kProgramListsOps, Example(kProgramListsExample)),
    Entry(Chosen("display_settings", "Display settings", kToTerminal), kDisplay, kDisplayOps,
          VARO_SINGLE(DisplayCfgInfo, SetDisplayParam, GetDisplayParam)),
    Entry(Chosen("firewall_settings", "Firewall settings", kToTerminal), kFirewall, kFirewallOps,
          VARO_SINGLE(FirewallParamInfo, SetFirewallParam, GetFirewallParam)),
    Entry(Chosen("control_panel", "Control panel policy", kToTerminal), kControlPanel,
          kControlPanelOps,
          VARO_ITEMS(ControlPanelParamInfo, SetCtlPanelItemParam, GetCtlPnlParam)),
    Entry(Chosen("desktop_links", "Desktop links", kToTerminal), kLinks, kLinksOps,
          VARO_ITEMS(DesktopLinkParamInfo, SetDesktopLinkParam, GetDesktopLinkParam)),
    Entry(Chosen("start_menu", "Start menu policy", kToTerminal), kStartMenu, kStartMenuOps,
          VARO_ITEMS(StartMenuParamInfo, SetStMenuItemParam, GetStMenuParam)),
    // Remote operations
    Entry(Fixed("shutdown", "Remote shutdown", CMD_SHUTDOWN, kToTerminal, DocumentUsed::Working),
          kShutdown, kShutdownOps,
          VARO_OPS(RmtShutDownParam, (SetFixedOp<RmtShutDownParam, &Clt::SetRmtShutDownParam>),
                   (GetRecordOp<RmtShutDownParam, &Clt::GetRmtShutDownParam>))),
    Entry(Chosen("message", "On-screen message", kToTerminal), kSendMessage, kSendMessageOps,
          VARO_OPS(RmtSendMsgParam, nullptr,
                   (GetRecordOp<RmtSendMsgParam, &Clt::GetRmtSendMsgParam>))),
    Entry(Chosen("rename", "Rename", kToTerminal), kRename, kRenameOps, Example(kRenameExample)),
    Entry(Chosen("software_update", "Software update", kToTerminal), kUpdate, kUpdateOps,
          VARO_SINGLE(UpdateCmdParam, SetSWUpdateParam, GetSWUpdateParam)),
    Entry(Chosen("update_reply", "Software update reply", kToConsole, DocumentUsed::Working, true),
          kUpdateReply, kUpdateReplyOps,
          Answering({false, "software_update"}, Example(kUpdateReplyExample))),
    Entry(Chosen("terminal_emulation", "Terminal emulation entries", kToTerminal), kEmulation,
          kEmulationOps,
          VARO_OPS(TelnetDataInfo, SetTelnetOp, (GetItemOp<TelnetDataInfo, &Clt::GetTelParam>))),
    Entry(Chosen("terminal_emulation_names", "Terminal emulation names", kToTerminal),
          kEmulationNames, kEmulationNamesOps),
    Entry(Fixed("process_list", "Process list", CMD_PROCESS_LIST, kToConsole), kProcessList,
          kProcessListOps, Example(kProcessExample, Typed<ProcessInfo>("ProcessInfo", {}))),
    Entry(Chosen("kill_process", "Kill process", kToTerminal), kKill, kKillOps,
          Example(kKillExample)),
    Entry(Fixed("template_request", "Template request", CMD_TERM_QUERY, kToTerminal,
                DocumentUsed::Working),
          kTemplateRequest, kTemplateRequestOps, Example(kTemplateExample, CallerSection())),
    Entry(Chosen("request_users", "Users of a policy list", kToTerminal), kRequestUsers,
          kRequestUsersOps, CallerSection()),
    Entry(Chosen("request_macs", "MAC addresses of a policy list", kToTerminal), kRequestMacs,
          kRequestMacsOps, CallerSection()),
    // Server routing
    Entry(Chosen("routed", "Console message with destinations", Direction::ConsoleToServer,
                 DocumentUsed::Own),
          kRouted, kRoutedOps, Example(kRoutedExample)),
    Entry(
        Chosen("search_command", "Terminal search", Direction::ConsoleToServer, DocumentUsed::Own),
        kSearchCommand, kSearchCommandOps, Example(kSearchCommandExample)),
    Entry(Chosen("sync_command", "Terminal synchronisation", Direction::ConsoleToServer,
                 DocumentUsed::Own),
          kSyncCommand, kSyncCommandOps, Example(kSyncCommandExample)),
    Entry(
        Chosen("server_reply", "Server reply", Direction::ServerToConsole, DocumentUsed::Own, true),
        kServerReply, kServerReplyOps, Answering(kAnswersAny, Example(kServerReplyExample))),
};

#undef VARO_SINGLE
#undef VARO_ITEMS
#undef VARO_OPS

}  // namespace

const Operation* Message::First(Role role) const {
  for (size_t i = 0; i < operationCount; ++i)
    if (operations[i].role == role) return &operations[i];
  return nullptr;
}

Catalogue Messages() {
  return {kMessages, sizeof kMessages / sizeof kMessages[0]};
}

const Block& Envelope() {
  static constexpr Block kEnvelope =
      Keys(Root::Boot, VARO_W(""), &kEnvelopeTable, "EnvelopeValues", sizeof(EnvelopeValues),
           "ver is \"1.0\"; cmd travels as a signed byte");
  return kEnvelope;
}

const Message* FindMessage(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Message& message : Messages())
    if (std::strcmp(message.name, name) == 0) return &message;
  return nullptr;
}

const Operation* BlockRead(const Message& message, const Block& block) {
  for (size_t i = 0; i < message.operationCount; ++i) {
    const Operation& op = message.operations[i];
    if (op.role == Role::Follow && op.input == Input::After && op.shape == Shape::List &&
        message.begin() + op.block == &block)
      return &op;
  }
  return nullptr;
}

}  // namespace detail
}  // namespace varo
