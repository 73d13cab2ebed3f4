// Discovery, heartbeat and replies: the short messages with which console,
// server and terminals find each other, and the generic reply.
//
// The announcement and the search request are written from their key tables
// in the own document; the heartbeat arrives as ANSI bytes and is parsed and
// read under the object's lock, the only operation of the library that takes
// it. Numbers travel as signed decimals, so values of 2^31 or more arrive as
// negative numbers and the reader's unsigned conversion restores them.
#include "client/discovery.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "protocol/guard.h"
#include "protocol/lock.h"
#include "varo/clt_protocol.h"
#include "xml/scanner_simd.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Own;
using varo::detail::Working;

namespace varo {
namespace detail {

// clang-format off
#define M(member, store, rule) VARO_ROW(DiscoveryValues, member, store, rule)
constexpr Field kNotifyFields[] = {
    //field         store   when the read fails
    M(hop_port,     Number, Stop()),
    M(hop_internel, Number, Stop()),
    M(up_port,      Number, Stop()),
    M(l,            Number, Stop()),
    M(h,            Number, Stop()),
};
constexpr Field kSearchFields[] = {
    M(hop_port,     Number, Stop()),
    M(hop_internel, Number, Stop()),
    M(up_port,      Number, Stop()),
    M(type,         Number, Stop()),
};
#undef M

// Every failed read is PTC_ERR_MISSING, whatever GetParam said; only the MAC
// address may be empty.
#define M(member, store, rule) VARO_ROW(HeartBeatValues, member, store, rule)
constexpr Field kHeartBeatFields[] = {
    M(manu, Text, Required()),
    M(type, Text, Required()),
    M(sn,   Text, Required()),
    M(mac,  Text, Stop()),
};
#undef M
// clang-format on
static_assert(FitsRecord(kNotifyFields, sizeof(DiscoveryValues)), "table matches the values");
static_assert(FitsRecord(kSearchFields, sizeof(DiscoveryValues)), "table matches the values");
static_assert(FitsRecord(kHeartBeatFields, sizeof(HeartBeatValues)), "table matches the values");

const FieldTable kNotifyTable(kNotifyFields);
const FieldTable kSearchTable(kSearchFields);
const FieldTable kHeartBeatTable(kHeartBeatFields);

namespace {

// A heartbeat converts into at most this many units and a NUL.
constexpr size_t kHeartBeatUnits = 511;

// Starts the message in the own document, writes the table's keys and
// serializes; a zero capacity surfaces from the serialization, after the build.
int32_t SendValues(ProtocolDocument& doc, int32_t cmd, FieldTable table,
                   const DiscoveryValues& values, char* buffer, uint32_t& length) {
  doc.envelope.StartMessage(cmd);
  const int32_t status = WriteFields(doc, WString(), &values, table);
  if (status != PTC_OK) return status;
  return doc.envelope.SerializeAnsi(buffer, length);
}

// Holds the object's lock for one heartbeat read; `locked` is 1 while it is
// held. The flag is written inside the lock, so that threads reading
// heartbeats on one object never write it at the same time.
class HeartBeatLock {
 public:
  explicit HeartBeatLock(ObjectState& object) : object_(object) {
    object_.lock->Lock();
    object_.locked = 1;
  }
  ~HeartBeatLock() {
    object_.locked = 0;
    object_.lock->Unlock();
  }
  HeartBeatLock(const HeartBeatLock&) = delete;
  HeartBeatLock& operator=(const HeartBeatLock&) = delete;

