// Building the sample messages (see samples.h).
#include "samples.h"

#include <algorithm>
#include <cstring>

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

// Walks the catalogue and makes one document per entry by one of three routes: the entry's set
// operation on a filled record, a builder found by operation name, or plain writing from the key
// tables. Values come from the rows (key, limits, position) or from literals, with no clock or
// random source, so repeated runs agree. Every entry starts with fresh protocol objects; the route
// leaves its message in one of them, and both the text and the bytes are then taken from that
// object. The status carried along keeps the first failure.
constexpr int32_t kCallerCommand = 7;

// Entries that leave the code to the caller all share one fixed code, and their own cmd is not
// read. Every route must get its code from here, or the same entry would differ between them.
int32_t Command(const Entry& e) {
  return e.callerCommand ? kCallerCommand : e.cmd;
}

// A row's sample text: its key, a Chinese word and markup, as long as the
// row reads (or exactly as long as it requires).
WString SampleText(const Field& f) {
  // The suffix holds a non-ASCII character and the three markup characters, so a sample exercises
  // both the code page conversion and the escaping. It also keeps the pattern from being empty,
  // which the loop below needs in order to end.
  const WString pattern = WString(f.key) + VARO_W(" 值<&>");
  // One unit of the capacity is kept for the terminator; a capacity of 0 means no fixed array, and
  // 32 units are allowed.
  const size_t room = f.capacity == 0 ? 32 : f.capacity - 1u;
  // With the key "name" the pattern has 9 units: a capacity of 8 cuts it to the 7 units "name 值<",
  // while an exact length of 12 repeats it and gives "name 值<&>nam". An exact length takes
  // precedence over the room, so for a row stored in a record it must be below the capacity.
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
  // Computed in 64 bits because a row that allows the full 32-bit range has a span of 2^32, which
  // would wrap to 0 and make the remainder below a division by zero.
  const uint64_t span = uint64_t{f.maxValue} - f.minValue + 1;
  // For limits 5 to 10 the span is 6, so index 7 gives 5 + 8 % 6 = 7. Starting from index + 1
  // makes the first row differ from its minimum wherever the range has more than one value.
  uint64_t value = f.minValue + (index + 1) % span;
  // Keeps the top bit of a one-byte field clear, so the number reads the same through a signed or
  // an unsigned type.
  if (f.size == 1) value &= 0x7F;
  return static_cast<uint32_t>(value);
}

// The text form of the same values that FillRows puts in a record, for messages written without
// one. Numbers go through a signed cast, so one above 2147483647 would be written as negative.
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
        WChar* field = reinterpret_cast<WChar*>(at + f.offset);
        std::char_traits<WChar>::copy(field, text.data(), text.size());
        field[text.size()] = 0;
      }
    } else {
      varo::detail::SetFieldNumber(at, f, SampleNumber(f, index));
    }
    ++index;
  }
}

// The texts of a block's rows, in row order.
std::vector<WString> RowTexts(const Entry& e) {
  // Every row yields a text, number rows included, so a position in the result is the row's
  // position across all blocks that have a table. Callers pick their arguments by that position.
  std::vector<WString> out;
  for (const Block& b : e)
    if (b.table != nullptr)
      for (const Field& f : *b.table)
        out.push_back(SampleText(f));
  return out;
}

// The records a build of the entry takes: its example, or rows filled.
varo::detail::EntryRecords SampleRecords(const Entry& e, const varo::detail::Operation& build) {
  return varo::detail::EntryRecords(
      e, build, [](const Block& b, unsigned char* record, uint32_t n) { FillRows(record, b, n); });
}

// The destination list a console adds before sending: type 1, two addresses.
void AddDestinations(CPtcParse& doc) {
  doc.ResetPos();
  doc.FindPath(VARO_W("data"), 0);
  doc.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD);
  // Moves into the new dest element, so that the attribute lands on it and the d entries become
  // its children instead of its siblings.
  doc.IntoElement();
  doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), VARO_W("1"));
  doc.AddElement(VARO_W("d"), VARO_W("192.168.1.10"), ADD_AS_CHILD);
  doc.AddElement(VARO_W("d"), VARO_W("192.168.1.20"), ADD_AS_CHILD);
}

