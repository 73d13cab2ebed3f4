#include "protocol/report.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "protocol/document.h"
#include "protocol/statuses.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {

namespace {

// A new entry at the end of `state`'s, from the spare ones when there are
// (their paths keep their storage); null when memory runs out.
DiagnosticEntry* AppendEntry(DiagnosticState& state) noexcept {
  std::vector<DiagnosticEntry>& entries = state.last.entries;
  try {
    if (state.spare.empty()) {
      entries.emplace_back();
    } else {
      entries.push_back(std::move(state.spare.back()));
      state.spare.pop_back();
      WString path = std::move(entries.back().path);
      path.clear();
      entries.back() = DiagnosticEntry();
      entries.back().path = std::move(path);
    }
  } catch (...) {
    return nullptr;
  }
  return &entries.back();
}

// AppendEntry while the call has room: the last place is the More entry's.
// A full diagnostic takes an entry that fails the call in place of its last
// entry when that one does not (the call's failure stays in view); anything
// else is left out and counted. Null when the entry is left out.
DiagnosticEntry* AddEntry(DiagnosticState& state, bool failing) noexcept {
  std::vector<DiagnosticEntry>& entries = state.last.entries;
  if (entries.size() < kMaxEntries - 1) {
    DiagnosticEntry* entry = AppendEntry(state);
    if (entry == nullptr) ++state.leftOut;
    return entry;
  }
  ++state.leftOut;
  if (!failing || entries.empty() || entries.back().effect == DiagnosticEffect::Failed)
    return nullptr;
  DiagnosticEntry& replaced = entries.back();
  WString path = std::move(replaced.path);
  path.clear();
  replaced = DiagnosticEntry();
  replaced.path = std::move(path);
  return &replaced;
}

}  // namespace

DiagnosticEntry* NewEntry(ProtocolDocument& doc, DiagnosticCause cause, DiagnosticEffect effect) {
  return NewEntry(doc.report, cause, effect);
}

DiagnosticEntry* NewEntry(DiagnosticState* state, DiagnosticCause cause, DiagnosticEffect effect) {
  if (state == nullptr) return nullptr;
  DiagnosticEntry* entry = AddEntry(*state, effect == DiagnosticEffect::Failed);
  if (entry == nullptr) return nullptr;
  entry->cause = cause;
  entry->effect = effect;
  return entry;
}

void SetPath(DiagnosticEntry& entry, const WString& prefix, const WChar* key) noexcept {
  try {
    entry.path = prefix;
    if (key != nullptr) entry.path += key;
  } catch (...) {
    entry.path.clear();
  }
}

void SetPath(DiagnosticEntry& entry, const WChar* path) noexcept {
  try {
    entry.path = path != nullptr ? path : VARO_W("");
  } catch (...) {
    entry.path.clear();
  }
}

namespace {

// The name of the element whose start or end tag begins at `offset`, or
// the empty text (a comment, a section, an instruction).
WString TagNameAt(const WString& text, uint32_t offset) {
  size_t first = static_cast<size_t>(offset) + 1;
  if (offset >= text.size() || text[offset] != '<') return WString();
  if (first < text.size() && text[first] == '/') ++first;
  size_t end = first;
  while (end < text.size() && text[end] > ' ' && text[end] != '>' && text[end] != '/' &&
         text[end] != '<' && text[end] != '=' && text[end] != '!' && text[end] != '?')
    ++end;
  return end > first && (first == offset + 1u || text[offset + 1] == '/')
             ? WString(text, first, end - first)
             : WString();
}

}  // namespace

