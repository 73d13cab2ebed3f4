// The catalogue of messages against what the operations really do: every
// message built from a record writes exactly the keys its blocks list, every
// operation of an entry names itself in its diagnostic, every message built
// through its entry is read back by its entry's reads, and the entries are
// told apart by name.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/table_roundtrip.h"
#include "varo/srv_protocol.h"

using testwide::U8;
using testwide::W;
using varo::detail::Block;
using varo::detail::Call;
using varo::detail::Input;
using varo::detail::Layout;
using varo::detail::Message;
using varo::detail::Operation;
using varo::detail::Role;
using varo::detail::Root;
using varo::detail::Shape;
using varo::detail::Side;

namespace {

unsigned char* At(std::vector<uint64_t>& record, size_t offset) {
  return reinterpret_cast<unsigned char*>(record.data()) + offset;
}

// A record of the message's type with every block's rows filled, and the
// number of items a block with maxItems says the record holds.
std::vector<uint64_t> FilledRecord(const Message& m, uint32_t items) {
  std::vector<uint64_t> record((m.recordSize + 7) / 8 + 1, 0);
  for (const Block& b : m) {
    const uint32_t copies = b.maxItems != 0 ? items : 1;
    for (uint32_t n = 0; n < copies; ++n)
      roundtrip::Fill(At(record, b.recordOffset + n * b.recordSize), *b.table,
                      roundtrip::Texts::Typical, 5);
    if (b.maxItems != 0)
      std::memset(At(record, b.countOffset), static_cast<int>(items), b.countSize);
  }
  return record;
}

// The names of the children of the element at `path` (from the root).
std::vector<std::string> Children(CPtcParse& doc, const std::string& path) {
  std::vector<std::string> names;
  doc.ResetPos();
  if (doc.FindPath(W(path).c_str(), 0) != PTC_OK) return names;
  while (doc.FindChildElement())
    names.push_back(U8(doc.GetElementName(doc.GetChildPos())));
  return names;
}

std::set<std::string> WrittenKeys(const Block& b) {
  std::set<std::string> keys;
  for (const auto& f : *b.table)
    if (f.written) keys.insert(U8(f.key));
  return keys;
}

std::string ItemName(const Block& b, uint32_t n) {
  return "item" + std::to_string(b.layout == Layout::ItemsFromOne ? n + 1 : n);
}

TEST(Catalogue, RecordBuildersWriteExactlyTheListedKeys) {
  int checked = 0;
  for (const Message& m : varo::detail::Messages()) {
    if (m.ops.set == nullptr) continue;
    SCOPED_TRACE(m.name);
    constexpr uint32_t kItems = 2;
    std::vector<uint64_t> record = FilledRecord(m, kItems);
    CCltProtocol console;
    ASSERT_EQ(m.ops.set(console, 7, 1, record.data()), PTC_OK);
    for (const Block& b : m) {
      ASSERT_EQ(b.root, Root::Param);
      const std::string section = "data\\param" + (b.section[0] != 0 ? "\\" + U8(b.section) : "");
      const bool items = b.layout == Layout::ItemsFromOne || b.layout == Layout::ItemsFromZero;
      // Item layouts: the first item (every item of a list the record holds).
      const uint32_t count = b.maxItems != 0 ? kItems : items ? 1 : 0;
      std::vector<std::string> paths;
      if (items) {
        for (uint32_t n = 0; n < count; ++n)
          paths.push_back(section + "\\" + ItemName(b, n));
      } else {
        paths.push_back(section);
      }
      for (const std::string& path : paths) {
        std::set<std::string> expected = WrittenKeys(b);
        std::set<std::string> got;
        for (const std::string& name : Children(console, path))
          got.insert(name);
        // A section holding both keys and items (USB): the items are another block's.
        if (!items)
          for (const Block& other : m)
            if (&other != &b && other.section == b.section && other.maxItems != 0)
              for (uint32_t n = 0; n < kItems; ++n)
                expected.insert(ItemName(other, n));
        EXPECT_EQ(got, expected) << path;
      }
    }
    ++checked;
  }
  EXPECT_GE(checked, 15);  // every policy domain and the record-built commands
}

// The objects an operation runs on, and what its shape asks a call to hold.
struct Objects {
  CCltProtocol client;
  CSrvProtocol server;
  varo::detail::Objects objects{client, server};  // what the adapters take
  std::vector<uint64_t> storage;
  varo::WStringArray values = {W("a")};
  varo::DWordArray numbers;
  uint32_t pair[2] = {};

