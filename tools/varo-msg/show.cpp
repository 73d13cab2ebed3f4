// The text form of a message (see show.h).
#include "show.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "catalogue_view.h"
#include "text_out.h"

namespace varo_msg {
namespace {

// Writes into one string, colours around the parts: a message's text is
// written without a string per value.
class Writer {
 public:
  Writer(std::string& out, const Style& style) : out_(out), colour_(style.colour) {}
  Writer& Open(const char* code) {
    if (colour_) {
      out_.Put("\x1b[", 2);
      out_.Put(code);
      out_.Put('m');
    }
    return *this;
  }
  Writer& Close() {
    if (colour_) out_.Put("\x1b[0m", 4);
    return *this;
  }
  Writer& Text(const char* text) {
    out_.Put(text);
    return *this;
  }
  Writer& Text(const std::string& text) {
    out_.Put(text);
    return *this;
  }
  template <class Integer>
  Writer& Number(Integer value) {
    out_.Number(value);
    return *this;
  }
  Writer& Wide(WView text) {
    out_.Wide(text);
    return *this;
  }
  // Between quotes, control characters written as escapes (see Quote).
  Writer& Quoted(WView text) {
    out_.Put('"');
    size_t run = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      const uint32_t unit = i < text.size() ? static_cast<uint32_t>(text[i]) : 0x20;
      if (i < text.size() && unit >= 0x20 && unit != 0x7F) continue;
      out_.Wide(text.substr(run, i - run));
      run = i + 1;
      if (i == text.size()) break;
      Escape(unit);
    }
    out_.Put('"');
    return *this;
  }
  Writer& Spaces(size_t n) {
    out_.Spaces(n);
    return *this;
  }
  size_t size() const { return out_.size(); }

 private:
  void Escape(uint32_t unit) {
    if (unit == '\r') {
      out_.Put("\\r", 2);
    } else if (unit == '\n') {
      out_.Put("\\n", 2);
    } else if (unit == '\t') {
      out_.Put("\\t", 2);
    } else {
      char hex[8];
      (void)std::snprintf(hex, sizeof hex, "\\x%02X", unit);
      out_.Put(hex);
    }
  }

  TextOut out_;
  bool colour_;
};

void Tree(Writer& w, const std::vector<Node>& nodes, int depth, bool typedValues) {
  for (const Node& n : nodes) {
    const size_t indent = 2 * static_cast<size_t>(depth);
    w.Spaces(indent).Open("1");
    const size_t name = w.size();
    w.Wide(n.name);
    const size_t width = indent + (w.size() - name);  // in bytes, as it always was
    w.Close().Spaces(width < 28 ? 28 - width : 1).Open("36");
    if (n.typed)
      w.Wide(n.type);
    else
      w.Text("-");
    w.Close();
    if (n.branch) {
      if (n.block != nullptr && n.block->record != nullptr)
        w.Text("  ").Open("2").Text(n.block->record).Text(" item").Close();
      if (n.cut)
        w.Text("  ")
            .Open("33")
            .Text("(holds elements deeper than " + std::to_string(kMaxDepth) +
                  " levels: not shown)")
            .Close();
      w.Text("\n");
      Tree(w, n.children, depth + 1, typedValues);
      continue;
    }
    const bool text = !typedValues || n.type != VARO_W("i");
    w.Text("  ").Open("32");
    if (text)
      w.Quoted(n.value);
    else
      w.Wide(n.value);
    w.Close();
    if (n.field != nullptr)
      w.Text("  ").Open("2").Text("-> ").Text(n.field->member).Close();
    else if (n.unknown)
      w.Text("  ").Open("33").Text("(unknown key)").Close();
    w.Text("\n");
  }
}

// An envelope value's line: "  cmd     44".
void EnvelopeValue(Writer& w, const char* name, WView value) {
  w.Text("  ").Text(name).Spaces(8 - std::strlen(name)).Open("32").Wide(value).Close();
}

}  // namespace

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          (void)std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Range(uint64_t from, uint64_t to) {
  return "[" + std::to_string(from) + ", " + std::to_string(to) + ")";
}

