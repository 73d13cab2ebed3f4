// The typed reads of every entry, and what their diagnostics say (see check.h).
#include "check.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

#include "catalogue_view.h"
#include "platform/platform.h"
#include "protocol/envelope.h"
#include "xml/numbers.h"

namespace varo_msg {
namespace {

using varo::DiagnosticEffect;
using varo::DiagnosticEntry;
using varo::detail::Layout;
using varo::detail::Root;

// Where `e` stands in the input's bytes, or -1 when the input does not say.
int64_t ByteOf(const Piece* piece, const DiagnosticEntry& e) {
  if (piece == nullptr) return -1;
  if (e.byteOffset >= 0)  // the entry's own text says it when the message starts the input
    return piece->offset == 0 ? -1 : static_cast<int64_t>(piece->offset) + e.byteOffset;
  if (e.offset == DiagnosticEntry::kNowhere) return -1;
  const std::vector<uint32_t>& places = UnitBytes(*piece);
  if (e.offset >= places.size()) return -1;
  return static_cast<int64_t>(piece->offset + places[e.offset]);
}

// ", at line L, column C (offset O)" of a unit offset in the message, and
// ", byte B of the input" where the input places it.
std::string Place(const Message& m, const Piece* piece, uint32_t offset) {
  uint32_t line = 0, column = 0;
  LineColumn(m.text, offset, line, column);
  std::string text = ", at line " + std::to_string(line) + ", column " + std::to_string(column) +
                     " (offset " + std::to_string(offset) + ")";
  DiagnosticEntry placed;
  placed.offset = offset;
  const int64_t byte = ByteOf(piece, placed);
  if (byte >= 0) text += ", byte " + std::to_string(byte) + " of the input";
  return text;
}

// What a read needs and where its findings go.
struct Context {
  const Message& m;
  const CatalogueEntry& entry;
  const Piece* piece;
  CCltProtocol& clt;
  CSrvProtocol& srv;
  std::vector<uint64_t>& storage;  // the records a read fills, kept from read to read
  bool parsed;                     // clt holds the message, parsed
  CheckReport report;

  const WChar* Text() const { return m.text.c_str(); }
  uint32_t Length() const { return static_cast<uint32_t>(m.text.empty() ? 0 : m.text.size()); }

  // Reports the diagnostic of the last call on `object`.
  void Collect(const CPtcXml& object, const std::string& label) {
    const varo::Diagnostic& d = object.LastDiagnostic();
    report.reads.push_back(label + ": " + StatusName(d.status));
    bool failedEntry = false;
    for (const DiagnosticEntry& e : d.entries) {
      Severity s = e.effect == DiagnosticEffect::Failed  ? Severity::Error
                   : e.effect == DiagnosticEffect::Noted ? Severity::Note
                                                         : Severity::Warning;
      // A key that no sender writes is absent as a rule: a note.
      const bool unwritten = e.cause == varo::DiagnosticCause::Absent && Unwritten(e);
      if (s == Severity::Warning && unwritten) s = Severity::Note;
      failedEntry = failedEntry || s == Severity::Error;
      std::string text = label + ": " + varo::FormatDiagnosticEntry(e);
      if (unwritten) text += " (a key the sender does not write)";
      const int64_t byte = ByteOf(piece, e);
      if (byte >= 0) text += ", byte " + std::to_string(byte) + " of the input";
      report.findings.push_back({s, text});
    }
    if (d.status != PTC_OK && !failedEntry)
      report.findings.push_back({Severity::Error, label + " fails: " + StatusName(d.status) + " (" +
                                                      varo::DescribeOutcome(d) + ")"});
  }

