// Structural checks of a document's element index, for tests.
//
// CheckIndex walks the index from the document record through its links (never
// over the whole record store: removed elements leave retired records behind)
// and verifies every rule that ties a record to the text and to its relatives.
// SameIndex compares two indexes in document order, Shape and Dump print one
// for expectations and failure messages. Every walk is iterative, so documents
// nested a million deep are fine.
#ifndef VARO_TESTS_SUPPORT_INDEX_CHECK_H
#define VARO_TESTS_SUPPORT_INDEX_CHECK_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/document.h"
#include "varo/codepage.h"
#include "varo/codes.h"
#include "varo/ptc_xml.h"
#include "varo/types.h"
#include "xml/document.h"

namespace varo_test {

using Pos = varo::ElementPos;
using Record = varo::detail::ElementRecord;
// The engine's own document, whose records the checks read as they are.
using Doc = varo::detail::XmlDocument;

// ---- Wide text for messages ----

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, CR and LF stay as they are.
inline std::string ToUtf8(const varo::WChar* text, size_t length) {
  return varo::WideToUtf8(text, length);
}

inline std::string ToUtf8(const varo::WString& text) {
  return ToUtf8(text.data(), text.size());
}

// At most `limit` units of the text, CR and LF written as \r and \n.
inline std::string Excerpt(const varo::WString& text, size_t limit = 240) {
  std::string out;
  for (char c : ToUtf8(text.data(), text.size() < limit ? text.size() : limit)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

// ---- Walking the index ----

// Calls visit(pos, depth) for the document record (depth 0) and then for each
// element reachable from it, in document order; visit returns false to stop.
// Follows only links to positions inside the store and visits at most one
// element per used record, so a broken index cannot make it run away. Returns
// false when it had to stop at a bad link or a cycle.
template <class Visit>
bool WalkIndex(const Doc& doc, Visit&& visit) {
  const int32_t used = doc.GetUsedRecords();
  if (used < 1) return false;
  if (!visit(Pos{0}, size_t{0})) return true;
  std::vector<Pos> path{0};  // ancestors of `pos`, the document record first
  Pos pos = doc.GetRecord(0).firstChild;
  int64_t visited = 0;
  while (pos != 0) {
    if (pos < 0 || pos >= used || ++visited >= used) return false;
    if (!visit(pos, path.size())) return true;
    if (doc.GetRecord(pos).firstChild != 0) {
      path.push_back(pos);
      pos = doc.GetRecord(pos).firstChild;
      continue;
    }
    // Next sibling, or climb to the nearest ancestor that has one.
    while (pos != 0) {
      const Pos next = doc.GetRecord(pos).nextSibling;
      if (next != 0) {
        pos = next;
        break;
      }
      pos = path.back();
      path.pop_back();
    }
  }
  return true;
}

inline std::string FlagText(uint32_t flags) {
  std::string out;
  if (flags & REC_FIRST_CHILD) out += 'F';
  if (flags & REC_UNENDED) out += 'U';
  if (flags & REC_PARSE_ERROR) out += 'P';
  const uint32_t other = flags & ~(REC_FIRST_CHILD | REC_UNENDED | REC_PARSE_ERROR);
  if (other != 0) {
    std::ostringstream hex;
    hex << "+0x" << std::hex << other;
    out += hex.str();
  }
  return out;
}

// Tag name of an element whose offset may be broken: "?" when it lies outside the text.
inline std::string SafeName(const Doc& doc, Pos pos) {
  if (pos == 0) return "#document";
  if (doc.GetRecord(pos).offset >= doc.GetDocText().size()) return "?";
  return ToUtf8(doc.GetElementName(pos));
}

// The text (shortened) and one line per element, indented by depth:
// "pos name offset+length s<start tag> e<end tag> flags".
inline std::string Dump(const Doc& doc, size_t maxLines = 200) {
  std::ostringstream out;
  out << "text (" << doc.GetDocText().size() << " units): \"" << Excerpt(doc.GetDocText())
      << "\"\n";
  size_t lines = 0;
  size_t skipped = 0;
  const bool complete = WalkIndex(doc, [&](Pos pos, size_t depth) {
    if (lines == maxLines) {
      ++skipped;
      return true;
    }
    ++lines;
    const Record& r = doc.GetRecord(pos);
    out << std::string(2 * (depth < 20 ? depth : 20), ' ') << '#' << pos << ' '
        << SafeName(doc, pos) << ' ' << r.offset << '+' << r.length << " s" << r.startTagLength
        << " e" << r.endTagLength;
    if (r.flags != 0) out << ' ' << FlagText(r.flags);
    out << '\n';
    return true;
  });
  if (skipped != 0) out << "... " << skipped << " more elements\n";
  if (!complete) out << "(walk stopped at a link outside the store or a cycle)\n";
  return out.str();
}

// The tree as names: siblings separated by spaces, children in brackets, '!'
// after an element that carries REC_UNENDED. "<a><b><c/></a>" gives "a[b! c]".
inline std::string Shape(const Doc& doc) {
  std::string out;
  size_t depth = 0;
  WalkIndex(doc, [&](Pos pos, size_t d) {
    if (pos == 0) return true;
    if (d > depth) {
      if (depth != 0) out += '[';
    } else {
      out.append(depth - d, ']');
      out += ' ';
    }
    depth = d;
    out += SafeName(doc, pos);
    if (doc.GetRecord(pos).flags & REC_UNENDED) out += '!';
    return true;
  });
  if (depth > 1) out.append(depth - 1, ']');
  return out;
}

// ---- The checks ----

namespace detail {

class IndexChecker {
 public:
  explicit IndexChecker(const Doc& doc)
      : doc_(doc), text_(doc.GetDocText()), used_(doc.GetUsedRecords()) {}

  ::testing::AssertionResult Run() {
    if (used_ < 1) {
      Fail(0, "the store holds no document record");
      return ::testing::AssertionFailure() << failure_;
    }
    const bool complete = WalkIndex(doc_, [this](Pos pos, size_t) {
      ++order_;
      return pos == 0 ? CheckDocument() && CheckChildren(0) : CheckElement(pos);
    });
    if (failure_.empty() && !complete) Fail(0, "the walk met a cycle or a bad link");
    if (failure_.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure_ << "\n" << Dump(doc_);
  }

 private:
  // Records the first violation; returns false so that the walk stops.
  bool Fail(Pos pos, const std::string& rule) {
    if (!failure_.empty()) return false;
    std::ostringstream out;
    out << "index rule broken at ";
    if (pos == 0) {
      out << "the document record";
    } else {
      const Record& r = doc_.GetRecord(pos);
      out << "element #" << order_ - 1 << " in document order (pos " << pos << ", '"
          << SafeName(doc_, pos) << "' at offset " << r.offset << ")";
    }
    out << ": " << rule;
    failure_ = out.str();
    return false;
  }

  bool InStore(Pos pos) const { return pos > 0 && pos < used_; }
  int64_t End(const Record& r) const { return int64_t{r.offset} + r.length; }
  bool CharAt(int64_t offset, varo::WChar c) const {
    return offset >= 0 && offset < static_cast<int64_t>(text_.size()) &&
           text_[static_cast<size_t>(offset)] == c;
  }

  bool CheckDocument() {
    const Record& r = doc_.GetRecord(0);
    if (r.offset != 0) return Fail(0, "offset is not 0");
    if (r.length < 0 || static_cast<size_t>(r.length) != text_.size())
      return Fail(0, "length " + std::to_string(r.length) + " is not the text length " +
                         std::to_string(text_.size()));
    if (r.startTagLength != 0 || r.endTagLength != 0) return Fail(0, "tag lengths are not 0");
    if ((r.flags & ~REC_PARSE_ERROR) != 0)
      return Fail(0, "flags other than REC_PARSE_ERROR: " + FlagText(r.flags));
    return true;
  }

  bool CheckElement(Pos pos) {
    if (!doc_.IsLivePos(pos)) return Fail(pos, "linked element is not a live position");
    const Record& r = doc_.GetRecord(pos);
    if (!CharAt(r.offset, '<')) return Fail(pos, "offset does not point at '<'");
    if (r.length <= 0 || End(r) > static_cast<int64_t>(text_.size()))
      return Fail(pos, "length " + std::to_string(r.length) + " runs past the text");
    if (!CharAt(End(r) - 1, '>')) return Fail(pos, "last character is not '>'");
    if (r.startTagLength < 3 || r.startTagLength > static_cast<uint32_t>(r.length))
      return Fail(pos, "start-tag length " + std::to_string(r.startTagLength) +
                           " does not fit the element");
    if (!CharAt(int64_t{r.offset} + r.startTagLength - 1, '>'))
      return Fail(pos, "start tag does not end with '>'");
    if ((r.flags & ~(REC_FIRST_CHILD | REC_UNENDED)) != 0)
      return Fail(pos, "unexpected flag bits: " + FlagText(r.flags));
    if (r.endTagLength > 0) {
      if (r.flags & REC_UNENDED) return Fail(pos, "unended element has an end tag");
      const int64_t endTag = End(r) - r.endTagLength;
      if (r.endTagLength < 3 || endTag < int64_t{r.offset} + r.startTagLength)
        return Fail(pos,
                    "end-tag length " + std::to_string(r.endTagLength) + " overlaps the start tag");
      if (!CharAt(endTag, '<') || !CharAt(endTag + 1, '/'))
        return Fail(pos, "end tag does not start with \"</\"");
    } else if (static_cast<uint32_t>(r.length) != r.startTagLength) {
      return Fail(pos, "element without end tag is longer than its start tag");
    } else if (!(r.flags & REC_UNENDED) && !CharAt(End(r) - 2, '/')) {
      return Fail(pos, "element without end tag and without REC_UNENDED is not \"<name/>\"");
    }
    if (static_cast<int64_t>(r.offset) <= lastOffset_)
      return Fail(pos, "offset does not grow in document order");
    lastOffset_ = r.offset;
    return CheckChildren(pos);
  }

  // The child list of `parent`: links both ways, flags, order and containment.
  bool CheckChildren(Pos parent) {
    const Record& p = doc_.GetRecord(parent);
    if (p.firstChild == 0) return true;
    const int64_t contentStart = int64_t{p.offset} + p.startTagLength;
    const int64_t contentEnd = End(p) - p.endTagLength;
    Pos prev = 0;
    Pos child = p.firstChild;
    for (int32_t count = 0; child != 0; ++count) {
      if (!InStore(child))
        return Fail(parent, (prev != 0 ? "next-sibling link of child pos " + std::to_string(prev)
                                       : std::string("first-child link")) +
                                " points at " + std::to_string(child) +
                                ", outside the record store");
      if (count >= used_) return Fail(parent, "child list does not end");
      const Record& c = doc_.GetRecord(child);
      const std::string which = "child pos " + std::to_string(child) + " ('" +
                                SafeName(doc_, child) + "' at offset " + std::to_string(c.offset) +
                                ")";
      if (c.parent != parent)
        return Fail(parent, which + " has parent link " + std::to_string(c.parent));
      if (prev == 0 && !(c.flags & REC_FIRST_CHILD))
        return Fail(parent, which + " is the first child but lacks REC_FIRST_CHILD");
      if (prev != 0 && (c.flags & REC_FIRST_CHILD))
        return Fail(parent, which + " is a later child but carries REC_FIRST_CHILD");
      if (c.offset < contentStart || End(c) > contentEnd)
        return Fail(parent, which + " lies outside the parent's content [" +
                                std::to_string(contentStart) + ", " + std::to_string(contentEnd) +
                                "]");
      if (prev != 0) {
        if (c.prevSibling != prev)
          return Fail(parent, which + " has previous link " + std::to_string(c.prevSibling) +
                                  " instead of " + std::to_string(prev));
        if (End(doc_.GetRecord(prev)) > c.offset)
          return Fail(parent, which + " starts before its previous sibling ends");
      }
      prev = child;
      child = c.nextSibling;
    }
    const Pos last = doc_.GetRecord(p.firstChild).prevSibling;
    if (last != prev)
      return Fail(parent, "previous link of the first child is " + std::to_string(last) +
                              ", not the last child " + std::to_string(prev));
    return true;
  }

  const Doc& doc_;
  const varo::WString& text_;
  const int32_t used_;
  int64_t lastOffset_ = -1;
  int64_t order_ = 0;  // elements visited, the document record included
  std::string failure_;
};

// One element as SameIndex compares it.
struct Entry {
  size_t depth;
  uint32_t offset;
  int32_t length;
  uint32_t startTagLength;
  uint32_t endTagLength;
  uint32_t flags;
  Pos pos;

  bool operator==(const Entry& o) const {
    return depth == o.depth && offset == o.offset && length == o.length &&
           startTagLength == o.startTagLength && endTagLength == o.endTagLength && flags == o.flags;
  }
};

inline bool Entries(const Doc& doc, std::vector<Entry>& out) {
  return WalkIndex(doc, [&](Pos pos, size_t depth) {
    const Record& r = doc.GetRecord(pos);
    const uint32_t flags = pos == 0 ? r.flags & ~REC_PARSE_ERROR : r.flags;
    out.push_back(Entry{depth, r.offset, r.length, r.startTagLength, r.endTagLength, flags, pos});
    return true;
  });
}

inline std::string Describe(const Doc& doc, const Entry& e) {
  std::ostringstream out;
  out << "pos " << e.pos << " '" << SafeName(doc, e.pos) << "' depth " << e.depth << ' ' << e.offset
      << '+' << e.length << " s" << e.startTagLength << " e" << e.endTagLength << " flags "
      << (e.flags != 0 ? FlagText(e.flags) : "-");
  return out.str();
}

}  // namespace detail

// Every rule of the index, checked from the document record through the links.
// Reports the first violation with the element's document-order number, its
// position and the rule, followed by a dump of the index.
inline ::testing::AssertionResult CheckIndex(const Doc& doc) {
  return detail::IndexChecker(doc).Run();
}

// The two trees have the same shape and the same offsets, lengths, tag lengths
// and flags, element by element in document order; REC_PARSE_ERROR on the
// document record is not compared.
inline ::testing::AssertionResult SameIndex(const Doc& a, const Doc& b) {
  std::vector<detail::Entry> ea;
  std::vector<detail::Entry> eb;
  if (!detail::Entries(a, ea) || !detail::Entries(b, eb))
    return ::testing::AssertionFailure() << "an index cannot be walked\nfirst:\n"
                                         << Dump(a) << "second:\n"
                                         << Dump(b);
  const size_t common = ea.size() < eb.size() ? ea.size() : eb.size();
  size_t i = 0;
  while (i < common && ea[i] == eb[i])
    ++i;
  if (i == common && ea.size() == eb.size()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "indexes differ at element #" << i << " in document order (" << ea.size()
          << " against " << eb.size() << " records)\n";
  failure << "  first:  " << (i < ea.size() ? detail::Describe(a, ea[i]) : "(none)") << '\n';
  failure << "  second: " << (i < eb.size() ? detail::Describe(b, eb[i]) : "(none)") << '\n';
  return failure << "first:\n" << Dump(a) << "second:\n" << Dump(b);
}

// The same for the public documents, through the engine's document they hold.
inline std::string Dump(const CPtcXml& doc, size_t maxLines = 200) {
  return Dump(varo::detail::Own(doc).xml, maxLines);
}
inline std::string Shape(const CPtcXml& doc) {
  return Shape(varo::detail::Own(doc).xml);
}
inline ::testing::AssertionResult CheckIndex(const CPtcXml& doc) {
  return CheckIndex(varo::detail::Own(doc).xml);
}
inline ::testing::AssertionResult SameIndex(const CPtcXml& a, const CPtcXml& b) {
  return SameIndex(varo::detail::Own(a).xml, varo::detail::Own(b).xml);
}

}  // namespace varo_test

#endif  // VARO_TESTS_SUPPORT_INDEX_CHECK_H
