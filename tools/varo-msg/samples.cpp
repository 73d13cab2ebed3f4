// Building the sample messages (see samples.h).
#include "samples.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "catalogue_view.h"

namespace varo_msg {
namespace {

using varo::WChar;
using varo::WString;
using varo::detail::Block;
using varo::detail::Field;
using varo::detail::Layout;
using varo::detail::Root;
using varo::detail::Store;
using Entry = varo::detail::Message;

constexpr int32_t kCallerCommand = 7;

int32_t Command(const Entry& e) {
  return e.callerCommand ? kCallerCommand : e.cmd;
}

// A row's sample text: its key, a Chinese word and markup, as long as the
// row reads (or exactly as long as it requires).
WString SampleText(const Field& f) {
  const WString pattern = WString(f.key) + VARO_W(" 值<&>");
  const size_t room = f.capacity == 0 ? 32 : f.capacity - 1u;
  const size_t length = f.exactLength != 0 ? f.exactLength : std::min(pattern.size(), room);
  WString text;
  while (text.size() < length)
    text += pattern;
  text.resize(length);
  return text;
}

// A row's sample number: small, different for each row, within its range.
uint32_t SampleNumber(const Field& f, uint32_t index) {
  if (f.store == Store::Flag) return 1;
  const uint64_t span = uint64_t{f.maxValue} - f.minValue + 1;
  uint64_t value = f.minValue + (index + 1) % span;
  if (f.size == 1) value &= 0x7F;
  return static_cast<uint32_t>(value);
}

WString SampleValue(const Field& f, uint32_t index) {
  if (f.store == Store::Text) return SampleText(f);
  return CPtcXml::FormatInt(static_cast<int32_t>(SampleNumber(f, index)));
}

// Fills one record of a block's table, the numbers counted from `index`.
void FillRows(unsigned char* at, const Block& b, uint32_t index) {
  for (const Field& f : *b.table) {
    if (f.store == Store::Text) {
      if (f.capacity != 0) {
        const WString text = SampleText(f);
        std::memcpy(at + f.offset, text.data(), text.size() * sizeof(WChar));
        std::memset(at + f.offset + text.size() * sizeof(WChar), 0, sizeof(WChar));
      }
    } else {
      varo::detail::SetFieldNumber(at, f, SampleNumber(f, index));
    }
    ++index;
  }
}

// A block's record, filled, in storage of its size.
std::vector<uint64_t> BlockRecord(const Block& b) {
  std::vector<uint64_t> storage(b.recordSize / sizeof(uint64_t) + 1, 0);
  if (b.table != nullptr) FillRows(reinterpret_cast<unsigned char*>(storage.data()), b, 0);
  return storage;
}

// The texts of a block's rows, in row order.
std::vector<WString> RowTexts(const Entry& e) {
  std::vector<WString> out;
  for (const Block& b : e)
    if (b.table != nullptr)
      for (const Field& f : *b.table)
        out.push_back(SampleText(f));
  return out;
}

// A record of the entry's type with every row of every block filled; a
// block that lists items inside the record gets two.
std::vector<uint64_t> FilledRecord(const Entry& e) {
  std::vector<uint64_t> storage(e.recordSize / sizeof(uint64_t) + 1, 0);
  unsigned char* record = reinterpret_cast<unsigned char*>(storage.data());
  for (const Block& b : e) {
    if (b.table == nullptr) continue;
    const uint32_t copies = b.maxItems != 0 ? 2 : 1;
    for (uint32_t n = 0; n < copies; ++n)
      FillRows(record + b.recordOffset + n * b.recordSize, b, n);
    if (b.maxItems == 0) continue;
    const uint32_t count = copies;
    std::memcpy(record + b.countOffset, &count, b.countSize);  // little-endian low bytes
  }
  return storage;
}

struct Buffer {
  std::vector<char> bytes = std::vector<char>(1 << 20);
  uint32_t length = 0;
  char* data() {
    length = static_cast<uint32_t>(bytes.size());
    return bytes.data();
  }
  std::string str() const { return std::string(bytes.data(), length); }
};

// The ANSI bytes of a document, as GetProtocolBuf gives them.
std::string Serialized(CPtcParse& doc, int32_t& status) {
  Buffer buffer;
  char* data = buffer.data();
  const int32_t s = doc.SerializeAnsi(data, buffer.length);
  if (status == PTC_OK) status = s;
  return s == PTC_OK ? buffer.str() : std::string();
}

// The destination list a console adds before sending: type 1, two addresses.
void AddDestinations(CPtcParse& doc) {
  doc.ResetPos();
  doc.FindPath(VARO_W("data"), 0);
  doc.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD);
  doc.IntoElement();
  doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), VARO_W("1"));
  doc.AddElement(VARO_W("d"), VARO_W("192.168.1.10"), ADD_AS_CHILD);
  doc.AddElement(VARO_W("d"), VARO_W("192.168.1.20"), ADD_AS_CHILD);
}

// The two objects a sample is built on: the console's and agent's, and the
// relay server's.
struct Objects {
  CCltProtocol clt;
  CSrvProtocol srv;
  CPtcParse* used = &clt;  // the one that holds the message
};