  // Whether the entry's value is a row of the entry that no builder writes.
  bool Unwritten(const DiagnosticEntry& e) const {
    // A row is recognised by its record member and by the path ending in its key: for "home_page",
    // the last nine characters of "data\param\prm_ie\item1\home_page". The first such row decides,
    // and an entry that fits none counts as written.
    const std::string path = Utf8(e.path);
    for (const Block& b : entry)
      if (b.table != nullptr)
        for (const Field& f : *b.table) {
          const std::string key = Utf8(f.key);
          if (std::string(f.member) == e.field && path.size() >= key.size() &&
              path.compare(path.size() - key.size(), key.size(), key) == 0)
            return !f.written;
        }
    return false;
  }
};

// The children of the section of a block in the message (the parameters
// themselves for an empty section, the first section for a caller's one).
const std::vector<Node>* SectionNodes(const Message& m, const Block& b) {
  const std::vector<Node>* nodes = &m.params;
  if (b.section == nullptr) return m.params.empty() ? nullptr : &m.params.front().children;
  WString part;
  const WString section = b.section;
  // The loop runs one step past the last unit, so the end closes a part just as a backslash does.
  // For "a\b", step 1 descends into a and step 3 into b.
  for (size_t i = 0; i <= section.size(); ++i) {
    if (i < section.size() && section[i] != '\\') {
      part.push_back(section[i]);
      continue;
    }
    // An empty section stops here on the first step and yields the parameters themselves.
    if (part.empty()) break;
    const std::vector<Node>* next = nullptr;
    // There is no early exit, so when siblings share a name the last one is followed. A name that
    // is not found ends the search with null, unlike a section that exists but has no children.
    for (const Node& n : *nodes)
      if (n.name == part) next = &n.children;
    if (next == nullptr) return nullptr;
    nodes = next;
    part.clear();
  }
  return nodes;
}

// The item numbers that the message holds below a block's section; the
// first number of the layout when it holds none, so that the read says why.
std::vector<uint32_t> ItemNumbers(const Message& m, const Block& b) {
  std::vector<uint32_t> out;
  if (const std::vector<Node>* nodes = SectionNodes(m, b))
    for (const Node& n : *nodes)
      if (n.name.size() > 4 && n.name.compare(0, 4, VARO_W("item")) == 0)
        out.push_back(varo::detail::ParseUnsigned(WString(n.name.substr(4)).c_str()));
  if (out.empty()) out.push_back(b.layout == Layout::ItemsFromZero ? 0 : 1);
  return out;
}

// The count sizes the record array of a list read. It is never below 1, so a missing or empty
// section is still read with a real buffer and the operation itself reports what is wrong.
uint32_t Children(const Message& m, const Block& b) {
  const std::vector<Node>* nodes = SectionNodes(m, b);
  return nodes == nullptr || nodes->empty() ? 1 : static_cast<uint32_t>(nodes->size());
}

WString SectionName(const Message& m, const Block& b) {
  if (b.section != nullptr) return b.section;
  return m.params.empty() ? WString() : WString(m.params.front().name);
}

using varo::detail::Call;
using varo::detail::Input;
using varo::detail::Operation;
using varo::detail::Role;
using varo::detail::Shape;
using varo::detail::Side;

// One read of the entry as its receiver makes it: the object that runs it,
// the call it is given, and the records the call points to.
struct ReadCall {
  Context& c;
  const Operation& op;
  varo::detail::Objects objects;
  CPtcXml& object;
  Call call;

