// The parser's fast path, written once for every instruction set: parser.cpp
// includes this file once for each, inside a namespace that names its block
// steps `Ops` (vector_ops.h), the AVX2 one inside VARO_AVX2_BEGIN and
// VARO_AVX2_END. So this file has no include guard, and it defines nothing
// with external linkage.
//
// It takes the start-tag shapes the protocol itself writes, <n>, <n/>,
// <n type="x"> and <n type="x"/> (and start tags with other attributes),
// the end tag that closes the innermost open element, written </n>, the
// character data between them, the declaration and comments, and writes
// the records straight into the store; at anything else it stops and hands
// over to the general steps, which stay the reference: what it does is
// exactly what they would do (a test and a fuzz target compare the two).
// Every block it reads lies inside the text: it works only while kRoom
// units are left before the end; there, the end tags and the character
// data are read a unit at a time, up to the terminator.

// A name of at most this many units (then a stop) is read a block at a time.
constexpr int32_t kMaxName = 32;
// What one step may read past the '<' it starts at: a name, its end or its
// type attribute (ten units), or an end tag's name and its '>'; and, from
// the end of a start tag (at most kMaxName + 12 units on), a block of
// content.
constexpr int32_t kRoom = kMaxName + 32;

// The units of a start tag's name: the units before the first that
// StopsName, or -1 when there is none among the first kMaxName.
inline int32_t NameLength(const Ops& ops, const WChar* name) {
  for (int32_t k = 0; k < kMaxName; k += Ops::kUnits) {
    const uint32_t stops = ops.Stops(name + k);
    if (stops != 0) return k + static_cast<int32_t>(scan::LowestBit(stops) / 2);
  }
  return -1;
}

// Whether the n units at a and b are the same (n at most kMaxName).
inline bool SameUnits(const WChar* a, const WChar* b, int32_t n) {
  int32_t k = 0;
  for (; n - k > Ops::kUnits; k += Ops::kUnits)  // whole blocks
    if (Ops::Equal(a + k, b + k) != Ops::kAllUnits) return false;
  const uint32_t want = Ops::kAllUnits >> (2 * (Ops::kUnits - (n - k)));
  return (Ops::Equal(a + k, b + k) & want) == want;
}

// The units ` type="` of the protocol's attribute (a block's worth).
const WChar kTypeAttribute[16] = {' ', 't', 'y', 'p', 'e', '=', '"'};

// The length of a start tag whose name (of n units) ends at `tail`, when the
// tag is one the protocol writes: <n>, <n/>, <n type="x"> or <n type="x"/>
// for a unit x that is no quote; `empty` tells the last two apart. 0 for any
// other tag.
inline int32_t ProtocolTag(const WChar* tail, int32_t n, bool& empty) {
  empty = false;
  if (tail[0] == '>') return n + 2;
  if (tail[0] == '/') {
    empty = true;
    return tail[1] == '>' ? n + 3 : 0;
  }
  if ((Ops::Equal(tail, kTypeAttribute) & 0x3FFF) != 0x3FFF || tail[7] == '"' || tail[7] == 0 ||
      tail[8] != '"')
    return 0;
  if (tail[9] == '>') return n + 11;
  empty = true;
  return tail[9] == '/' && tail[10] == '>' ? n + 12 : 0;
}

// The first unit at or after `i` that is x, y or z, a block at a time while
// a whole block lies inside the text (before `end`); -1 past that.
inline int32_t FindAny(const WChar* text, int32_t i, int32_t end, WChar x, WChar y, WChar z) {
  for (; end - i >= Ops::kUnits; i += Ops::kUnits) {
    const uint32_t hits = Ops::AnyOf(text + i, x, y, z);
    if (hits != 0) return i + static_cast<int32_t>(scan::LowestBit(hits) / 2);
  }
  return -1;
}

// The length of any other start tag whose name ends at `i` (at white space),
// with its attributes read as the general scanner reads them: up to the
// first '>' outside a value, where '=' (but right after another '=') starts
// a value that a quote opens and only the same quote closes, white space
// may stand before it, and any other unit starts an unquoted one; `empty`
// for the "/>" of an empty element. 0 when the tag does not end before the
// last whole block of the text, or holds a NUL: the general steps take it.
inline int32_t AttributeTag(const WChar* text, int32_t p, int32_t i, int32_t end, bool& empty) {
  const int32_t history = i;  // the units before it are forgotten
  for (;;) {
    i = FindAny(text, i, end, '>', '=', 0);
    if (i < 0 || text[i] == 0) return 0;
    if (text[i] == '>') break;
    if (i - 1 >= history && text[i - 1] == '=') {  // '=' right after '=' starts no value
      ++i;
      continue;
    }
    WChar c = text[++i];
    while (IsXmlSpace(c))
      c = text[++i];
    if (c == '"' || c == '\'') {
      i = FindAny(text, i + 1, end, c, 0, 0);
      if (i < 0 || text[i] == 0) return 0;
      ++i;
      continue;
    }
    if (c == '>') break;
    if (c == 0 || end - i < 2) return 0;
    ++i;  // the first unit of an unquoted value
  }
  const WChar last = i - 1 >= history ? text[i - 1] : 0;
  const WChar before = i - 2 >= history ? text[i - 2] : 0;
  empty = last == '/' && (i - 2 < history || IsXmlSpace(before) || before == '\'' || before == '"');
  return i + 1 - p;
}

