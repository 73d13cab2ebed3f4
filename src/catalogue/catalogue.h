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

#include <cstddef>
#include <cstdint>

#include "protocol/fields.h"

class CCltProtocol;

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
  uint8_t countSize;        // with maxItems: the width in bytes of the record's count of items
  size_t countOffset;       //   and where it lies in the operation's record
  const char* operation;    // the operation that reads this block, when it has one of its own
  const char* note;         // what the rows do not say, or null
};

// The operations of a message on a record, uniformly: `item` is ignored by
// single-record messages and `cmd` where the code is fixed. Null when the
// message is not built, or not read, as one record.
struct RecordOps {
  int32_t (*set)(CCltProtocol& object, int32_t cmd, uint32_t item, void* record);
  int32_t (*get)(CCltProtocol& object, uint32_t item, void* record);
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
  const char* setOperation;  // the operation that builds it, or null
  const char* getOperation;  // the operation that reads it, or null
  const char* record;        // the record the operations take, or null
  size_t recordSize;
  RecordOps ops;

  const Block* begin() const { return blocks; }
  const Block* end() const { return blocks + blockCount; }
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

}  // namespace detail
}  // namespace varo

#endif  // VARO_CATALOGUE_CATALOGUE_H