  ReadCall(Context& context, const Operation& operation)
      : c(context),
        op(operation),
        objects{context.clt, context.srv},
        object(operation.side == Side::Server ? static_cast<CPtcXml&>(context.srv) : context.clt) {
    call.text = c.Text();
    call.length = c.Length();
  }
  // Room for `count` zeroed records, as a receiver that clears them hands
  // them over (the context's buffer, kept from read to read).
  void* Records(size_t count) {
    c.storage.assign(op.recordSize * count / sizeof(uint64_t) + 1, 0);
    return c.storage.data();
  }
  // Calls the operation and reports its diagnostic under `label`.
  void Run(const std::string& label) {
    op.run(objects, call);
    c.Collect(object, label);
  }
};

// The block whose section holds what the read takes: its own for a
// follow-up, else the entry's first; an empty block for a message without
// blocks (a reply), which reads no section.
const Block& BlockOf(const Context& c, const Operation& op) {
  static const Block kNoBlock{};
  const size_t index = op.role == Role::Follow ? op.block : 0;
  return index < c.entry.blockCount ? c.entry.begin()[index] : kNoBlock;
}

// Runs one read of the entry as its receiver would, with what the message
// holds (its items, as many records as its section's children, the buffer
// the catalogue gives), and reports the diagnostic of each call. `head`
// carries what the entry's read found to its follow-ups (the destinations'
// count).
void RunRead(Context& c, const Operation& op, Call& head) {
  if (op.input == Input::Document) {
    if (op.side == Side::Server)
      c.srv.ParseInit(c.Text(), c.Length());
    else if (!c.parsed)
      c.clt.ParseInit(c.Text(), c.Length());
  }
  ReadCall r(c, op);
  const std::string name = op.name;
  switch (op.shape) {
    case Shape::None:
    case Shape::Record:
      r.call.records = r.Records(1);
      r.Run(name);
      break;
    case Shape::Item:
      for (const uint32_t item : ItemNumbers(c.m, BlockOf(c, op))) {
        r.call.item = item;
        r.call.records = r.Records(1);
        r.Run(name + "(item " + std::to_string(item) + ")");
      }
      break;
    case Shape::List:
      r.call.count = Children(c.m, BlockOf(c, op));
      r.call.records = r.Records(r.call.count);
      r.Run(name + "(" + std::to_string(r.call.count) + " records)");
      break;
    case Shape::Values: {
      varo::WStringArray values;
      const WString section = SectionName(c.m, BlockOf(c, op));
      r.call.section = section.c_str();
      r.call.records = &values;
      r.Run(name);
      break;
    }
    case Shape::Units:
      r.call.count = static_cast<uint32_t>(op.recordSize / sizeof(WChar));
      r.call.records = r.Records(1);  // the buffer: recordSize bytes
      r.Run(name + "(" + std::to_string(r.call.count) + " units)");
      break;
    case Shape::Numbers: {
      varo::DWordArray values;
      r.call.count = head.count;
      r.call.records = &values;
      r.Run(name);
      break;
    }
    case Shape::Pair:
      for (uint32_t i = 0; i + 1 < head.count; i += 2) {
        uint32_t pair[2] = {};
        r.call.item = i;
        r.call.records = pair;
        r.Run(name + "(" + std::to_string(i) + ")");
      }
      break;
  }
  if (op.role == Role::Read) head = r.call;
}

// The entry's read, then its follow-ups; those that take what the read
// found (the destinations) only after it succeeded.
void RunReads(Context& c) {
  const Operation* read = c.entry.Read();
  if (read == nullptr) {
    c.report.findings.push_back({Severity::Note, std::string("no operation reads ") + c.entry.name +
                                                     "; keys checked only"});
    return;
  }
  Call head;
  RunRead(c, *read, head);
  const CPtcXml& reader = read->side == Side::Server ? static_cast<const CPtcXml&>(c.srv) : c.clt;
  const int32_t status = reader.LastDiagnostic().status;
  for (size_t i = 0; i < c.entry.operationCount; ++i) {
    const Operation& op = c.entry.operations[i];
    if (op.role != Role::Follow) continue;
    const bool needsRead = op.shape == Shape::Numbers || op.shape == Shape::Pair;
    if (needsRead && status != PTC_OK) continue;
    RunRead(c, op, head);
  }
}

void Unknown(Context& c, const std::vector<Node>& nodes, std::vector<WView>& path) {
  for (const Node& n : nodes) {
    path.push_back(n.name);
    if (n.branch) {
      Unknown(c, n.children, path);
    } else if (n.unknown) {
      c.report.findings.push_back(
          {Severity::Warning, Utf8(JoinPath(path)) + ": unknown key, no row of " + c.entry.name +
                                  " reads it" + Place(c.m, c.piece, n.offset)});
    }
    path.pop_back();
  }
}

// ---- Characters that GB2312 lacks ----
// Messages declare encoding="gb2312", but travel in the ANSI code page,
// CP936, which holds many more characters (喆, 镕): a receiver that decodes
// the bytes as the declaration says (a strict XML parser, not this library)
// rejects a message with one of them. What a character becomes is the
// library's own conversion; whether those bytes are GB2312 is iconv's strict
// GB2312 decoder, the one such parsers use.

// Whether the XML declaration at the start of `text` names GB2312.
bool DeclaresGb2312(const WString& text) {
  const size_t start = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
  if (text.compare(start, 5, VARO_W("<?xml")) != 0) return false;
  const size_t end = text.find(VARO_W("?>"), start);
  size_t i = text.find(VARO_W("encoding"), start);
  if (end == WString::npos || i == WString::npos || i > end) return false;
  i += 8;
  const auto skipBlanks = [&] {
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
      ++i;
  };
  skipBlanks();
  if (i >= end || text[i] != '=') return false;
  ++i;
  skipBlanks();
  if (i >= end || (text[i] != '"' && text[i] != '\'')) return false;
  const size_t close = text.find(text[i], i + 1);
  if (close == WString::npos || close > end) return false;
  std::string name = Utf8(text.substr(i + 1, close - i - 1));
  for (char& ch : name)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name == "gb2312";
}

// The units whose bytes, as the library writes them, iconv's strict GB2312
// decoder refuses; each unit is asked once.
class Gb2312Units {
 public:
#if defined(_WIN32)
  // Windows: the system's GB2312 (code page 20936), refusing what it lacks.
  Gb2312Units() = default;
  bool known() const {
    CPINFO info;
    return GetCPInfo(20936, &info) != 0;
  }
#else
  Gb2312Units() : cd_(iconv_open("UTF-16LE", "GB2312")) {}
  ~Gb2312Units() {
    if (known()) iconv_close(cd_);
  }
#endif
  Gb2312Units(const Gb2312Units&) = delete;
  Gb2312Units& operator=(const Gb2312Units&) = delete;

#if !defined(_WIN32)
  // False when this iconv lacks GB2312.
  bool known() const {
    return cd_ != reinterpret_cast<iconv_t>(-1);
  }
#endif