// The ANSI bytes of a document, as GetProtocolBuf gives them.
std::string Serialized(CPtcParse& doc, int32_t& status) {
  std::vector<char> bytes(1 << 20);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  const int32_t s = doc.SerializeAnsi(bytes.data(), length);
  if (status == PTC_OK) status = s;
  return s == PTC_OK ? std::string(bytes.data(), length) : std::string();
}

// The section a sample of a caller's section takes.
const WChar kCallerSection[] = VARO_W("prm_list");

// Builds the entry's sample with its first build, through the entry: the
// records its shape takes (the example, or rows filled), items 1 and 2 of a
// message built item by item (as many as the example holds), a list of
// values as two of the first row's texts.
int32_t BuildSample(const Entry& e, const varo::detail::Operation& build,
                    varo::detail::Objects& objects) {
  using varo::detail::Shape;
  varo::detail::EntryRecords records = SampleRecords(e, build);
  varo::detail::Call call;
  call.cmd = Command(e);
  call.records = records.data();
  switch (build.shape) {
    case Shape::Item: {
      // Each item from records of its own: a builder may adjust the record.
      const uint32_t items = e.example != nullptr ? e.exampleCount : ItemAddressed(e) ? 2 : 1;
      int32_t status = PTC_OK;
      for (uint32_t item = 1; item <= items && status == PTC_OK; ++item) {
        varo::detail::EntryRecords fresh = SampleRecords(e, build);
        call.item = item;
        call.records = static_cast<unsigned char*>(fresh.data()) +
                       (e.example != nullptr ? (item - 1) * build.recordSize : 0);
        status = build.run(objects, call);
      }
      return status;
    }
    case Shape::List:
      call.count = records.count(e);
      return build.run(objects, call);
    case Shape::Values: {
      const std::vector<WString> t = RowTexts(e);
      varo::WStringArray values(2, t.empty() ? WString() : t[0]);
      call.section = kCallerSection;
      call.records = &values;
      return build.run(objects, call);
    }
    default:
      return build.run(objects, call);
  }
}

// The message written from the entry's tables with the generic calls.
void FromTables(const Entry& e, CPtcParse& doc) {
  doc.StartMessage(Command(e));
  if (e.hasResult) doc.SetResult(0);
  for (const Block& b : e) {
    // A null section and an empty one differ: null gets the name prm_list, while empty puts the
    // rows directly under the parameters, with no prefix.
    WString section = b.section == nullptr ? WString(VARO_W("prm_list")) : WString(b.section);
    if (b.root == Root::Data) {
      if (b.layout == Layout::AnyChildren) {
        AddDestinations(doc);
        continue;
      }
      // Earlier blocks may have moved the position, so each block under data finds its way again
      // from the top before adding its section.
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
    // Without a table there are no values to write, so only the branch itself is created.
    if (b.table == nullptr) {
      doc.SetParamBranch(section.c_str());
      continue;
    }
    WString prefix = section.empty() ? WString() : section + VARO_W("\\");
    // One item is written, numbered as the layout counts. For section prm_ie and key home_page,
    // counting from one gives the path prm_ie\item1\home_page; from zero it would be item0.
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
    CCltProtocol client;
    CSrvProtocol server;
    varo::detail::Objects objects{client, server};
    CPtcParse* used = &client;
    if (const varo::detail::Operation* build = e.Build()) {
      s.status = BuildSample(e, *build, objects);
      if (build->side == varo::detail::Side::Server) used = &server;
    } else {
      s.built = false;
      FromTables(e, client);
    }
    s.text = used->GetDocText();
    s.bytes = Serialized(*used, s.status);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace varo_msg
