// The catalogue: every message the library builds or reads, as data.
//
// Each entry says which command code the message carries, who sends it to
// whom, which document the operations use, and where its keys lie: one or
// more blocks, each a key table below a section of the message, either
// directly or in numbered item branches. Every key the library writes or
// reads is a row of a table that the catalogue reaches, so that printing,
// checking, converting and documenting a message, and generating tests for
// it, are visitors over the catalogue rather than code per domain.
#ifndef VARO_CATALOGUE_CATALOGUE_H
#define VARO_CATALOGUE_CATALOGUE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "protocol/fields.h"

class CCltProtocol;
class CSrvProtocol;

namespace varo {
namespace detail {

enum class Direction : uint8_t {
  ConsoleToTerminal,
  TerminalToConsole,
  ConsoleToServer,
  ServerToConsole,
};

// Which document the message's operations work on.
enum class DocumentUsed : uint8_t {
  Own,      // the object's own document
  Working,  // the document that SetPtcParse designates
};

// Where a block's section lies.
enum class Root : uint8_t {
  Boot,   // below the root element: the envelope's values
  Data,   // below data: the destination list, the summary
  Param,  // below data\param: the parameters
};

// How a block's keys are laid out below its section.
enum class Layout : uint8_t {
  Keys,           // directly below the section
  ItemsFromOne,   // in section\item1, item2, ...
  ItemsFromZero,  // in section\item0, item1, ...
  AnyChildren,    // one value per child, whatever its name (the destination list)
};

struct Block {
  Root root;
  const WChar* section;  // path below the root ("" for directly below it)
  Layout layout;
  const FieldTable* table;  // the rows of one record (one item)
  const char* record;       // the record type the rows describe
  size_t recordSize;        // its size, in bytes
  size_t recordOffset;      // where that record lies in the operation's record (an array's entry)
  uint16_t maxItems;        // the most items the operation takes; 0: as many as the message holds
  uint8_t countSize;        // with maxItems or byReference: the width in bytes of the count
  size_t countOffset;       //   of the block's records, and where it lies in the operation's record
  bool byReference;         // the operation's record points to the block's records (a pointer
                            //   at recordOffset) instead of holding them
  const char* note;         // what the rows do not say, or null
};

// ---- Operations ----
//
// Every operation an entry names is reached through one adapter of one
// signature, whatever the operation's own arguments: its Operation says
// what the adapter takes (a received text, a command code, records) and of
// which shape, so that tests, fuzz targets, the docs and the inspector call
// every build and read of every message through its entry.

// The objects an operation runs on: the console's or the agent's, and the
// relay server's.
struct Objects {
  CCltProtocol& client;
  CSrvProtocol& server;
};

// What an operation is for in its entry.
enum class Role : uint8_t {
  Build,   // builds the message (an entry may have several ways to build it)
  Read,    // the receiver's read of the message
  Follow,  // a further read of what the entry's read took in (a list of the hardware
           //   answer, the server's destinations)
};

// Which object runs it.
enum class Side : uint8_t { Client, Server };

// Where a read takes the message from.
enum class Input : uint8_t {
  None,      // a build: nothing (it builds in its object's own or working document)
  Document,  // its object's document, into which the caller has parsed the message (ParseInit)
  Text,      // the received text, Call::text, which it takes in itself
  After,     // the document as the entry's read left it
};

// What Call::records points to.
enum class Shape : uint8_t {
  None,     // nothing: the status (and for replies Call::result) is all
  Record,   // one record of Operation::recordSize bytes
  Item,     // one record, of the item numbered Call::item
  List,     // Call::count records of Operation::recordSize bytes each; a read passes back
            //   in Call::count how many it filled
  Values,   // a WStringArray, the values of the list Call::section
  Units,    // Call::count units of text (the read's capacity, NUL included); a receiver
            //   gives Operation::recordSize bytes
  Numbers,  // a DWordArray, of Call::count destinations
  Pair,     // two uint32_t: the range of the destinations Call::item and Call::item + 1
};

// One call of an operation. What a field means depends on the operation's
// Shape; fields that it does not use are ignored.
struct Call {
  const WChar* text = nullptr;     // the received message (Input::Text), NUL-terminated
  uint32_t length = 0;             //   and its length in units
  int32_t cmd = 0;                 // a build's command code (ignored where the code is fixed)
  uint32_t result = 0;             // a reply's result code: what a build writes, a read found
  uint32_t item = 0;               // the item number (Shape::Item), a destination (Shape::Pair)
  void* records = nullptr;         // see Shape
  uint32_t count = 0;              // see Shape; a read of the head passes back the
                                   //   destinations' count, which its follow-ups take
  const WChar* section = nullptr;  // the section of a list of values (Shape::Values)
};

struct Operation {
  const char* name;  // the operation's own name, as its diagnostic says it
  Role role;
  Side side;
  Input input;
  Shape shape;
  size_t recordSize;  // the size in bytes of one record (Shape::Units: of the buffer)
  uint8_t block;      // a follow-up: the block whose section holds what it reads
  // The adapter: calls the operation with what `call` holds and returns its
  // status, as the operation returns it. It reads texts of a record only
  // within their arrays (the operations it calls take NUL-terminated text:
  // an unterminated array is cut at its last unit), so that any bytes of a
  // record are safe.
  int32_t (*run)(Objects& objects, Call& call);
};

// The operations of a message on a record, uniformly: `item` is ignored by
// single-record messages and `cmd` where the code is fixed. Null when the
// message is not built, or not read, as one record of the working document.
struct RecordOps {
  int32_t (*set)(CCltProtocol& object, int32_t cmd, uint32_t item, void* record);
  int32_t (*get)(CCltProtocol& object, uint32_t item, void* record);
};

// The code that a reply carries: that of the message it answers.
struct Answers {
  bool any;             // it answers any command (the generic reply)
  const char* message;  // else the entry it answers, or null when it answers none
};

struct Message {
  const char* name;    // a stable identifier: "browser_policy"
  const char* title;   // words for people: "Browser policy"
  bool callerCommand;  // the caller chooses the command code
  int32_t cmd;         // else the code the message carries
  Direction direction;
  DocumentUsed document;
  bool hasResult;          // the envelope carries a result code
  bool sectionFromCaller;  // the caller names the (first) block's section
  const Block* blocks;
  size_t blockCount;
  const Operation* operations;  // its builds, its read and the read's follow-ups, in that order
  size_t operationCount;
  const char* record;  // the boundary record the typed operations take, or null
  size_t recordSize;
  RecordOps ops;
  Answers answers;        // a reply: it carries the code of the message it answers
  const void* example;    // records of the first build's type worth showing, or null
  uint32_t exampleCount;  //   and how many (built as that many items, or as a list of them)