  // "喆 U+5586 (86 B4)" for each unit of `value` that GB2312 lacks, each one
  // once; empty when there is none.
  std::string Outside(WView value) {
    std::string found;
    ++value_;
    for (const WChar unit : value) {
      const auto u = static_cast<uint16_t>(unit);
      if (u < 0x80 || listed_[u] == value_ || !Lacks(u)) continue;
      listed_[u] = value_;
      const std::string bytes = varo::platform::WideToAnsiString(&unit, 1);
      char code[16];
      (void)std::snprintf(code, sizeof code, " U+%04X (", static_cast<unsigned>(u));
      found += (found.empty() ? "" : ", ") + Utf8(WString(1, unit)) + code;
      for (size_t k = 0; k < bytes.size(); ++k) {
        char hex[4];
        (void)std::snprintf(hex, sizeof hex, "%s%02X", k == 0 ? "" : " ",
                            static_cast<unsigned>(static_cast<unsigned char>(bytes[k])));
        found += hex;
      }
      found += ")";
    }
    return found;
  }

 private:
  enum Verdict : uint8_t { kUnasked, kHeld, kLacked };

  bool Lacks(uint16_t u) {
    if (verdicts_[u] == kUnasked) {
      const WChar unit = static_cast<WChar>(u);
      verdicts_[u] = Decodes(varo::platform::WideToAnsiString(&unit, 1)) ? kHeld : kLacked;
    }
    return verdicts_[u] == kLacked;
  }

