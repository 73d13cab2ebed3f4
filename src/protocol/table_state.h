// What the table engine (protocol/fields.h) keeps in a document between
// calls: the plans it makes once per table, the room of the item prefix it
// forms, and the item list the last item-level builder left. Plans hold
// nothing of the document's elements; the continuation is checked against
// the text's version before it is used.
#ifndef VARO_PROTOCOL_TABLE_STATE_H
#define VARO_PROTOCOL_TABLE_STATE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xml/document.h"

namespace varo {
namespace detail {

struct Field;

struct TableState {
  // ---- The write plan of the last table written in one splice ----
  // The plan of the table `table` (WriteFields), made once for its first
  // item and kept for the next: the rows written in one splice and their
  // tags. Holds nothing of the document.
  struct TablePlan {
    const void* table = nullptr;       // the table's first row; null: no plan
    size_t rows = 0;                   // the table's row count
    bool batch = false;                // the table's keys can be written in one splice
    std::vector<const Field*> fields;  // the written rows, in order
    XmlDocument::TypedChildrenPlan children;
  };
  TablePlan writePlan;

  // ---- What the table reader keeps (fields.cpp) ----
  // One row as the read plan takes it: a number of 1 to `digits` plain
  // decimal digits that the field holds as it is (at most `widest`) is
  // stored at once; `digits` 0: the row's general read.
  // Its key, of at most 16 units, is compared with a child's name two blocks
  // of eight units at a time (`key` padded with NUL, `mask` the key's units
  // in a block compare's mask of the two); a longer key unit by unit.
  struct RowPlan {
    uint32_t widest;
    uint8_t digits;
    uint8_t keyLength;  // 0: longer than 16 units
    uint32_t mask;
    WChar key[16];
  };
  // For the tables read most recently: whether every key is a plain name and
  // no two are alike, so that a read may take the rows in the order of the
  // children, and then how it takes each row (made once per table).
  struct ReadPlan {
    const void* fields = nullptr;
    size_t count = 0;
    bool inOrder = false;
    std::vector<RowPlan> rows;
  };
  static constexpr int kReadPlans = 8;
  ReadPlan readPlans[kReadPlans];
  int nextReadPlan = 0;
  // The item prefix ("prm_ie\item3\") an item read forms, kept for its room.
  WString itemPrefix;

  // The item list the last item-level builder left (SetItem): while the
  // text is as it left it (its TextVersion, unique in the process), the
  // next item of the same list continues that message without a second look.
  struct Continuation {
    uint64_t version = ~uint64_t{0};
    int32_t cmd = 0;
    const WChar* section = nullptr;
  };
  Continuation continued;
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_TABLE_STATE_H
