// The destination list data\\dest of a console message and the summary of
// the server's reply, on which the relay server's operations are built.
//
// A part of the protocol document (protocol/document.h): it works on the
// document's XML engine, walks to the list with the parameter tree's paths
// and records into the diagnostic of the call in progress on the document.
#ifndef VARO_PROTOCOL_DEST_LIST_H
#define VARO_PROTOCOL_DEST_LIST_H

#include <cstdint>

#include "protocol/param_tree.h"
#include "protocol/report.h"
#include "varo/types.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class DestinationList {
 public:
  DestinationList(XmlDocument& xml, ParamTree& params, DiagnosticState* const& report)
      : xml_(xml), params_(params), report_(report) {}
  DestinationList(const DestinationList&) = delete;
  DestinationList& operator=(const DestinationList&) = delete;

  // ---- Destination list data\dest ----
  // Removes the first data\dest element, if there is one.
  void RemoveDest();
  // Text of destination `index` (from 0): PTC_ERR_PATH without a list,
  // PTC_ERR_NODE beyond its end, PTC_ERR_BUFFER when it does not fit.
  [[nodiscard]] int32_t GetDest(int32_t index, WChar* buffer, int32_t capacity);
  // Moves to the destination after the current child of the list (the first
  // one right after FindPath of the list) and copies its text with a NUL.
  // PTC_ERR_NODE when there is none, PTC_ERR_BUFFER (buffer untouched) when
  // the text has `capacity` characters or more. `buffer` must not be null.
  [[nodiscard]] int32_t ReadNextDest(WChar* buffer, int32_t capacity);
  // Reads the `count` destinations after the list's current child (right
  // after FindDestList: from the first) and appends each as the server's
  // number to `values`: the reads and the statuses of ReadNextDest one after
  // the other, a missing one noted (NoteNoPosition); the first failing
  // status ends it. The last destination read becomes the current child.
  [[nodiscard]] int32_t ReadDestNumbers(uint32_t count, DWordArray& values);
  // Appends data\summary with total and succ; PTC_ERR_PATH without data.
  [[nodiscard]] int32_t SetSummary(uint32_t total, uint32_t succ);
  // Destination type and count; PTC_ERR_PATH (as the result) without a list.
  uint32_t GetDestInfo(uint8_t& destType);
  // FindPath of the list; PTC_ERR_PATH, noted in the diagnostic, without one.
  [[nodiscard]] int32_t FindDestList();
  // Notes that destination `index` is not in the list (of however many it holds).
  void NoteNoPosition(int64_t index);

 private:
  XmlDocument& xml_;
  ParamTree& params_;
  DiagnosticState* const& report_;
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_DEST_LIST_H