 private:
  ObjectState& object_;
};

// The first child of `parent` that bears the plain name, as a search finds
// it (for a plain name the record's hash only filters what the text says).
ElementPos FirstNamed(const ProtocolDocument& doc, ElementPos parent, const PlainName& name) {
  for (ElementPos e = doc.xml.GetRecord(parent).firstChild; e != 0;
       e = doc.xml.GetRecord(e).nextSibling)
    if (doc.xml.PlainNameIs(e, name.name, name.length)) return e;
  return 0;
}

// The element's text when a read takes it as it stands (no children, no
// reference, no markup): [text, text + length); false otherwise.
bool PlainText(const ProtocolDocument& doc, ElementPos pos, const WChar*& text, size_t& length) {
  const ElementRecord& r = doc.xml.GetRecord(pos);
  if (r.firstChild != 0 || static_cast<int64_t>(r.startTagLength) >= r.length) return false;
  const WChar* first = doc.xml.GetDocText().data() + r.offset + r.startTagLength;
  const WChar* last = doc.xml.GetDocText().data() + r.offset + r.length - r.endTagLength;
  if (scan::FindEither(first, last, '&', '<') != last) return false;
  text = first;
  length = static_cast<size_t>(last - first);
  return true;
}

// The heartbeat as it is usually written, read in one walk: the root's cmd
// and data, data's param, and the four values among param's children, each
// the first child of its name, plain text that fits its field (the three
// required not empty), under a command code of plain digits that is the
// heartbeat's. For such a message the general reads (the command code,
// then the table) give exactly these values, no diagnostic entry, and the
// navigation on the last value, which this leaves too. False, with nothing
// changed, for any other message.
bool ReadUsualHeartBeat(ProtocolDocument& doc, HeartBeatValues& values, size_t (&units)[4]) {
  const ElementPos root = doc.xml.GetRecord(0).firstChild;
  if (root == 0) return false;
  const ElementPos cmd = FirstNamed(doc, root, kCmdName);
  const ElementPos data = FirstNamed(doc, root, kDataName);
  if (cmd == 0 || data == 0) return false;
  const WChar* text;
  size_t length;
  if (!PlainText(doc, cmd, text, length) || length == 0 || length > 9) return false;
  int32_t code = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i]) - '0';
    if (digit > 9) return false;
    code = code * 10 + static_cast<int32_t>(digit);
  }
  if (code != CMD_HEARTBEAT) return false;
  const ElementPos param = FirstNamed(doc, data, kParamName);
  if (param == 0) return false;
  // One walk over param's children for the four keys.
  constexpr size_t kKeys = 4;
  static_assert(sizeof(kHeartBeatFields) / sizeof(kHeartBeatFields[0]) == kKeys, "four values");
  static_assert(kHeartBeatFields[0].checks == 0 && kHeartBeatFields[1].checks == 0 &&
                    kHeartBeatFields[2].checks == 0 && kHeartBeatFields[3].checks == 0,
                "no rule beyond the failure rule");
  ElementPos found[kKeys] = {};
  size_t missing = kKeys;
  for (ElementPos e = doc.xml.GetRecord(param).firstChild; e != 0 && missing != 0;
       e = doc.xml.GetRecord(e).nextSibling) {
    for (size_t k = 0; k < kKeys; ++k) {
      const Field& f = kHeartBeatFields[k];
      if (found[k] == 0 && doc.xml.PlainNameIs(e, f.key, f.keyLength)) {
        found[k] = e;
        --missing;
        break;
      }
    }
  }
  if (missing != 0) return false;
  const WChar* texts[kKeys];
  size_t lengths[kKeys];
  for (size_t k = 0; k < kKeys; ++k) {
    const Field& f = kHeartBeatFields[k];
    if (!PlainText(doc, found[k], texts[k], lengths[k]) || lengths[k] >= f.capacity ||
        (f.fail.nonEmpty && lengths[k] == 0))
      return false;
  }
  for (size_t k = 0; k < kKeys; ++k) {
    WChar* out = reinterpret_cast<WChar*>(reinterpret_cast<unsigned char*>(&values) +
                                          kHeartBeatFields[k].offset);
    std::memcpy(out, texts[k], lengths[k] * sizeof(WChar));
    out[lengths[k]] = 0;
    units[k] = lengths[k];
  }
  doc.xml.MoveTo(found[kKeys - 1]);  // as the read of the last value leaves it
  return true;
}