  // Whether all of `bytes` decode.
  bool Decodes(const std::string& bytes) {
#if defined(_WIN32)
    WCHAR out[8];
    return MultiByteToWideChar(20936, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), out, 8) > 0;
#else
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t left = bytes.size();
    char out[16];
    char* o = out;
    size_t room = sizeof out;
    return iconv(cd_, &in, &left, &o, &room) != static_cast<size_t>(-1) && left == 0;
#endif
  }

#if !defined(_WIN32)
  iconv_t cd_;
#endif
  std::vector<uint8_t> verdicts_ = std::vector<uint8_t>(0x10000, kUnasked);
  std::vector<uint32_t> listed_ = std::vector<uint32_t>(0x10000, 0);  // the value that listed it
  uint32_t value_ = 0;
};

void Gb2312Values(Gb2312Units& gb2312, const Message& m, const Piece* piece,
                  const std::vector<Node>& nodes, std::vector<WView>& path,
                  std::vector<Finding>& out) {
  for (const Node& n : nodes) {
    path.push_back(n.name);
    if (n.branch) {
      Gb2312Values(gb2312, m, piece, n.children, path, out);
    } else {
      const std::string found = gb2312.Outside(n.value);
      if (!found.empty())
        out.push_back({Severity::Warning,
                       Utf8(JoinPath(path)) + ": " + found +
                           " not in GB2312, which the message declares: a receiver that decodes "
                           "GB2312 strictly (not this library) rejects the message" +
                           Place(m, piece, n.offset)});
    }
    path.pop_back();
  }
}

// A warning for each value that holds characters GB2312 lacks, when the
// message declares GB2312: parameters by their path below data\param, the
// destination list and the other children of data by theirs below data.
void CheckGb2312(const Message& m, const Piece* piece, std::vector<Finding>& out) {
  if (!DeclaresGb2312(m.text)) return;
  // One for the run: its converter and tables cost more to make than to use
  // on a message.
  static Gb2312Units gb2312;
  if (!gb2312.known()) {
    out.push_back({Severity::Note, "iconv here has no GB2312: characters outside it not checked"});
    return;
  }
  std::vector<WView> path;
  Gb2312Values(gb2312, m, piece, m.params, path, out);
  path.push_back(VARO_W("dest"));
  Gb2312Values(gb2312, m, piece, m.dest, path, out);
  path.clear();
  Gb2312Values(gb2312, m, piece, m.other, path, out);
}

}  // namespace

size_t CheckReport::Count(Severity s) const {
  size_t n = 0;
  for (const Finding& f : findings)
    n += f.severity == s;
  return n;
}

namespace {

// What the framing of the message said: its notes, and a tear.
void FramingFindings(const Piece* piece, CheckReport& report) {
  if (piece == nullptr) return;
  for (const Note& n : piece->notes)
    report.findings.push_back({n.error ? Severity::Error : Severity::Warning, n.text});
  if (piece->torn) report.findings.push_back({Severity::Error, "torn: cut off before its end"});
}

// The envelope's code as its receiver reads it: what GetCmd replaces, a code
// that does not travel whole, and a code that names another message than
// the content is (a reply carries the code of the message it answers: any
// code, for a reply to any command; else that message's).
void CodeFindings(const Message& m, CCltProtocol& object, CheckReport& report) {
  if (!m.hasCmd) return;
  int32_t code = 0;
  object.GetCmd(code);
  for (const DiagnosticEntry& e : object.LastDiagnostic().entries)
    report.findings.push_back({Severity::Warning, varo::FormatDiagnosticEntry(e)});
  if (varo::detail::TravellingCommand(m.cmd) != m.cmd)
    report.findings.push_back(
        {Severity::Warning, "cmd " + std::to_string(m.cmd) +
                                " lies outside -128..127: a sender writes only its low 8 bits (" +
                                std::to_string(varo::detail::TravellingCommand(m.cmd)) + ")"});
  if (m.entry == nullptr) return;
  int32_t expected = 0;
  const bool coded = EntryCode(*m.entry, expected);
  if (m.codeEntry != nullptr) {
    report.findings.push_back(
        {Severity::Error, "the content is " + std::string(m.entry->name) + "'s, but cmd " +
                              std::to_string(m.cmd) + " is the code of " + m.codeEntry->name +
                              ": its receiver reads it as " + m.codeEntry->name});
  } else if (coded && expected != m.cmd) {
    report.findings.push_back(
        {Severity::Error,
         std::string(m.entry->name) + " carries code " + std::to_string(expected) +
             (m.entry->callerCommand ? " in this deployment" : "") +
             (m.entry->answers.message != nullptr
                  ? std::string(" (that of ") + m.entry->answers.message + ", which it answers)"
                  : std::string()) +
             ", this message " + std::to_string(m.cmd) + ": no receiver reads it as " +
             m.entry->name});
  }
}

// Keys below the depth the inspector reads are not checked.
bool Cut(const std::vector<Node>& nodes) {
  for (const Node& n : nodes)
    if (n.cut || Cut(n.children)) return true;
  return false;
}

}  // namespace

