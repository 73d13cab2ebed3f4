// The typed parameter tree below data\param of a document, and the paths
// from the root that the reads walk (FindPath, CountChildren).
//
// A part of the protocol document (protocol/document.h): it works on the
// document's XML engine and records into the diagnostic of the call in
// progress on the document.
#ifndef VARO_PROTOCOL_PARAM_TREE_H
#define VARO_PROTOCOL_PARAM_TREE_H

#include <cstddef>
#include <cstdint>

#include "protocol/report.h"
#include "xml/child_positions.h"
#include "xml/document.h"

namespace varo {
namespace detail {

class ParamTree {
 public:
  // `report` is where the document's call in progress records (it may change
  // between calls, the reference stays).
  ParamTree(XmlDocument& xml, DiagnosticState* const& report) : xml_(xml), report_(report) {}
  ParamTree(const ParamTree&) = delete;
  ParamTree& operator=(const ParamTree&) = delete;

  // Escapes markup characters as entities (true) or turns them back (false).
  static WString EscapeValue(const WChar* text, bool toEntities);
  // Appends the escaped form of `length` units of a value to `out`.
  static void AppendEscapedValue(const WChar* text, size_t length, WString& out);
  // Writes the same escaped form to `out` and returns its end. `out` needs
  // room for kEscapedUnitsPerUnit units per unit of the value and 8 more.
  static WChar* WriteEscapedValue(const WChar* text, size_t length, WChar* out);
  static constexpr size_t kEscapedUnitsPerUnit = 8;  // '<' as "&amp;lt;"
  // Where a value of `length` units stops travelling as it is: the offset of
  // the first unit that its reader would not give back (a NUL, half a
  // surrogate pair, a character the ANSI code page lacks, entity text that
  // the read's unescaping turns into its character), or kCarried.
  static constexpr size_t kCarried = ~size_t{0};
  static size_t FirstUnitNotCarried(const WChar* text, size_t length);
  // Whether `length` units form an XML name (NameStartChar, then NameChar);
  // `bad` receives the offset of the first unit that does not fit there.
  static bool IsXmlName(const WChar* name, size_t length, size_t& bad);
  // Whether every backslash-separated segment of `path` is an XML name (an
  // empty segment is none); notes NotAName for the path when not.
  bool CheckNames(const WChar* path);
  bool CheckNames(const WChar* path, size_t length);
  // Whether `name` (null: the empty name) is one XML name; notes it when not.
  bool CheckName(const WChar* name);
  // Writes a typed value at data\param\<path>, creating branches; PTC_OK,
  // PTC_ERR_PARAM (nothing written) when a segment is no XML name, or
  // PTC_ERR_MEMORY (nothing written) when the text would pass kMaxTextUnits.
  [[nodiscard]] int32_t SetParam(const WChar* path, uint8_t type, const WChar* text);
  [[nodiscard]] int32_t SetParamInt(const WChar* path, int32_t value);
  [[nodiscard]] int32_t SetParamBool(const WChar* path, bool flag);
  [[nodiscard]] int32_t SetParamString(const WChar* path, const WChar* text);
  [[nodiscard]] int32_t SetParamBranch(const WChar* path);
  // Makes the element at a full path (from the root's children) current; the
  // last segment's occurrence number `index` counts from 0. PTC_ERR_PATH if absent.
  [[nodiscard]] int32_t FindPath(const WChar* path, int32_t index);
  // Reads the value at data\param\<path> into `buffer` (capacity in units, NUL
  // included). PTC_ERR_PATH if absent; PTC_ERR_BUFFER (buffer untouched) if
  // the value does not fit.
  [[nodiscard]] int32_t GetParam(const WChar* path, uint8_t& type, WChar* buffer, int32_t capacity);
  // Number of child elements at a full path; 0 when the path does not exist.
  uint32_t CountChildren(const WChar* path);
  // Number of child elements of the current element, whose last child then
  // becomes the current child (as CountChildren leaves them).
  uint32_t CountChildrenHere();
  // Makes `child`, a live element with a parent, the current child of its
  // parent, which becomes the current element (as a search that found it).
  void SelectChildAt(ElementPos child);
  // Name, type and raw value of child number `index` of data\param\<section>.
  [[nodiscard]] int32_t GetParamChild(const WChar* section, int32_t index, WChar* name,
                                      int32_t nameCapacity, uint8_t& type, WChar* value,
                                      int32_t valueCapacity);