// Parses the heartbeat (`length` units, no NUL among them) into the own
// document and reads its values (and the units of each): the usual shape in
// one walk, any other through the general reads.
int32_t ReadHeartBeat(ProtocolDocument& doc, const WChar* text, size_t length,
                      HeartBeatValues& values, size_t (&units)[4]) {
  int32_t status = doc.envelope.ParseMessage(text, length);
  if (status != PTC_OK) return status;
  if (ReadUsualHeartBeat(doc, values, units)) return PTC_OK;
  status = CheckCommand(doc, Expect(CMD_HEARTBEAT), nullptr);
  if (status != PTC_OK) return status;
  status = ReadFields(doc, WString(), &values, kHeartBeatTable);
  for (size_t k = 0; k < 4; ++k)
    units[k] = WideLength(reinterpret_cast<const WChar*>(
        reinterpret_cast<const unsigned char*>(&values) + kHeartBeatFields[k].offset));
  return status;
}

}  // namespace
}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetNotifyParam(char* buffer, uint32_t& length, uint16_t hopPort,
                                     uint32_t hopInterval, uint16_t upPort,
                                     const varo::FileTime* time) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr || time == nullptr) return PTC_ERR_PARAM;
    DiscoveryValues values{};
    values.hop_port = hopPort;
    values.hop_internel = hopInterval;
    values.up_port = upPort;
    values.l = time->dwLowDateTime;
    values.h = time->dwHighDateTime;
    return SendValues(Own(*this), CMD_NOTIFY, kNotifyTable, values, buffer, length);
  });
}

int32_t CCltProtocol::SetSearchRequestParam(char* buffer, uint32_t& length, uint16_t hopPort,
                                            uint32_t hopInterval, uint16_t upPort, uint32_t type) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (buffer == nullptr) return PTC_ERR_PARAM;
    DiscoveryValues values{};
    values.hop_port = hopPort;
    values.hop_internel = hopInterval;
    values.up_port = upPort;
    values.type = type;
    return SendValues(Own(*this), CMD_SEARCH, kSearchTable, values, buffer, length);
  });
}