CheckReport CheckNotes(const Piece& piece) {
  CheckReport report;
  FramingFindings(&piece, report);
  return report;
}

CheckReport CheckMessage(const Message& m, const Piece* piece) {
  Reader reader;
  CheckReport report;
  // A model without the object that read it: parsed again for the reads.
  const Message again = ReadMessage(m.text, reader, m.entry != nullptr ? m.entry->name : nullptr);
  (void)again;
  return CheckMessage(m, piece, reader);
}

CheckReport CheckMessage(const Message& m, const Piece* piece, Reader& reader) {
  CheckReport report;
  FramingFindings(piece, report);
  if (!m.wellFormed) {
    for (const DiagnosticEntry& e : m.parse.entries)
      report.findings.push_back({Severity::Error, "parse: " + varo::FormatDiagnosticEntry(e)});
    if (m.parse.entries.empty())
      report.findings.push_back({Severity::Error, "parse: the text is not well formed"});
  }
  if (!m.hasCmd) report.findings.push_back({Severity::Error, "no cmd element: not a message"});
  CodeFindings(m, reader.object, report);
  if (Cut(m.params))
    report.findings.push_back({Severity::Warning, "parameters nested deeper than " +
                                                      std::to_string(kMaxDepth) +
                                                      " levels: the deeper ones are not checked"});
  // The receiver reads the message as the entry its code names.
  const CatalogueEntry* read = m.codeEntry != nullptr ? m.codeEntry : m.entry;
  if (read == nullptr) {
    if (m.hasCmd)
      report.findings.push_back(
          {Severity::Warning, "no entry of the catalogue reads this message (cmd " +
                                  Utf8(m.cmdText) + "): nothing to check it against"});
    CheckGb2312(m, piece, report.findings);
    return report;
  }
  Context c{m, *read, piece, reader.object, reader.server, reader.records, true, CheckReport()};
  c.report.findings = std::move(report.findings);
  RunReads(c);
  // A console's message with destinations is read by the relay server too.
  if (m.hasDest && (read->blockCount == 0 || read->begin()->root != Root::Data))
    for (const CatalogueEntry& other : varo::detail::Messages())
      if (other.blockCount > 0 && other.begin()->root == Root::Data &&
          other.begin()->layout == Layout::AnyChildren && other.Read() != nullptr) {
        Context server{m,     other,        piece, reader.object, reader.server, reader.records,
                       false, CheckReport()};
        RunReads(server);
        for (Finding& f : server.report.findings)
          c.report.findings.push_back(std::move(f));
        for (std::string& r : server.report.reads)
          c.report.reads.push_back(std::move(r));
      }
  if (read == m.entry) {
    std::vector<WView> path;
    Unknown(c, m.params, path);
  }
  CheckGb2312(m, piece, c.report.findings);
  return std::move(c.report);
}

void AppendReport(const CheckReport& r, const Style& style, std::string& out) {
  for (const std::string& read : r.reads)
    out.append("  ").append(style.Dim("read " + read)).append("\n");
  for (const Finding& f : r.findings) {
    out.append("  ")
        .append(f.severity == Severity::Error     ? style.Error("error  ")
                : f.severity == Severity::Warning ? style.Warn("warning")
                                                  : style.Dim("note   "))
        .append(" ")
        .append(f.text)
        .append("\n");
  }
  out.append("  ")
      .append(std::to_string(r.Count(Severity::Error)))
      .append(" errors, ")
      .append(std::to_string(r.Count(Severity::Warning)))
      .append(" warnings\n");
}

std::string ShowReport(const CheckReport& r, const Style& style) {
  std::string out;
  AppendReport(r, style, out);
  return out;
}

}  // namespace varo_msg