  // ---- Building blocks of the record tables ----
  // A value's parent, found or made once for all the keys of an item. The
  // results are exactly those of GetParam and SetParam at `prefix` + key.
  // `prefix` is empty or ends with a backslash ("prm_ie\item3\").
  //
  // The element that GetParam of `prefix` + key walks to before the key; 0
  // when one of its segments is absent.
  ElementPos FindParamBranch(const WChar* prefix);
  // FindParamBranch, remembered until the element structure changes.
  ElementPos CachedParamBranch(const WString& prefix);
  // GetParam of the child `key` of `branch`, without the type: PTC_OK,
  // PTC_ERR_PATH (no branch or no such child) or PTC_ERR_BUFFER.
  [[nodiscard]] int32_t ReadParamValue(ElementPos branch, const WChar* key, WChar* buffer,
                                       int32_t capacity);
  // The same for a plain key (no unit after its first among " =/[]") of
  // `keyLength` units whose name hash is known.
  [[nodiscard]] int32_t ReadParamValue(ElementPos branch, const WChar* key, size_t keyLength,
                                       uint32_t keyHash, WChar* buffer, int32_t capacity);
  // The value of the element at pos as GetParam reads it (0: PTC_ERR_PATH).
  [[nodiscard]] int32_t ReadElementValue(ElementPos pos, WChar* buffer, int32_t capacity);
  // The branches that SetParam of `prefix` + key creates or finds; returns the last.
  ElementPos MakeParamBranch(const WChar* prefix);
  // SetParam's write of `key` below `branch` (made by MakeParamBranch).
  [[nodiscard]] int32_t WriteParamValue(ElementPos branch, const WChar* key, uint8_t type,
                                        const WChar* text);
  // The same for a plain key whose name hash is known, and a value of
  // `textLength` units (not necessarily NUL-terminated).
  [[nodiscard]] int32_t WriteParamValue(ElementPos branch, const WChar* key, size_t keyLength,
                                        uint32_t keyHash, uint8_t type, const WChar* text,
                                        size_t textLength);

  // After an allocation failed inside an operation (see
  // ProtocolDocument::Recover): forgets the remembered branch and positions,
  // whose structure may be gone, and wipes the value buffers, which may
  // hold a password. Allocates nothing.
  void Forget() noexcept;
  // The n-th child cache that FindPath keeps, for the destination list's reads.
  ChildPositions& Positions() { return positions_; }

 private:
  bool RoomForValue(size_t keyLength, size_t valueLength) const;
  // The branch of `prefix` when it differs from the remembered branch's path
  // in its last segment only: that segment looked up among the children of
  // the remembered branch's parent, exactly as the walk from the root would
  // find it (and leaving the navigation as it would). False when the
  // shortcut does not apply.
  bool SiblingBranch(const WString& prefix, ElementPos& pos);
  // Walks the segments of a parameter path as FindPath does; see param_tree.cpp.
  bool WalkSegments(const WChar*& rest);
  // WriteParamValue once the key has been searched for: `found` tells
  // whether the branch already has it (it is then the current child).
  [[nodiscard]] int32_t WriteFoundValue(bool found, const WChar* key, size_t keyLength,
                                        uint8_t type, const WChar* text, size_t textLength);
  // Reads the element's data, unescaped, into the caller's buffer.
  [[nodiscard]] int32_t HandOverValue(ElementPos pos, WChar* buffer, int32_t capacity);
  // Notes a name given to write (`length` units) that is no XML name.
  void NoteNotAName(const WChar* given, size_t length, size_t bad);
  // Notes the references of the element's value that resolve to nothing:
  // by looking at its text, or `count` of them, the first at `first`.
  void NoteBadReferences(ElementPos pos);
  void NoteBadReference(ElementPos pos, uint64_t count, const WChar* first);
  // The path below data\param of the element at pos (its name elsewhere).
  WString ParamPathOf(ElementPos pos);

  XmlDocument& xml_;
  DiagnosticState* const& report_;

  // Buffers reused between calls; the value buffers are wiped after each use,
  // since a value may be a password.
  struct Buffers {
    WString path;     // parameter paths being formed
    WString value;    // values being read
    WString spare;    // a second value buffer
    WString escaped;  // a value being written, escaped
  };
  Buffers buffers_;
  // The last resolved parameter branch, valid while the structure version holds.
  struct BranchCache {
    WString path;
    ElementPos pos = 0;
    uint64_t version = ~uint64_t{0};
    size_t split = 0;  // where the path's last segment starts (see SiblingBranch)
  };
  BranchCache branch_;
  // The n-th child that FindPath and GetDest reach, without a walk per call.
  ChildPositions positions_;
};

}  // namespace detail
}  // namespace varo

#endif  // VARO_PROTOCOL_PARAM_TREE_H