  const CPtcXml& Of(const Operation& op) const {
    return op.side == Side::Server ? static_cast<const CPtcXml&>(server) : client;
  }
  CVAROProtocol& Receiver(const Operation& op) {
    return op.side == Side::Server ? static_cast<CVAROProtocol&>(server) : client;
  }
  // Room for `count` records of the operation (or the array its shape takes).
  void Prepare(const Operation& op, Call& call, uint32_t count) {
    storage.assign(op.recordSize * (count == 0 ? 1 : count) / sizeof(uint64_t) + 1, 0);
    call.records = op.shape == Shape::Values    ? static_cast<void*>(&values)
                   : op.shape == Shape::Numbers ? static_cast<void*>(&numbers)
                   : op.shape == Shape::Pair    ? static_cast<void*>(pair)
                                                : static_cast<void*>(storage.data());
    call.count = op.shape == Shape::Units ? static_cast<uint32_t>(op.recordSize / 2) : count;
  }
};

// Fills one record of a block from its rows: typical texts, full ones
// where a row takes one length only (texts that a caller's buffer receives
// have no array to fill).
void FillBlock(const Block& b, unsigned char* record, uint32_t n) {
  for (const auto& f : *b.table) {
    if (f.store == varo::detail::Store::Text && f.capacity == 0) continue;
    const auto texts = f.exactLength != 0 ? roundtrip::Texts::Full : roundtrip::Texts::Typical;
    roundtrip::Fill(record, varo::detail::FieldTable(&f, 1), texts, 5 + n);
  }
}

std::vector<const Operation*> OperationsOf(const Message& m) {
  std::vector<const Operation*> out;
  for (size_t i = 0; i < m.operationCount; ++i)
    out.push_back(&m.operations[i]);
  return out;
}

// Each operation, called through its entry's adapter, is the one whose
// name the entry gives: its diagnostic says so. The name is spelled once,
// so a rename of the operation changes both.
TEST(Catalogue, EveryOperationNamesItselfInItsDiagnostic) {
  size_t checked = 0;
  for (const Message& m : varo::detail::Messages())
    for (const Operation* op : OperationsOf(m)) {
      SCOPED_TRACE(std::string(m.name) + " " + op->name);
      Objects run;
      Call call;
      call.cmd = 7;
      call.item = 1;
      call.text = VARO_W("<boot/>");
      call.length = 7;
      call.section = VARO_W("prm_list");
      varo::detail::EntryRecords records(m, *op, FillBlock);
      run.Prepare(*op, call, 1);
      if (op->role == Role::Build && op->shape != Shape::Values) call.records = records.data();
      op->run(run.objects, call);
      EXPECT_STREQ(run.Of(*op).LastDiagnostic().operation, op->name);
      ++checked;
    }
  EXPECT_GE(checked, 70u);
}

// Every message that an entry builds is read by the entry's reads without
// a failure: the read, and each follow-up, on what the build wrote.
TEST(Catalogue, EveryMessageBuiltIsReadByItsReads) {
  size_t checked = 0;
  for (const Message& m : varo::detail::Messages()) {
    const Operation* build = m.Build();
    const Operation* read = m.Read();
    if (build == nullptr || read == nullptr) continue;
    SCOPED_TRACE(m.name);
    Objects built;
    varo::detail::EntryRecords records(m, *build, FillBlock);
    Call make;
    make.cmd = m.callerCommand ? 7 : m.cmd;
    make.item = 1;
    make.section = VARO_W("prm_list");
    built.Prepare(*build, make, records.count(m));
    if (build->shape != Shape::Values)  // else the list's value: the text its row was filled with
      make.records = records.data();
    else
      built.values = {varo::WString(static_cast<const varo::WChar*>(records.data()))};
    ASSERT_EQ(build->run(built.objects, make), PTC_OK);
    const varo::WString text = built.Of(*build).GetDocText();

    Objects reader;
    Call head;
    for (const Operation* op : OperationsOf(m)) {
      if (op->role == Role::Build) continue;
      SCOPED_TRACE(op->name);
      Call call;
      call.text = text.c_str();
      call.length = static_cast<uint32_t>(text.size());
      call.item = op->shape == Shape::Pair ? 0 : 1;
      call.section = make.section;
      reader.Prepare(*op, call, op->shape == Shape::Numbers ? head.count : records.count(m));
      if (op->input == Input::Document) {
        ASSERT_EQ(reader.Receiver(*op).ParseInit(text.c_str(), call.length), PTC_OK);
      }
      EXPECT_EQ(op->run(reader.objects, call), PTC_OK);
      if (op->role == Role::Read) head = call;
    }
    ++checked;
  }
  EXPECT_GE(checked, 30u);
}

TEST(Catalogue, NamesAreUniqueAndFound) {
  std::set<std::string> names;
  for (const Message& m : varo::detail::Messages()) {
    EXPECT_TRUE(names.insert(m.name).second) << m.name;
    EXPECT_EQ(varo::detail::FindMessage(m.name), &m);
    for (const Block& b : m)
      EXPECT_TRUE(b.table == nullptr || b.table->count > 0) << m.name;
  }
  EXPECT_EQ(varo::detail::FindMessage("no such message"), nullptr);
}

}  // namespace