void NoteParseProblems(const XmlDocument& doc, DiagnosticState* report) {
  if (report == nullptr) return;
  report->leftOut += doc.ProblemsLeftOut();
  const std::vector<XmlDocument::ParseProblem>& problems = doc.GetParseProblems();
  if (problems.empty()) return;
  const WString& text = doc.GetDocText();
  const auto nameOf = [&](const XmlDocument::ParseProblem& p) {
    if (p.kind == DiagnosticCause::Unterminated) return TagNameAt(text, p.offset);
    return p.nameLength != 0 && p.nameStart + static_cast<size_t>(p.nameLength) <= text.size()
               ? WString(text, p.nameStart, p.nameLength)
               : WString();
  };
  // The text was cut when its root was never ended or a token ran to its
  // end: say so first, naming the innermost element that was cut.
  const ElementPos root = doc.GetRecord(0).firstChild;
  const bool rootUnended = root != 0 && (doc.GetRecord(root).flags & REC_UNENDED) != 0;
  const XmlDocument::ParseProblem* innermost = nullptr;
  for (const XmlDocument::ParseProblem& p : problems)
    if (p.kind == DiagnosticCause::UnendedElement) innermost = &p;
  const bool cutInToken = problems.back().kind == DiagnosticCause::Unterminated;
  if (rootUnended || cutInToken) {
    if (DiagnosticEntry* e =
            NewEntry(report, DiagnosticCause::Truncated, DiagnosticEffect::Noted)) {
      if (innermost != nullptr) e->path = nameOf(*innermost);
      e->value = text.size();
      PlaceAt(*e, static_cast<uint32_t>(text.size()));
    }
  }
  // An element that starts inside one never ended is no second root, whatever
  // the partial index makes of it: only the unended element is worth a word.
  uint32_t firstUnended = DiagnosticEntry::kNowhere;
  for (const XmlDocument::ParseProblem& p : problems)
    if (p.kind == DiagnosticCause::UnendedElement && p.offset < firstUnended)
      firstUnended = p.offset;
  std::vector<const XmlDocument::ParseProblem*> ordered;
  ordered.reserve(problems.size());
  for (const XmlDocument::ParseProblem& p : problems)
    if (p.kind != DiagnosticCause::SecondRoot || p.offset < firstUnended) ordered.push_back(&p);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const XmlDocument::ParseProblem* a, const XmlDocument::ParseProblem* b) {
                     return a->offset < b->offset;
                   });
  for (const XmlDocument::ParseProblem* p : ordered) {
    DiagnosticEntry* e = NewEntry(report, p->kind, DiagnosticEffect::Noted);
    if (e == nullptr) continue;  // counted as left out
    e->path = nameOf(*p);
    PlaceAt(*e, p->offset);
  }
}

void StartDiagnostic(DiagnosticState& state, const char* operation) noexcept {
  state.last.operation = operation;
  state.last.status = PTC_OK;
  std::vector<DiagnosticEntry>& entries = state.last.entries;
  try {
    for (DiagnosticEntry& e : entries)
      state.spare.push_back(std::move(e));
  } catch (...) {  // what could not be kept is freed
  }
  entries.clear();  // keeps its storage: a clean call allocates nothing
  state.bytes = nullptr;
  state.byteCount = 0;
  state.utf8 = false;
  state.leftOut = 0;
  state.unplaced = false;
}

namespace {

DiagnosticCause CauseOfStatus(int32_t status) {
  const StatusRow* row = FindStatus(status);
  return row != nullptr && status != PTC_OK ? row->cause : DiagnosticCause::OutOfRange;
}

// Line and column (from 1) of a place of `doc`'s text, from its table of
// line starts (extended as far as the place, made anew for a new text).
void LineOf(ProtocolDocument& doc, DiagnosticEntry& e) {
  const WString& text = doc.xml.GetDocText();
  LineTable& table = doc.diagnostics.lines;
  if (table.textVersion != doc.xml.TextVersion()) {
    table.marks.clear();  // keeps its storage for the next text
    table.textVersion = doc.xml.TextVersion();
  }
  if (table.marks.empty()) table.marks.push_back({1, 0});
  const size_t block = e.offset / LineTable::kStride;
  const WChar* newline = nullptr;
  while (table.marks.size() <= block) {
    const LineTable::Mark from = table.marks.back();
    const size_t start = (table.marks.size() - 1) * LineTable::kStride;
    const uint32_t count =
        scan::CountNewlines(text.data() + start, text.data() + start + LineTable::kStride, newline);
    table.marks.push_back({from.line + count, newline != nullptr
                                                  ? static_cast<uint32_t>(newline - text.data()) + 1
                                                  : from.lineStart});
  }
  const LineTable::Mark mark = table.marks[block];
  const size_t start = block * LineTable::kStride;
  const uint32_t count = scan::CountNewlines(text.data() + start, text.data() + e.offset, newline);
  const uint32_t lineStart =
      newline != nullptr ? static_cast<uint32_t>(newline - text.data()) + 1 : mark.lineStart;
  e.line = mark.line + count;
  e.column = e.offset - lineStart + 1;
}

// Whether an entry has a place in `doc`'s text.
bool Placed(const DiagnosticEntry& e, const ProtocolDocument& doc) {
  return e.offset != DiagnosticEntry::kNowhere && e.offset <= doc.xml.GetDocText().size();
}

void PlaceAll(std::vector<DiagnosticEntry>& entries, ProtocolDocument& doc) {
  for (DiagnosticEntry& e : entries)
    if (Placed(e, doc)) LineOf(doc, e);
}

// The UTF-8 bytes of the character at text[i] (a pair taken whole, a lone
// half as U+FFFD, as the library's conversion writes them) into `out`;
// their count. `i` moves past the character.
size_t Utf8Of(const WChar* text, size_t units, size_t& i, unsigned char (&out)[4]) {
  uint32_t c = static_cast<uint32_t>(text[i++]) & 0xFFFF;
  if (c >= 0xD800 && c < 0xDC00 && i < units && (text[i] & 0xFC00) == 0xDC00) {
    c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i++]) & 0x3FF);
  } else if (c >= 0xD800 && c < 0xE000) {
    c = 0xFFFD;
  }
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  const size_t n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t k = n - 1; k > 0; --k, c >>= 6)
    out[k] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  out[0] = static_cast<unsigned char>(kLead[n] | c);
  return n;
}