void AppendPieceHeading(const Piece& piece, size_t number, const std::string& file,
                        const std::string& codepage, const Style& style, std::string& out) {
  Writer w(out, style);
  w.Open("1");
  if (!file.empty()) w.Text(file).Text(": ");
  w.Text("message ").Number(number).Close().Text(": ");
  const Capture& c = piece.capture;
  if (c.present) {
    w.Text(c.transport).Text(" ").Text(c.from).Text(" -> ").Text(c.to);
    if (!c.direction.empty()) w.Text(" (").Text(c.direction).Text(")");
    w.Text(", ").Text(c.time).Text(", packet ").Number(c.packet);
    w.Text(c.transport == "TCP" ? ", stream bytes " : ", datagram bytes ");
  } else {
    w.Text("bytes ");
  }
  w.Text("[").Number(piece.offset).Text(", ").Number(piece.offset + piece.length).Text("), ");
  w.Text(EncodingName(piece.encoding, codepage));
  if (piece.sizeWord) w.Text(", after a size word");
  if (piece.torn) w.Text(", ").Open("31").Text("torn: cut off before its end").Close();
}

std::string PieceHeading(const Piece& piece, size_t number, const std::string& file,
                         const std::string& codepage, const Style& style) {
  std::string out;
  AppendPieceHeading(piece, number, file, codepage, style, out);
  return out;
}

std::string ShowNotes(const Piece& piece, bool framing, const Style& style) {
  std::string out;
  for (const Note& n : piece.notes) {
    if ((n.kind == Note::Kind::SizeWord) != framing) continue;
    out += (framing ? "  " : "") + (n.error ? style.Error(n.text) : style.Warn(n.text)) + "\n";
  }
  return out;
}

// Kept whole: the message's view top to bottom, as it prints (the view of
// its parts, a section each, reads best in order).
// NOLINTNEXTLINE(readability-function-size)
void AppendMessage(const Message& m, const Style& style, std::string& out) {
  Writer w(out, style);
  if (!m.hasRoot) {
    w.Open("31").Text("no element: not a message").Close().Text("\n");
    return;
  }
  w.Open("1").Text("envelope").Close().Text("  ").Open("2").Text("<").Wide(m.rootName).Text(">");
  w.Close().Text("\n");
  if (m.hasVer) {
    EnvelopeValue(w, "ver", m.ver);
    w.Text("\n");
  }
  if (m.hasCmd) {
    EnvelopeValue(w, "cmd", m.cmdText);
    w.Text("  ");
    if (m.entry != nullptr)
      w.Text(m.entry->name)  // EntryLabel, written in place
          .Text(" (")
          .Text(m.entry->title)
          .Text("), ")
          .Text(DirectionText(m.entry->direction))
          .Text(m.entry->callerCommand ? ", code chosen by the caller" : "");
    else
      w.Open("33").Text("no entry of the catalogue reads this message").Close();
    if (m.codeEntry != nullptr)
      w.Open("31")
          .Text(" (the code is ")
          .Text(m.codeEntry->name)
          .Text("'s: its receiver reads it as that)")
          .Close();
    w.Text("\n");
  } else {
    w.Text("  ").Open("31").Text("no cmd element").Close().Text("\n");
  }
  if (m.hasResult) {
    EnvelopeValue(w, "result", m.resultText);
    w.Text("  ").Text(StatusName(m.result)).Text(": ").Text(varo::DescribeStatus(m.result));
    w.Text("\n");
  }
  if (m.hasDest) {
    w.Open("1").Text("dest").Close().Text("  type ");
    if (m.destTyped)
      w.Open("32").Wide(m.destType).Close();
    else
      w.Open("33").Text("(none)").Close();
    w.Text("\n");
    Tree(w, m.dest, 1, false);
  }
  if (m.hasParam) {
    w.Open("1").Text("param").Close().Text("\n");
    Tree(w, m.params, 1, true);
  }
  for (const Node& other : m.other) {
    w.Open("1").Wide(other.name).Close().Text("\n");
    Tree(w, other.children, 1, false);
  }
  if (!m.wellFormed) {
    w.Open("31").Text("not well formed:").Close().Text("\n");
    for (const varo::DiagnosticEntry& e : m.parse.entries)
      w.Text("  ").Text(varo::FormatDiagnosticEntry(e)).Text("\n");
  }
}

std::string ShowMessage(const Message& m, const Style& style) {
  std::string text;
  AppendMessage(m, style, text);
  return text;
}

}  // namespace varo_msg