// The builders that take no record, by operation: each builds its entry's
// message and returns the status.
using Builder = std::function<int32_t(const Entry&, Objects& o)>;
const std::map<std::string, Builder>& Builders() {
  static const std::map<std::string, Builder> builders = [] {
    std::map<std::string, Builder> b;
    static Buffer buffer;
    b["SetNotifyParam"] = [](const Entry&, Objects& o) {
      const varo::FileTime time{0x12345678u, 0x01DA0000u};
      return o.clt.SetNotifyParam(buffer.data(), buffer.length, 9000, 30, 9001, &time);
    };
    b["SetSearchRequestParam"] = [](const Entry&, Objects& o) {
      return o.clt.SetSearchRequestParam(buffer.data(), buffer.length, 9000, 30, 9001, 2);
    };
    b["SetReplyParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetReplyParam(buffer.data(), buffer.length, Command(e), 0);
    };
    b["SetTermBaseInfoRequestParam"] = [](const Entry&, Objects& o) {
      return o.clt.SetTermBaseInfoRequestParam(buffer.data(), buffer.length);
    };
    b["SetTermSWInfoRequestParam"] = [](const Entry&, Objects& o) {
      return o.clt.SetTermSWInfoRequestParam(buffer.data(), buffer.length);
    };
    b["SetTermHWInfoRequestParam"] = [](const Entry&, Objects& o) {
      return o.clt.SetTermHWInfoRequestParam(buffer.data(), buffer.length);
    };
    b["SetUpdateReplyParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetUpdateReplyParam(buffer.data(), buffer.length, Command(e), 0, 2);
    };
    b["SetTemplateRequestParam"] = [](const Entry&, Objects& o) {
      const WString path = VARO_W("prm_template\\模板.cfg");
      return o.clt.SetTemplateRequestParam(path.c_str(), static_cast<uint32_t>(path.size()));
    };
    b["SetTermProcessParam"] = [](const Entry&, Objects& o) {
      ProcessInfo processes[2] = {};
      std::char_traits<WChar>::copy(processes[0].pro_name, VARO_W("explorer.exe"), 13);
      processes[0].pid = 1204;
      std::char_traits<WChar>::copy(processes[1].pro_name, VARO_W("进程.exe"), 7);
      processes[1].pid = 4188;
      varo::PtrList list{&processes[0], &processes[1]};
      uint32_t position = 0;
      return o.clt.SetTermProcessParam(buffer.data(), buffer.length, &list, position, 2);
    };
    b["SetProgCtlItemParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetProgCtlItemParam(Command(e), 1, 1, true, "notepad.exe;calc.exe",
                                       "C:\\Tools;D:\\Apps");
    };
    b["SetReplyUserParam"] = [](const Entry& e, Objects& o) {
      o.used = &o.srv;
      return o.srv.SetReplyUserParam(buffer.data(), buffer.length, Command(e), 0, 3, 2);
    };
    b["SetDestParam or SetDestRangeParam"] = [](const Entry& e, Objects& o) {
      // The message as the server receives it: a console's message with its
      // destination list, an address range.
      o.clt.StartMessage(Command(e));
      const varo::DWordArray range = {0x0A01A8C0u, 0x1401A8C0u};  // 192.168.1.10, .20
      return o.clt.SetDestRangeParam(1, &range);
    };
    b["SetHeartBeatParam"] = [](const Entry& e, Objects& o) {
      const std::vector<WString> t = RowTexts(e);
      if (t.size() < 4) return PTC_ERR_PARAM;
      return o.clt.SetHeartBeatParam(buffer.data(), buffer.length, t[0].c_str(), t[1].c_str(),
                                     t[2].c_str(), t[3].c_str());
    };
    b["SetTermBaseInfoResponseParam"] = [](const Entry& e, Objects& o) {
      std::vector<uint64_t> record = FilledRecord(e);
      return o.clt.SetTermBaseInfoResponseParam(
          buffer.data(), buffer.length, reinterpret_cast<const TermBaseInfo*>(record.data()));
    };
    b["SetTermSWInfoResponseParam"] = [](const Entry& e, Objects& o) {
      std::vector<uint64_t> record = FilledRecord(e);
      return o.clt.SetTermSWInfoResponseParam(
          buffer.data(), buffer.length, reinterpret_cast<const tagTermSWInfo*>(record.data()), 1);
    };
    b["SetTermHWInfoResponseParam"] = [](const Entry& e, Objects& o) {
      // One record of each class, each filled from its block.
      std::vector<std::vector<uint64_t>> records;
      TermHWInfo info;
      for (const Block& block : e) {
        if (block.operation == nullptr) continue;
        records.push_back(BlockRecord(block));
        const void* r = records.back().data();
        const std::string read = block.operation;
        if (read == "GetTermCpuResponseParam") {
          info.cpus = static_cast<const TermCpuInfo*>(r);
          info.cpuCount = 1;
        } else if (read == "GetTermSoundCrdResponseParam") {
          info.soundCards = static_cast<const TermSoundCardInfo*>(r);
          info.soundCardCount = 1;
        } else if (read == "GetTermDisplayCrdResponseParam") {
          info.displayCards = static_cast<const TermDisplayCardInfo*>(r);
          info.displayCardCount = 1;
        } else if (read == "GetTermMemoryResponseParam") {
          info.memories = static_cast<const TermMemoryInfo*>(r);
          info.memoryCount = 1;
        } else if (read == "GetTermLogicalDskResponseParam") {
          info.logicalDisks = static_cast<const TermLogicalDiskInfo*>(r);
          info.logicalDiskCount = 1;
        } else if (read == "GetTermPhysicalDskResponseParam") {
          info.physicalDisks = static_cast<const TermPhysicalDiskInfo*>(r);
          info.physicalDiskCount = 1;
        } else if (read == "GetTermNetworkCrdResponseParam") {
          info.networkCards = static_cast<const TermNetworkCardInfo*>(r);
          info.networkCardCount = 1;
        }
      }
      return o.clt.SetTermHWInfoResponseParam(buffer.data(), buffer.length, &info);
    };
    b["SetSearchCmdParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetSearchCmdParam(Command(e), 2, 30);
    };
    b["SetTermSyncCmdParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetTermSyncCmdParam(Command(e), 77);
    };
    b["SetKillProcessParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetKillProcessParam(Command(e), 4188);
    };
    b["SetRmtSendMsgParam"] = [](const Entry& e, Objects& o) {
      std::vector<uint64_t> record = FilledRecord(e);
      return o.clt.SetRmtSendMsgParam(Command(e),
                                      reinterpret_cast<const RmtSendMsgParam*>(record.data()));
    };
    b["SetModifyTermNameParam"] = [](const Entry& e, Objects& o) {
      return o.clt.SetModifyTermNameParam(Command(e), VARO_W("终端-07"));
    };
    const auto lists = [](int32_t (CCltProtocol::*set)(const WString&, const varo::WStringArray*)) {
      return [set](const Entry& e, Objects& o) {
        o.clt.StartMessage(Command(e));
        const std::vector<WString> t = RowTexts(e);
        const varo::WStringArray values = {t.empty() ? WString() : t[0],
                                           t.empty() ? WString() : t[0]};
        return (o.clt.*set)(VARO_W("prm_list"), &values);
      };
    };
    b["SetRequestUsersParam"] = lists(&CCltProtocol::SetRequestUsersParam);
    b["SetRequestMacsParam"] = lists(&CCltProtocol::SetRequestMacsParam);
    return b;
  }();
  return builders;
}