// Whether `units` units of text, converted as the received bytes were,
// give back exactly the bytes at `bytes`; `*used` receives the bytes they
// take. Nothing is allocated (the diagnostic of a call that ran out of
// memory is placed too): the ANSI text is converted in pieces of at most
// kPiece units on the stack (never between the two halves of a pair), the
// UTF-8 one character at a time.
bool ConvertsBack(const WChar* text, size_t units, const char* bytes, size_t available, bool utf8,
                  size_t* used) {
  size_t taken = 0;
  if (utf8) {
    for (size_t i = 0; i < units;) {
      unsigned char piece[4];
      const size_t n = Utf8Of(text, units, i, piece);
      if (n > available - taken || std::memcmp(piece, bytes + taken, n) != 0) return false;
      taken += n;
    }
    *used = taken;
    return true;
  }
  constexpr size_t kPiece = 512;
  for (size_t done = 0; done < units;) {
    size_t n = std::min(kPiece, units - done);
    if (done + n < units && (text[done + n - 1] & 0xFC00) == 0xD800) --n;
    char piece[kPiece * 4];
    const size_t length = platform::WideToAnsi(text + done, n, piece, sizeof piece);
    if (length > sizeof piece || length > available - taken ||
        std::memcmp(piece, bytes + taken, length) != 0)
      return false;
    taken += length;
    done += n;
  }
  *used = taken;
  return true;
}

// The offset of every placed entry in the converted bytes, where the bytes
// up to it convert back exactly; -1 from the first place where they do not.
void PlaceInBytes(DiagnosticState& state, const ProtocolDocument& doc) {
  std::vector<DiagnosticEntry>& entries = state.last.entries;
  const WString& text = doc.xml.GetDocText();
  // The entries with a place, in text order: on the stack for the usual
  // few, on the heap past that.
  constexpr size_t kFew = 16;
  uint32_t few[kFew];
  std::vector<uint32_t> many;
  if (entries.size() > kFew) many.resize(entries.size());
  uint32_t* const first = entries.size() > kFew ? many.data() : few;
  uint32_t* placed = first;
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (Placed(entries[i], doc)) *placed++ = i;
  std::sort(first, placed,
            [&](uint32_t a, uint32_t b) { return entries[a].offset < entries[b].offset; });
  size_t bytes = 0;  // the bytes of text[0, unitsAt) in the received bytes
  uint32_t unitsAt = 0;
  for (const uint32_t* k = first; k != placed; ++k) {
    DiagnosticEntry& e = entries[*k];
    size_t used = 0;
    if (!ConvertsBack(text.data() + unitsAt, e.offset - unitsAt, state.bytes + bytes,
                      state.byteCount - bytes, state.utf8, &used))
      return;  // this one and every later one: -1
    bytes += used;
    unitsAt = e.offset;
    e.byteOffset = static_cast<int64_t>(bytes);
  }
}

}  // namespace

void FinishDiagnostic(DiagnosticState& state, int32_t status, ProtocolDocument& doc) noexcept {
  state.last.status = status;
  try {
    std::vector<DiagnosticEntry>& entries = state.last.entries;
    if (status != PTC_OK) {
      const bool explained =
          std::any_of(entries.begin(), entries.end(), [status](const DiagnosticEntry& e) {
            // A value too long for a read that goes on explains a buffer status.
            return e.effect == DiagnosticEffect::Failed ||
                   (status == PTC_ERR_BUFFER && e.cause == DiagnosticCause::TooLong);
          });
      if (!explained) {
        if (DiagnosticEntry* e = AddEntry(state, true)) {
          e->cause = CauseOfStatus(status);
          e->effect = DiagnosticEffect::Failed;
        }
      }
    }
    if (state.leftOut != 0) {
      if (DiagnosticEntry* e = AppendEntry(state)) {
        e->cause = DiagnosticCause::More;
        e->value = state.leftOut;
      }
    }
    if (entries.empty()) return;
    if (state.bytes != nullptr) PlaceInBytes(state, doc);
    if (&doc.diagnostics == &state && state.bytes == nullptr) {
      state.unplaced = true;  // placed when the diagnostic is read
      state.unplacedVersion = doc.xml.TextVersion();
    } else {
      PlaceAll(entries, doc);
    }
  } catch (...) {  // the positions are left out
  }
}

void PlaceEntries(ProtocolDocument& doc) noexcept {
  DiagnosticState& state = doc.diagnostics;
  if (!state.unplaced) return;
  state.unplaced = false;
  if (state.unplacedVersion != doc.xml.TextVersion()) return;  // no longer the text they stand in
  try {
    PlaceAll(state.last.entries, doc);
  } catch (...) {  // the lines are left out
  }
}

}  // namespace detail
}  // namespace varo