// The units ahead of a start tag's name that one step takes '<' and NUL
// from: two blocks, which lie inside the text wherever a step may start.
constexpr int32_t kAhead = 2 * Ops::kUnits;
static_assert(1 + kAhead <= kRoom, "the blocks ahead of a name lie inside the text");

// The units among the kAhead from `p` that are '<' or NUL, two bits a unit.
inline uint64_t LtOrNulAhead(const Ops& ops, const WChar* p) {
  return ops.LtOrNul(p) | static_cast<uint64_t>(ops.LtOrNul(p + Ops::kUnits)) << (2 * Ops::kUnits);
}

// The character data at s.p: the units up to the next '<' or NUL, a block
// at a time while a whole block lies inside the text.
inline int32_t SkipData(const Ops& ops, const WChar* text, int32_t p, int32_t end) {
  for (; end - p >= Ops::kUnits; p += Ops::kUnits) {
    const uint32_t hits = ops.LtOrNul(text + p);
    if (hits != 0) return p + static_cast<int32_t>(scan::LowestBit(hits) / 2);
  }
  while (p < end && text[p] != '<' && text[p] != 0)
    ++p;
  return p;
}

// The end of the processing instruction or comment at p ("<?" or "<!--"),
// where the general scanner ends it: past the first '>' that stands at
// `from` or later (and past offset `minimum`) after the units of `close`
// ("?" or "--", of `closeLength`). 0 when a NUL comes first or no such '>'
// lies before the last whole block of the text: the general steps take it.
inline int32_t MarkupEnd(const WChar* text, int32_t from, int32_t end, int32_t minimum,
                         const WChar* close, int32_t closeLength) {
  for (int32_t i = from;; ++i) {
    i = FindAny(text, i, end, '>', 0, 0);
    if (i < 0 || text[i] == 0) return 0;
    bool closed = i > minimum;
    for (int32_t k = 0; closed && k < closeLength; ++k)
      closed = text[i - closeLength + k] == close[k];
    if (closed) return i + 1;
  }
}

// The units that end a processing instruction and a comment before their '>'.
const WChar kInstructionClose[] = {'?'};
const WChar kCommentClose[] = {'-', '-'};

// Past the markup at p that is neither a start nor an end tag, when it is a
// processing instruction (the declaration) or a comment that ends before
// the last whole block: the general steps make no record of either. 0 for
// anything else (a CDATA section, a document type declaration, an error).
inline int32_t SkipMarkup(const WChar* text, int32_t p, int32_t end, WChar lead) {
  if (lead == '?') return MarkupEnd(text, p + 2, end, 2, kInstructionClose, 1);
  if (lead == '!' && text[p + 2] == '-' && text[p + 3] == '-')
    return MarkupEnd(text, p + 4, end, 3, kCommentClose, 2);
  return 0;
}

// Closes the innermost open element by the end tag </n> at p, which repeats
// its name; returns where the end tag ends.
inline int32_t CloseInnermost(ElementRecord* records, const OpenElement* stack, int32_t p,
                              size_t& depth, ElementPos& open) {
  const OpenElement& top = stack[--depth];
  ElementRecord& rec = records[top.pos];
  const int32_t after = p + top.nameLength + 3;
  rec.length = after - static_cast<int32_t>(rec.offset);
  rec.endTagLength = static_cast<uint32_t>(top.nameLength + 3);
  open = rec.parent;
  return after;
}

// The last units of the text, where no whole block is left: the character
// data and the end tags that close the innermost open element, written
// </n>, each unit read only once the one before it is known not to be the
// terminator (a name holds none). Returns where it stopped: at the end of
// the text or at anything else, which the general steps take.
inline int32_t CloseAtEnd(const WChar* text, int32_t p, ElementRecord* records,
                          const OpenElement* stack, size_t& depth, ElementPos& open) {
  for (;;) {
    while (text[p] != '<' && text[p] != 0)
      ++p;
    if (text[p] == 0 || text[p + 1] != '/' || depth == 0) return p;
    const OpenElement& top = stack[depth - 1];
    const WChar* name = text + top.nameStart;
    const int32_t n = top.nameLength;
    int32_t k = 0;
    while (k < n && text[p + 2 + k] == name[k])
      ++k;
    if (k < n || text[p + 2 + n] != '>') return p;
    p = CloseInnermost(records, stack, p, depth, open);
  }
}

