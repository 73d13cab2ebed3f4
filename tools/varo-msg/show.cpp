// The text form of a message (see show.h).
#include "show.h"

#include <cstdio>
#include <sstream>

#include "catalogue_view.h"

namespace varo_msg {
namespace {

std::string Pad(const std::string& s, size_t width) {
  // Width in characters, not bytes: UTF-8 continuation bytes do not count.
  size_t chars = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars < width ? s + std::string(width - chars, ' ') : s;
}

void Tree(std::ostringstream& out, const std::vector<Node>& nodes, int depth, bool typedValues,
          const Style& style) {
  for (const Node& n : nodes) {
    const std::string indent(2 * static_cast<size_t>(depth), ' ');
    std::string line = indent + style.Name(Utf8(n.name));
    const size_t width = 2 * static_cast<size_t>(depth) + Utf8(n.name).size();
    std::string pad = width < 28 ? std::string(28 - width, ' ') : std::string(" ");
    line += pad + style.Type(n.typed ? Utf8(n.type) : std::string("-"));
    if (n.branch) {
      if (n.block != nullptr && n.block->record != nullptr)
        line += "  " + style.Dim(std::string(n.block->record) + " item");
      if (n.cut)
        line += "  " + style.Warn("(holds elements deeper than " + std::to_string(kMaxDepth) +
                                  " levels: not shown)");
      out << line << "\n";
      Tree(out, n.children, depth + 1, typedValues, style);
      continue;
    }
    const std::string value = Utf8(n.value);
    const bool text = !typedValues || n.type != VARO_W("i");
    line += "  " + style.Value(text ? Quote(value) : value);
    if (n.field != nullptr)
      line += "  " + style.Dim("-> " + std::string(n.field->member));
    else if (n.unknown)
      line += "  " + style.Warn("(unknown key)");
    out << line << "\n";
  }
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
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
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

std::string PieceHeading(const Piece& piece, size_t number, const std::string& file,
                         const std::string& codepage, const Style& style) {
  std::ostringstream out;
  out << style.Name((file.empty() ? std::string() : file + ": ") + "message " +
                    std::to_string(number))
      << ": ";
  const Capture& c = piece.capture;
  if (c.present) {
    out << c.transport << " " << c.from << " -> " << c.to;
    if (!c.direction.empty()) out << " (" << c.direction << ")";
    out << ", " << c.time << ", packet " << c.packet << ", ";
    out << (c.transport == "TCP" ? "stream bytes " : "datagram bytes ");
  } else {
    out << "bytes ";
  }
  out << Range(piece.offset, piece.offset + piece.length) << ", "
      << EncodingName(piece.encoding, codepage);
  if (piece.sizeWord) out << ", after a size word";
  if (piece.torn) out << ", " << style.Error("torn: cut off before its end");
  return out.str();
}

std::string ShowNotes(const Piece& piece, bool framing, const Style& style) {
  std::string out;
  for (const Note& n : piece.notes) {
    if ((n.kind == Note::Kind::SizeWord) != framing) continue;
    out += (framing ? "  " : "") + (n.error ? style.Error(n.text) : style.Warn(n.text)) + "\n";
  }
  return out;
}

std::string ShowMessage(const Message& m, const Style& style) {
  std::ostringstream out;
  if (!m.hasRoot) {
    out << style.Error("no element: not a message") << "\n";
    return out.str();
  }
  out << style.Name("envelope") << "  " << style.Dim("<" + Utf8(m.rootName) + ">") << "\n";
  if (m.hasVer) out << "  " << Pad("ver", 8) << style.Value(Utf8(m.ver)) << "\n";
  if (m.hasCmd) {
    out << "  " << Pad("cmd", 8) << style.Value(Utf8(m.cmdText)) << "  ";
    if (m.entry != nullptr)
      out << EntryLabel(*m.entry) << ", " << DirectionText(m.entry->direction)
          << (m.entry->callerCommand ? ", code chosen by the caller" : "");
    else
      out << style.Warn("no entry of the catalogue reads this message");
    if (m.codeEntry != nullptr)
      out << style.Error(" (the code is " + std::string(m.codeEntry->name) +
                         "'s: its receiver reads it as that)");
    out << "\n";
  } else {
    out << "  " << style.Error("no cmd element") << "\n";
  }
  if (m.hasResult)
    out << "  " << Pad("result", 8) << style.Value(Utf8(m.resultText)) << "  "
        << StatusName(m.result) << ": " << varo::DescribeStatus(m.result) << "\n";
  if (m.hasDest) {
    out << style.Name("dest") << "  type "
        << (m.destTyped ? style.Value(Utf8(m.destType)) : style.Warn("(none)")) << "\n";
    Tree(out, m.dest, 1, false, style);
  }
  if (m.hasParam) {
    out << style.Name("param") << "\n";
    Tree(out, m.params, 1, true, style);
  }
  for (const Node& other : m.other) {
    out << style.Name(Utf8(other.name)) << "\n";
    Tree(out, other.children, 1, false, style);
  }
  if (!m.wellFormed) {
    out << style.Error("not well formed:") << "\n";
    for (const varo::DiagnosticEntry& e : m.parse.entries)
      out << "  " << varo::FormatDiagnosticEntry(e) << "\n";
  }
  return out.str();
}

}  // namespace varo_msg