  const Block* begin() const { return blocks; }
  const Block* end() const { return blocks + blockCount; }
  // The first operation of the role, or null.
  const Operation* First(Role role) const;
  const Operation* Build() const { return First(Role::Build); }
  const Operation* Read() const { return First(Role::Read); }
  // Whether it carries the code of the message it answers.
  bool CarriesAnsweredCode() const { return answers.any || answers.message != nullptr; }
};

// The whole catalogue, in a fixed order.
struct Catalogue {
  const Message* messages;
  size_t count;
  const Message* begin() const { return messages; }
  const Message* end() const { return messages + count; }
};
Catalogue Messages();

// The envelope's values, which every message carries (cmd, result in replies).
const Block& Envelope();

// The entry named `name`, or null.
const Message* FindMessage(const char* name);

// The follow-up of `message` that reads `block`, or null.
const Operation* BlockRead(const Message& message, const Block& block);

// The records that a build of an entry takes, laid out as its blocks say:
// its example when it has one, else storage of the build's record size (at
// least) in which `fill(block, record, n)` fills record number n of every
// block with rows: two of a block whose items the record holds (their count
// set to 2), one of a block that the record points to (kept here, the
// pointer and a count of 1 set), one otherwise.
class EntryRecords {
 public:
  template <class Fill>
  EntryRecords(const Message& entry, const Operation& build, Fill&& fill) {
    size_t size = std::max(entry.recordSize, build.recordSize);
    if (entry.example != nullptr) {
      const size_t bytes = build.recordSize * entry.exampleCount;
      storage_.assign(bytes / sizeof(uint64_t) + 1, 0);
      std::memcpy(storage_.data(), entry.example, bytes);
      return;
    }
    for (const Block& b : entry) {  // room for every block the record holds or points to
      if (b.table == nullptr) continue;
      size = std::max(size, b.byReference ? b.recordOffset + sizeof(void*)
                                          : b.recordOffset + b.recordSize * (b.maxItems ? 2 : 1));
      if (b.byReference || b.maxItems != 0) size = std::max(size, b.countOffset + b.countSize);
    }
    storage_.assign(size / sizeof(uint64_t) + 1, 0);
    unsigned char* record = static_cast<unsigned char*>(data());
    for (const Block& b : entry) {
      if (b.table == nullptr) continue;
      if (b.byReference) {
        referenced_.emplace_back(b.recordSize / sizeof(uint64_t) + 1, 0);
        void* records = referenced_.back().data();
        fill(b, static_cast<unsigned char*>(records), 0u);
        std::memcpy(record + b.recordOffset, &records, sizeof records);
        SetCount(record + b.countOffset, b.countSize, 1);
        continue;
      }
      const uint32_t copies = b.maxItems != 0 ? 2 : 1;
      for (uint32_t n = 0; n < copies; ++n)
        fill(b, record + b.recordOffset + n * b.recordSize, n);
      if (b.maxItems != 0) SetCount(record + b.countOffset, b.countSize, copies);
    }
  }
  void* data() { return storage_.data(); }
  // How many records the storage holds: the example's count, else 1.
  uint32_t count(const Message& entry) const {
    return entry.example != nullptr ? entry.exampleCount : 1;
  }

 private:
  static void SetCount(unsigned char* at, size_t width, uint32_t count) {
    const uint8_t count8 = static_cast<uint8_t>(count);
    const uint16_t count16 = static_cast<uint16_t>(count);
    std::memcpy(at,
                width == 1   ? static_cast<const void*>(&count8)
                : width == 2 ? static_cast<const void*>(&count16)
                             : static_cast<const void*>(&count),
                width);
  }
  std::vector<uint64_t> storage_;
  std::vector<std::vector<uint64_t>> referenced_;
};

// ---- The records of the operations that take no boundary record ----

// The lists of program control as ANSI text (SetProgCtlItemParam's second
// form, GetProgCtlParam): each list of at most 4,095 bytes and a NUL.
struct ProgramLists {
  uint8_t memList;
  bool control;
  char files[4096];
  char dirs[4096];
};

// A console message's destination list: its type and two values, two
// terminal numbers (SetDestParam) or the first and last address of one
// range, in network byte order (SetDestRangeParam).
struct RoutedValues {
  uint32_t type;  // the low 8 bits are the list's type
  uint32_t values[2];
};

// What the relay server reads of a console message's head
// (GetProtocolHeadInfo).
struct HeadValues {
  int32_t cmd;
  uint8_t type;
  uint32_t count;
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_CATALOGUE_CATALOGUE_H