// Kept whole: the fast path's one loop, its state in locals (see below).
// NOLINTNEXTLINE(readability-function-size)
inline FastStop FastRun(FastState& s) {
  // The state lives in locals while the loop runs (the records' stores could
  // otherwise alias the counts), and goes back into `s` when it stops.
  const WChar* const text = s.text;
  const int32_t end = s.length;
  ElementRecord* const records = s.records;
  OpenElement* const stack = s.stack;
  const int32_t capacity = s.capacity;
  const size_t stackCapacity = s.stackCapacity;
  const int32_t last = end - kRoom;  // the last '<' a step may start at
  const Ops ops;
  int32_t p = s.p;
  int32_t used = s.used;
  size_t depth = s.depth;
  ElementPos open = s.open;
  FastStop stop = FastStop::General;
  for (;;) {
    if (text[p] != '<') {
      // Most often the line break between two tags: two units, looked at
      // one by one (sooner known than a block's mask).
      if (text[p] == '\r' && text[p + 1] == '\n' && text[p + 2] == '<')
        p += 2;
      else
        p = SkipData(ops, text, p, end);
      if (text[p] != '<') break;  // the end of the text (or a NUL in it)
    }
    if (p > last) {
      p = CloseAtEnd(text, p, records, stack, depth, open);
      break;
    }
    const WChar lead = text[p + 1];
    if (lead == '/') {  // </n> closing the innermost open element
      if (depth == 0) break;
      const OpenElement& top = stack[depth - 1];
      const int32_t n = top.nameLength;
      if (n > kMaxName || text[p + 2 + n] != '>' ||
          !SameUnits(text + p + 2, text + top.nameStart, n))
        break;
      p = CloseInnermost(records, stack, p, depth, open);
      continue;
    }
    if (!scan::StartsElementName(lead)) {
      const int32_t after = SkipMarkup(text, p, end, lead);
      if (after == 0) break;
      p = after;
      continue;
    }
    const int32_t n = NameLength(ops, text + p + 1);
    if (n < 0) break;
    bool empty;
    int32_t length = ProtocolTag(text + p + 1 + n, n, empty);
    if (length == 0 && IsXmlSpace(text[p + 1 + n]))
      length = AttributeTag(text, p, p + 1 + n, end, empty);
    if (length == 0) break;
    if (used == capacity) {
      stop = FastStop::GrowRecords;
      break;
    }
    if (!empty && depth == stackCapacity) {
      stop = FastStop::GrowStack;
      break;
    }
    const ElementPos r = used++;
    NewChildRecord(records, r, open, static_cast<uint32_t>(p), length);
    const int32_t content = p + length;
    if (empty) {
      p = content;
      continue;
    }
    // A value, or nothing, then the element's own end tag (the common
    // element: <n type="x">value</n>): closed at once, never pushed.
    // A value of one unit, the most common, is seen without a mask; a
    // longer one ends at the first '<' among the units ahead of the name,
    // whose mask is made from the start tag's position alone, not from its
    // length (which is known only after the name's end is).
    bool found = true;
    int32_t at = content + 1;
    if (text[content] == '<' || text[content] == 0 || text[at] != '<') {
      const int32_t from = length - 1;  // the content's unit among those from p + 1
      const uint64_t ahead = from < kAhead ? LtOrNulAhead(ops, text + p + 1) >> (2 * from) : 0;
      if (ahead != 0) {
        at = content + static_cast<int32_t>(scan::LowestBit64(ahead) / 2);
      } else {
        // A long tag (attributes) may end where no whole block is left.
        const uint32_t hits = content <= last ? ops.LtOrNul(text + content) : 0;
        found = hits != 0;
        at = found ? content + static_cast<int32_t>(scan::LowestBit(hits) / 2) : content;
      }
    }
    if (found && at <= last && text[at] == '<' && text[at + 1] == '/' && text[at + 2 + n] == '>' &&
        SameUnits(text + at + 2, text + p + 1, n)) {
      ElementRecord& rec = records[r];
      rec.length = at + n + 3 - p;
      rec.endTagLength = static_cast<uint32_t>(n + 3);
      p = at + n + 3;
      continue;
    }
    stack[depth++] = {p + 1, n, r, 0};
    open = r;
    p = at;  // past the character data seen
  }
  if (s.first == 0 && used > s.used) s.first = s.used;  // the first record made
  s.p = p;
  s.used = used;
  s.depth = depth;
  s.open = open;
  return stop;
}