namespace varo {
namespace detail {
namespace {

// The heartbeat's call, from the argument checks to the copy of its
// diagnostic (into `copy`, when given) before the lock is released: every
// outcome, the early refusals included, is written under the lock, since
// other threads may read heartbeats on this object at the same time.
VARO_ALWAYS_INLINE int32_t HeartBeatCall(CCltProtocol& object, const char* text, uint32_t length,
                                         HeartBeatValues& values, size_t (&lengths)[4],
                                         Diagnostic* copy, const char* operation) {
  // Never more units than bytes: a heartbeat of at most kHeartBeatUnits
  // bytes surely fits and is converted straight into the document's text
  // (under the lock, below). A longer one may not fit, and is converted
  // into a buffer first, so that one that does not leaves the document be.
  const bool refused = text == nullptr || length == 0;
  const bool direct = !refused && length <= kHeartBeatUnits;
  WChar wide[kHeartBeatUnits + 1];
  size_t units = 0;
  if (!refused && !direct) {
    units = platform::AnsiToWide(text, length, wide, kHeartBeatUnits);
    if (units <= kHeartBeatUnits) wide[units] = 0;
  }
  // Only a NUL byte converts to a NUL unit: without one the text's length
  // is the count of units, with one the text ends at the first.
  const bool whole = !refused && std::memchr(text, 0, length) == nullptr;
  int32_t status;
  ProtocolDocument& doc = Own(object);
  if (doc.object.lock == nullptr) return PTC_ERR_MEMORY;  // the constructor could not make it
  HeartBeatLock held(doc.object);
  DiagnosticState& state = doc.diagnostics;
  StartDiagnostic(state, operation);
  DiagnosticState* saved = doc.report;
  doc.report = &state;
  if (refused) {
    status = PTC_ERR_PARAM;
  } else if (!direct && units > kHeartBeatUnits) {
    status = PTC_ERR_CONVERT;  // nothing was written
    if (DiagnosticEntry* e =
            NewEntry(doc, DiagnosticCause::CannotConvert, DiagnosticEffect::Failed)) {
      e->value = units;
      e->limit = kHeartBeatUnits;
    }
  } else {
    state.bytes = text;
    state.byteCount = length;
    try {
      const WChar* received = wide;
      if (direct) {
        WChar* room = doc.xml.TextRoom(length);
        units = platform::AnsiToWide(text, length, room, length);
        doc.xml.KeepText(units);
        received = doc.xml.GetDocText().c_str();  // parsed where it is
      }
      status = ReadHeartBeat(doc, received, whole ? units : WideLength(received), values, lengths);
    } catch (...) {  // the document is recovered under the lock, as it was parsed
      doc.Recover(true);
      status = PTC_ERR_MEMORY;
    }
  }
  FinishDiagnostic(state, status, doc);
  doc.report = saved;
  if (copy != nullptr) {
    try {
      *copy = state.last;
    } catch (...) {
      copy->entries.clear();
    }
  }
  return status;
}

// `to` becomes the n units at `from` (which lie outside it): sized, then
// copied in one move, cheaper than assign's general replace for these short
// values.
void AssignUnits(WString& to, const WChar* from, size_t n) {
  to.resize(n);
  if (n != 0) std::memcpy(&to[0], from, n * sizeof(WChar));
}

int32_t HeartBeatInfo(CCltProtocol& object, const char* text, uint32_t length, WString& manu,
                      WString& type, WString& sn, WString& mac, Diagnostic* copy,
                      const char* operation) {
  return Guarded<Guard::RecoversItself>(object, operation, [&]() -> int32_t {
    HeartBeatValues values{};
    size_t lengths[4] = {};
    const int32_t status = HeartBeatCall(object, text, length, values, lengths, copy, operation);
    if (status != PTC_OK) return status;  // the caller's strings stay as they were
    AssignUnits(manu, values.manu, lengths[0]);
    AssignUnits(type, values.type, lengths[1]);
    AssignUnits(sn, values.sn, lengths[2]);
    AssignUnits(mac, values.mac, lengths[3]);
    return PTC_OK;
  });
}

}  // namespace
}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::GetHeartBeatInfo(const char* text, uint32_t length, varo::WString& manu,
                                       varo::WString& type, varo::WString& sn, varo::WString& mac) {
  return varo::detail::HeartBeatInfo(*this, text, length, manu, type, sn, mac, nullptr, __func__);
}

int32_t CCltProtocol::GetHeartBeatInfo(const char* text, uint32_t length, varo::WString& manu,
                                       varo::WString& type, varo::WString& sn, varo::WString& mac,
                                       varo::Diagnostic& diagnostic) {
  diagnostic.operation = __func__;
  diagnostic.entries.clear();
  const int32_t status =
      varo::detail::HeartBeatInfo(*this, text, length, manu, type, sn, mac, &diagnostic, __func__);
  diagnostic.status = status;  // also when memory ran out before the diagnostic was made
  return status;
}

int32_t CCltProtocol::SetReplyParam(char* buffer, uint32_t& length, int32_t cmd, uint32_t result) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr || length == 0) return PTC_ERR_PARAM;
    Working(*this).envelope.StartMessage(cmd);
    Working(*this).envelope.SetResult(result);
    return Working(*this).envelope.SerializeAnsi(buffer, length);
  });
}

int32_t CCltProtocol::GetResponseResult(const WChar* text, uint32_t length, int32_t& result) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (text == nullptr || length == 0) return PTC_ERR_PARAM;
    const int32_t status = ParseMessage(text);
    if (status != PTC_OK) return status;
    return GetResult(result);
  });
}

namespace {

using varo::WChar;

// The heartbeat's values into their record: each text up to its field's
// size (a longer one then fails the mirror's check).
varo::detail::HeartBeatValues HeartBeatRecord(const WChar* const (&texts)[4]) {
  using namespace varo::detail;
  HeartBeatValues values{};
  size_t i = 0;
  for (const Field& field : kHeartBeatTable) {
    WChar* out = reinterpret_cast<WChar*>(reinterpret_cast<unsigned char*>(&values) + field.offset);
    const size_t units = field.size / sizeof(WChar);
    for (size_t k = 0; k < units && texts[i][k] != 0; ++k)
      out[k] = texts[i][k];
    ++i;
  }
  return values;
}

}  // namespace