// The message written from the entry's tables with the generic calls.
void FromTables(const Entry& e, CPtcParse& doc) {
  doc.StartMessage(Command(e));
  if (e.hasResult) doc.SetResult(0);
  for (const Block& b : e) {
    WString section = b.section == nullptr ? WString(VARO_W("prm_list")) : WString(b.section);
    if (b.root == Root::Data) {
      if (b.layout == Layout::AnyChildren) {
        AddDestinations(doc);
        continue;
      }
      doc.ResetPos();
      doc.FindPath(VARO_W("data"), 0);
      doc.AddElement(section.c_str(), nullptr, ADD_AS_CHILD);
      doc.IntoElement();
      uint32_t index = 0;
      if (b.table != nullptr)
        for (const Field& f : *b.table)
          doc.AddElement(f.key, SampleValue(f, index++).c_str(), ADD_AS_CHILD);
      continue;
    }
    if (b.root != Root::Param) continue;
    if (b.table == nullptr) {
      doc.SetParamBranch(section.c_str());
      continue;
    }
    WString prefix = section.empty() ? WString() : section + VARO_W("\\");
    if (b.layout == Layout::ItemsFromOne) prefix += VARO_W("item1\\");
    if (b.layout == Layout::ItemsFromZero) prefix += VARO_W("item0\\");
    uint32_t index = 0;
    for (const Field& f : *b.table)
      doc.SetParam((prefix + f.key).c_str(), f.WrittenType(), SampleValue(f, index++).c_str());
  }
}

}  // namespace

std::vector<Sample> BuildSamples() {
  std::vector<Sample> out;
  for (const Entry& e : varo::detail::Messages()) {
    Sample s{&e, true, WString(), std::string(), PTC_OK};
    Objects objects;
    const auto builder =
        e.setOperation != nullptr ? Builders().find(e.setOperation) : Builders().end();
    if (e.ops.set != nullptr) {
      const uint32_t items = ItemAddressed(e) ? 2 : 1;
      for (uint32_t item = 1; item <= items && s.status == PTC_OK; ++item) {
        std::vector<uint64_t> record = FilledRecord(e);
        s.status = e.ops.set(objects.clt, Command(e), item, record.data());
      }
    } else if (builder != Builders().end()) {
      s.status = builder->second(e, objects);
    } else {
      s.built = false;
      FromTables(e, objects.clt);
    }
    s.text = objects.used->GetDocText();
    s.bytes = Serialized(*objects.used, s.status);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace varo_msg
