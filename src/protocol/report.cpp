#include "protocol/report.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/platform.h"
#include "protocol/document.h"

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
    entries.emplace_back();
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
  state.last.entries.clear();  // keeps its storage: a clean call allocates nothing
  state.bytes = nullptr;
  state.byteCount = 0;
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

// Line and column (from 1) of every placed entry, and its byte offset in
// the converted bytes, in one pass over the text.
void Locate(DiagnosticState& state, const WString& text) {
  std::vector<DiagnosticEntry>& entries = state.last.entries;
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].offset != DiagnosticEntry::kNowhere && entries[i].offset <= text.size())
      order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return entries[a].offset < entries[b].offset; });
  uint32_t line = 1, lineStart = 0, scanned = 0;
  uint64_t bytes = 0;  // bytes of text[0, bytesAt) in the code page
  uint32_t bytesAt = 0;
  for (uint32_t i : order) {
    DiagnosticEntry& e = entries[i];
    for (; scanned < e.offset; ++scanned)
      if (text[scanned] == '\n') {
        ++line;
        lineStart = scanned + 1;
      }
    e.line = line;
    e.column = e.offset - lineStart + 1;
    if (state.bytes != nullptr) {
      // The bytes of the units before it, converted back: exact for bytes
      // that convert without replacement.
      bytes += platform::WideToAnsi(text.data() + bytesAt, e.offset - bytesAt, nullptr, 0);
      bytesAt = e.offset;
      e.byteOffset = static_cast<int64_t>(bytes);
    }
  }
}

}  // namespace

void FinishDiagnostic(DiagnosticState& state, int32_t status, const WString& text) noexcept {
  state.last.status = status;
  try {
    std::vector<DiagnosticEntry>& entries = state.last.entries;
    if (status != PTC_OK) {
      const bool explained = std::any_of(
          entries.begin(), entries.end(),
          [](const DiagnosticEntry& e) { return e.effect == DiagnosticEffect::Failed; });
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
    if (!entries.empty()) Locate(state, text);
  } catch (...) {  // the positions are left out
  }
}

}  // namespace detail
}  // namespace varo
