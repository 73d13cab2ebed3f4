#include "protocol/report.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "protocol/document.h"
#include "xml/scanner_simd.h"

namespace varo {
namespace detail {

DiagnosticEntry* NewEntry(ProtocolDocument& doc, DiagnosticCause cause, DiagnosticEffect effect) {
  DiagnosticState* state = doc.report;
  if (state == nullptr) return nullptr;
  std::vector<DiagnosticEntry>& entries = state->last.entries;
  if (entries.size() >= kMaxEntries) {
    state->truncated = true;
    return nullptr;
  }
  try {
    if (state->spare.empty()) {
      entries.emplace_back();
    } else {
      entries.push_back(std::move(state->spare.back()));
      state->spare.pop_back();
      WString path = std::move(entries.back().path);
      path.clear();
      entries.back() = DiagnosticEntry();
      entries.back().path = std::move(path);
    }
  } catch (...) {  // the entry is left out, never the call
    state->truncated = true;
    return nullptr;
  }
  DiagnosticEntry& entry = entries.back();
  entry.cause = cause;
  entry.effect = effect;
  return &entry;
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

void NoteParseProblems(ProtocolDocument& doc) {
  if (doc.report == nullptr) return;
  const std::vector<XmlDocument::ParseProblem>& problems = doc.GetParseProblems();
  if (problems.empty()) return;
  const WString& text = doc.GetDocText();
  const auto nameOf = [&](const XmlDocument::ParseProblem& p) {
    return p.nameLength != 0 && p.nameStart + static_cast<size_t>(p.nameLength) <= text.size()
               ? WString(text, p.nameStart, p.nameLength)
               : WString();
  };
  // The text was cut when its root was never ended or a token ran to its
  // end: say so first, naming what was cut.
  const ElementPos root = doc.GetRecord(0).firstChild;
  const bool rootUnended = root != 0 && (doc.GetRecord(root).flags & REC_UNENDED) != 0;
  const XmlDocument::ParseProblem* innermost = nullptr;
  for (const XmlDocument::ParseProblem& p : problems)
    if (p.kind == DiagnosticCause::UnendedElement) innermost = &p;
  const bool cutInToken = problems.back().kind == DiagnosticCause::Unterminated;
  if (rootUnended || cutInToken) {
    if (DiagnosticEntry* e = NewEntry(doc, DiagnosticCause::Truncated, DiagnosticEffect::Noted)) {
      if (cutInToken) {
        e->field = problems.back().word;
      } else if (innermost != nullptr) {
        e->path = nameOf(*innermost);
      }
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
    DiagnosticEntry* e = NewEntry(doc, p->kind, DiagnosticEffect::Noted);
    if (e == nullptr) return;
    e->path = nameOf(*p);
    e->field = p->word;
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
  state.truncated = false;
}

namespace {

DiagnosticCause CauseOfStatus(int32_t status) {
  switch (status) {
    case PTC_ERR_PARAM:
      return DiagnosticCause::NullArgument;
    case PTC_ERR_BUFFER:
      return DiagnosticCause::BufferTooSmall;
    case PTC_ERR_MEMORY:
      return DiagnosticCause::OutOfMemory;
    case PTC_ERR_CMD:
      return DiagnosticCause::WrongCommand;
    case PTC_ERR_NODE:
      return DiagnosticCause::NotWellFormed;
    case PTC_ERR_SEGMENT:
      return DiagnosticCause::OddIndex;
    case PTC_ERR_CONVERT:
      return DiagnosticCause::CannotConvert;
    case PTC_ERR_PATH:
    case PTC_ERR_MISSING:
    case PTC_ERR_ITEM:
      return DiagnosticCause::Absent;
    default:
      return DiagnosticCause::OutOfRange;
  }
}

// The UTF-8 bytes of `units` units (a surrogate half counts 2 of its pair's 4).
uint64_t Utf8Length(const WChar* text, size_t units) {
  uint64_t bytes = 0;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t c = text[i];
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;
  }
  return bytes;
}

// Line and column (from 1) of every placed entry, and its byte offset in
// the converted bytes, in one pass over the text.
void Locate(DiagnosticState& state, const XmlDocument& doc) {
  const WString& text = doc.GetDocText();
  std::vector<DiagnosticEntry>& entries = state.last.entries;
  // The entries with a place, in text order: on the stack for the usual
  // few, on the heap past that.
  constexpr size_t kFew = 16;
  uint32_t few[kFew];
  std::vector<uint32_t> many;
  if (entries.size() > kFew) many.resize(entries.size());
  uint32_t* const first = entries.size() > kFew ? many.data() : few;
  uint32_t* placed = first;
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].offset != DiagnosticEntry::kNowhere && entries[i].offset <= text.size())
      *placed++ = i;
  std::sort(first, placed,
            [&](uint32_t a, uint32_t b) { return entries[a].offset < entries[b].offset; });
  uint32_t line = 1, lineStart = 0, scanned = 0;
  DiagnosticState::LineMark& mark = state.mark;
  if (first != placed && mark.textVersion == doc.TextVersion() &&
      mark.offset <= entries[*first].offset) {
    line = mark.line;
    lineStart = mark.lineStart;
    scanned = mark.offset;
  }
  uint64_t bytes = 0;  // bytes of text[0, bytesAt) in the code page
  uint32_t bytesAt = 0;
  for (const uint32_t* k = first; k != placed; ++k) {
    DiagnosticEntry& e = entries[*k];
    const WChar* last = nullptr;
    line += scan::CountNewlines(text.data() + scanned, text.data() + e.offset, last);
    if (last != nullptr) lineStart = static_cast<uint32_t>(last - text.data()) + 1;
    scanned = e.offset;
    e.line = line;
    e.column = e.offset - lineStart + 1;
    if (state.bytes != nullptr) {
      // The bytes of the units before it, converted back: exact for bytes
      // that convert without replacement.
      bytes += state.utf8
                   ? Utf8Length(text.data() + bytesAt, e.offset - bytesAt)
                   : platform::WideToAnsi(text.data() + bytesAt, e.offset - bytesAt, nullptr, 0);
      bytesAt = e.offset;
      e.byteOffset = static_cast<int64_t>(bytes);
    }
  }
  mark = {doc.TextVersion(), scanned, line, lineStart};
}

}  // namespace

void FinishDiagnostic(DiagnosticState& state, int32_t status, const XmlDocument& doc) noexcept {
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
      if (!explained && entries.size() < kMaxEntries) {
        entries.emplace_back();
        entries.back().cause = CauseOfStatus(status);
        entries.back().effect = DiagnosticEffect::Failed;
      }
    }
    if (state.truncated) {
      entries.emplace_back();
      entries.back().cause = DiagnosticCause::More;
    }
    if (!entries.empty()) Locate(state, doc);
  } catch (...) {  // the positions are left out
  }
}

}  // namespace detail
}  // namespace varo
