// A structure-aware mutator for the targets whose input is a few control
// bytes followed by a message (params, get_ops, server). libFuzzer's byte
// mutations mostly break a message's markup, so that most runs stop at the
// parse; this mutator edits the message at the level of its elements
// instead: renames one, replaces a value, doubles, drops or moves an
// element, sets or removes a type attribute, adds a key of the wire, or
// swaps a number for one at a 32-bit edge; crossing two inputs splices an
// element of one into the other. The control bytes stay where the target's
// layout wants them and get a change of their own now and then. One input in
// eight gets libFuzzer's own mutation, so that the inputs that are no longer
// messages keep coming too.
//
// Built into the libFuzzer targets only (VARO_FUZZ_LIBFUZZER): the corpus
// replay links the targets without libFuzzer, which has no LLVMFuzzerMutate.
#ifndef VARO_FUZZ_MUTATOR_H
#define VARO_FUZZ_MUTATOR_H

#ifdef VARO_FUZZ_LIBFUZZER

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace varo_fuzz {
namespace mutate {

// Where a target's message begins in its input.
using MessageStartFn = size_t (*)(const uint8_t*, size_t);

using Random = std::minstd_rand;

inline size_t Pick(Random& random, size_t n) {
  return n == 0 ? 0 : static_cast<size_t>(random() % n);
}

// Element names: every section segment and key of the catalogue, the
// envelope's, items around the edges, and names that end on a character
// that ends a name token.
inline const std::vector<WString>& Names() {
  static const std::vector<WString> names = [] {
    std::vector<WString> out;
    for (const char* name :
         {"boot",   "ver",   "cmd",     "result", "data",   "param",          "dest",
          "item0",  "item1", "item2",   "item3",  "item10", "item4294967295", "item-1",
          "option", "a",     "item2;z", "item2!", "x.y",    "数据",           "a:b"})
      out.push_back(DecodeText(reinterpret_cast<const uint8_t*>(name), std::strlen(name)));
    const auto add = [&](const WChar* name) {
      if (name == nullptr || name[0] == 0) return;
      WString segment;
      for (const WChar* c = name;; ++c) {
        if (*c == '\\' || *c == 0) {
          if (!segment.empty() && std::find(out.begin(), out.end(), segment) == out.end())
            out.push_back(segment);
          segment.clear();
          if (*c == 0) break;
        } else {
          segment.push_back(*c);
        }
      }
    };
    const auto rows = [&](const varo::detail::Block& b) {
      add(b.section);
      if (b.table == nullptr) return;
      for (const varo::detail::Field& f : *b.table)
        add(f.key);
    };
    rows(varo::detail::Envelope());
    for (const varo::detail::Message& m : varo::detail::Messages())
      for (const varo::detail::Block& b : m)
        rows(b);
    return out;
  }();
  return names;
}

// Values: numbers at the edges of the fields' widths, addresses, references,
// long and double-byte text.
inline WString Value(Random& random) {
  static const char* const kValues[] = {"",
                                        "0",
                                        "1",
                                        "2",
                                        "-1",
                                        "255",
                                        "256",
                                        "65535",
                                        "65536",
                                        "2147483647",
                                        "2147483648",
                                        "-2147483648",
                                        "4294967295",
                                        "4294967296",
                                        "999999999999999",
                                        "9999999999999999",
                                        "0x1f",
                                        " 7 ",
                                        "12abc",
                                        "192.168.1.10",
                                        "255.255.255.255",
                                        "10.0.0.1.5",
                                        "1.2.3",
                                        "00:11:22:33:44:55",
                                        "a&lt;b",
                                        "&amp;",
                                        "&#x4E2D;",
                                        "&#0;",
                                        "&bogus;",
                                        "<![CDATA[<x>]]>",
                                        "中文",
                                        "true"};
  const size_t n = sizeof kValues / sizeof kValues[0];
  const size_t choice = Pick(random, n + 3);
  if (choice == n) return WString(1 + Pick(random, 600), WChar('x'));
  if (choice == n + 1) return WString(1 + Pick(random, 300), WChar(0x4E2D));
  if (choice == n + 2) return Wide(std::to_string(random()).c_str());
  return DecodeText(reinterpret_cast<const uint8_t*>(kValues[choice]),
                    std::strlen(kValues[choice]));
}

// The type letters of the parameter tree, and some that are not.
inline WString TypeAttribute(Random& random) {
  static const char* const kTypes[] = {"r", "s", "i", "f", "b", "o", "", "x", "1", "ss", "S"};
  return Wide(" type=\"") + Wide(kTypes[Pick(random, sizeof kTypes / sizeof kTypes[0])]) +
         Wide("\"");
}

// One element of a parsed message, as spans of its text.
struct Span {
  size_t begin;         // the '<' of the start tag
  size_t end;           // one past the element's last '>'
  size_t contentBegin;  // one past the start tag
  size_t contentEnd;    // the end tag's '<' (contentBegin for an empty element)
  size_t nameLength;
  bool leaf;    // no child elements
  bool closed;  // has an end tag
};

inline std::vector<Span> Spans(const WString& text) {
  std::vector<Span> out;
  CPtcXml doc;
  doc.SetDocText(text.c_str());
  if (doc.GetDocText() != text) return out;  // out of memory, or a NUL inside
  for (const varo::ElementPos pos : Elements(doc)) {
    const CPtcXml::ElementRecord r = doc.GetRecord(pos);
    if (r.length <= 0) continue;
    Span s;
    s.begin = r.offset;
    s.end = std::min(text.size(), s.begin + static_cast<size_t>(r.length));
    s.contentBegin = std::min(s.end, s.begin + r.startTagLength);
    s.contentEnd =
        r.endTagLength > 0 && s.end >= r.endTagLength ? s.end - r.endTagLength : s.contentBegin;
    if (s.contentEnd < s.contentBegin) s.contentEnd = s.contentBegin;
    s.nameLength = std::min(doc.GetElementName(pos).size(), s.contentBegin - s.begin);
    s.leaf = r.firstChild == 0;
    s.closed = r.endTagLength > 0;
    out.push_back(s);
  }
  return out;
}

// One edit of the message; false when it found nothing to edit.
inline bool EditOnce(WString& text, Random& random) {
  const std::vector<Span> spans = Spans(text);
  if (spans.empty()) return false;
  const Span& s = spans[Pick(random, spans.size())];
  switch (Pick(random, 9)) {
    case 0: {  // rename, in the start and the end tag
      const WString name = Names()[Pick(random, Names().size())];
      if (s.closed && s.contentEnd + 2 + s.nameLength <= s.end)
        text.replace(s.contentEnd + 2, s.nameLength, name);
      text.replace(s.begin + 1, s.nameLength, name);
      return true;
    }
    case 1:  // a new value
      if (!s.leaf || !s.closed) return false;
      text.replace(s.contentBegin, s.contentEnd - s.contentBegin, Value(random));
      return true;
    case 2:  // the element twice
      text.insert(s.end, Wide("\r\n") + text.substr(s.begin, s.end - s.begin));
      return true;
    case 3:  // no element
      text.erase(s.begin, s.end - s.begin);
      return true;
    case 4: {  // moved into or after another element
      const Span& to = spans[Pick(random, spans.size())];
      if (to.begin >= s.begin && to.begin < s.end) return false;  // into itself
      const WString element = text.substr(s.begin, s.end - s.begin);
      const size_t at = to.closed && Pick(random, 2) == 0 ? to.contentBegin : to.end;
      text.insert(at, element);
      text.erase(at < s.begin ? s.begin + element.size() : s.begin, element.size());
      return true;
    }
    case 5: {  // a type attribute: replaced, removed or added
      const WString tag = text.substr(s.begin, s.contentBegin - s.begin);
      const size_t type = tag.find(Wide(" type="));
      if (type != WString::npos) {
        size_t stop = type + 6;
        if (stop < tag.size() && (tag[stop] == '"' || tag[stop] == '\'')) {
          const size_t close = tag.find(tag[stop], stop + 1);
          stop = close == WString::npos ? stop : close + 1;
        }
        text.replace(s.begin + type, stop - type,
                     Pick(random, 3) == 0 ? WString() : TypeAttribute(random));
        return true;
      }
      size_t at = s.contentBegin - 1;  // the start tag's '>'
      if (at > s.begin && text[at - 1] == '/') --at;
      text.insert(at, TypeAttribute(random));
      return true;
    }
    case 6: {  // a new key of the wire
      if (!s.closed) return false;
      const WString name = Names()[Pick(random, Names().size())];
      const WString element = Wide("<") + name + TypeAttribute(random) + Wide(">") + Value(random) +
                              Wide("</") + name + Wide(">");
      text.insert(Pick(random, 2) == 0 ? s.contentBegin : s.contentEnd, element);
      return true;
    }
    case 7: {  // a number of the content at an edge
      for (size_t i = s.contentBegin; i < s.contentEnd; ++i) {
        if (text[i] < '0' || text[i] > '9') continue;
        size_t j = i;
        while (j < s.contentEnd && text[j] >= '0' && text[j] <= '9')
          ++j;
        text.replace(i, j - i, Value(random));
        return true;
      }
      return false;
    }
    default: {  // the content of another element
      const Span& from = spans[Pick(random, spans.size())];
      if (!s.leaf || !s.closed) return false;
      text.replace(s.contentBegin, s.contentEnd - s.contentBegin,
                   text.substr(from.contentBegin, from.contentEnd - from.contentBegin));
      return true;
    }
  }
}

// Writes `prefix` and `text` into `data`; false when they do not fit.
inline bool Store(const std::string& prefix, const WString& text, uint8_t* data, size_t maxSize,
                  size_t& size) {
  const std::string bytes = prefix + EncodeText(text);
  if (bytes.size() > maxSize) return false;
  std::memcpy(data, bytes.data(), bytes.size());
  size = bytes.size();
  return true;
}

inline size_t Mutate(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                     MessageStartFn messageStart) {
  Random random(seed);
  const size_t start = std::min(size, messageStart(data, size));
  if (size == 0 || Pick(random, 8) == 0) return LLVMFuzzerMutate(data, size, maxSize);
  std::string prefix(reinterpret_cast<const char*>(data), start);
  if (start > 0 && Pick(random, 6) == 0) {  // a control byte changed
    uint8_t& b = reinterpret_cast<uint8_t&>(prefix[Pick(random, start)]);
    b = Pick(random, 2) == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(b + 1);
  }
  WString text = DecodeText(data + start, size - start);
  bool edited = false;
  for (size_t n = 1 + Pick(random, 3), tries = 0; n > 0 && tries < 8; ++tries)
    if (EditOnce(text, random)) {
      edited = true;
      --n;
    }
  if (!edited || !Store(prefix, text, data, maxSize, size))
    return LLVMFuzzerMutate(data, size, maxSize);
  return size;
}

// The first input with an element of the second spliced in (into or after
// one of its elements); the first input's control bytes.
inline size_t CrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                        uint8_t* out, size_t maxOutSize, unsigned seed,
                        MessageStartFn messageStart) {
  Random random(seed);
  const size_t start1 = std::min(size1, messageStart(data1, size1));
  const size_t start2 = std::min(size2, messageStart(data2, size2));
  WString text = DecodeText(data1 + start1, size1 - start1);
  const WString other = DecodeText(data2 + start2, size2 - start2);
  const std::vector<Span> into = Spans(text);
  const std::vector<Span> from = Spans(other);
  size_t size = 0;
  if (!into.empty() && !from.empty()) {
    const Span& f = from[Pick(random, from.size())];
    const Span& t = into[Pick(random, into.size())];
    text.insert(t.closed && Pick(random, 2) == 0 ? t.contentBegin : t.end,
                other.substr(f.begin, f.end - f.begin));
    if (Store(std::string(reinterpret_cast<const char*>(data1), start1), text, out, maxOutSize,
              size))
      return size;
  }
  // Not two messages: the first input's control bytes and message, then the second's.
  size = std::min(maxOutSize, size1);
  std::memcpy(out, data1, size);
  const size_t more = std::min(maxOutSize - size, size2 - start2);
  std::memcpy(out + size, data2 + start2, more);
  return size + more;
}

}  // namespace mutate
}  // namespace varo_fuzz

// The custom mutator and cross-over of a target whose message begins at
// `messageStart(data, size)`.
#define VARO_FUZZ_MESSAGE_MUTATOR(messageStart)                                                 \
  extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,         \
                                            unsigned seed) {                                    \
    return varo_fuzz::mutate::Mutate(data, size, maxSize, seed, messageStart);                  \
  }                                                                                             \
  extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,               \
                                              const uint8_t* data2, size_t size2, uint8_t* out, \
                                              size_t maxOutSize, unsigned seed) {               \
    return varo_fuzz::mutate::CrossOver(data1, size1, data2, size2, out, maxOutSize, seed,      \
                                        messageStart);                                          \
  }

#else
#define VARO_FUZZ_MESSAGE_MUTATOR(messageStart)
#endif  // VARO_FUZZ_LIBFUZZER

#endif  // VARO_FUZZ_MUTATOR_H