namespace {

// Builds the heartbeat of `texts` in the own document and writes its bytes,
// or refuses (PTC_ERR_PARAM, the document untouched) what its reader could
// not give back: a value it could not take whole or as it is, or a message
// whose escaped values pass the kHeartBeatUnits units the reader converts.
int32_t BuildHeartBeat(CCltProtocol& object, char* buffer, uint32_t& length,
                       const WChar* const (&texts)[4]) {
  using namespace varo;
  using namespace varo::detail;
  const HeartBeatValues values = HeartBeatRecord(texts);
  ProtocolDocument& doc = Own(object);
  if (!MirrorFits(doc, WString(), &values, kHeartBeatTable)) return PTC_ERR_PARAM;
  ProtocolDocument scratch;  // the message as it will be, to measure it
  scratch.envelope.StartMessage(CMD_HEARTBEAT);
  // Only its size counts here: the write into the message below says
  // whether the values can be written.
  (void)WriteMirror(scratch, WString(), &values, kHeartBeatTable);
  const size_t units = scratch.xml.GetDocText().size();
  if (units > kHeartBeatUnits) {
    // Named by its longest value once escaped: the one that weighs most.
    const Field* heaviest = kHeartBeatTable.begin();
    size_t most = 0;
    for (const Field& field : kHeartBeatTable) {
      WString escaped;
      const WChar* text = reinterpret_cast<const WChar*>(
          reinterpret_cast<const unsigned char*>(&values) + field.offset);
      ParamTree::AppendEscapedValue(text, std::char_traits<WChar>::length(text), escaped);
      if (escaped.size() > most) heaviest = &field, most = escaped.size();
    }
    if (DiagnosticEntry* e = NewEntry(doc, DiagnosticCause::TooLarge, DiagnosticEffect::Failed)) {
      SetPath(*e, WString(), heaviest->key);
      e->field = heaviest->member;
      e->value = units;
      e->limit = kHeartBeatUnits;
    }
    return PTC_ERR_PARAM;
  }
  doc.envelope.StartMessage(CMD_HEARTBEAT);
  const int32_t status = WriteMirror(doc, WString(), &values, kHeartBeatTable);
  if (status != PTC_OK) return status;
  return doc.envelope.SerializeAnsi(buffer, length);
}

}  // namespace

int32_t CCltProtocol::SetHeartBeatParam(char* buffer, uint32_t& length, const WChar* manu,
                                        const WChar* type, const WChar* sn, const WChar* mac) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    if (buffer == nullptr || length == 0 || manu == nullptr || type == nullptr || sn == nullptr ||
        mac == nullptr)
      return PTC_ERR_PARAM;
    const WChar* const texts[4] = {manu, type, sn, mac};
    return BuildHeartBeat(*this, buffer, length, texts);
  });
}

int32_t CCltProtocol::SetHeartBeatParam(char* buffer, uint32_t& length, const char* manu,
                                        const char* type, const char* sn, const char* mac) {
  return Guarded<Guard::BuildsOwn>(*this, __func__, [&]() -> int32_t {
    using namespace varo;
    using namespace varo::detail;
    if (buffer == nullptr || length == 0 || manu == nullptr || type == nullptr || sn == nullptr ||
        mac == nullptr)
      return PTC_ERR_PARAM;
    const char* const bytes[4] = {manu, type, sn, mac};
    varo::WString wide[4];
    for (int i = 0; i < 4; ++i) {
      const size_t n = std::char_traits<char>::length(bytes[i]);
      wide[i] = varo::platform::AnsiToWideString(bytes[i], n);
      // Bytes that do not convert back (an invalid sequence) are not what
      // the reader would give back either.
      const std::string back = varo::platform::WideToAnsiString(wide[i].data(), wide[i].size());
      if (back != std::string(bytes[i], n)) {
        const size_t at = static_cast<size_t>(
            std::mismatch(back.begin(),
                          back.begin() + static_cast<std::ptrdiff_t>(std::min(back.size(), n)),
                          bytes[i])
                .first -
            back.begin());
        if (DiagnosticEntry* e =
                NewEntry(Own(*this), DiagnosticCause::NotCarried, DiagnosticEffect::Failed)) {
          const Field& field = kHeartBeatTable.begin()[i];
          SetPath(*e, WString(), field.key);
          e->field = field.member;
          e->value = at;  // a byte offset here: the value was given as bytes
        }
        return PTC_ERR_PARAM;
      }
    }
    const WChar* const texts[4] = {wide[0].c_str(), wide[1].c_str(), wide[2].c_str(),
                                   wide[3].c_str()};
    return BuildHeartBeat(*this, buffer, length, texts);
  });
}
