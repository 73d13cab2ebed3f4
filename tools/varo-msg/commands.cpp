// show, json, check and diff over inputs, message by message (see commands.h).
#include "commands.h"

#include <algorithm>
#include <map>
#include <utility>

#include "catalogue_view.h"
#include "check.h"
#include "json_form.h"
#include "json_text.h"
#include "message.h"
#include "protocol/utf8.h"

namespace varo_msg {
namespace {

// What a command met, for its exit status.
struct Tally {
  bool warnings = false, errors = false, unreadable = false;
  int Status() const {
    return unreadable ? kNoInput : errors ? kErrors : warnings ? kWarnings : kClean;
  }
};

void Noted(const Piece& piece, Tally& tally) {
  for (const Note& n : piece.notes)
    (n.error ? tally.errors : tally.warnings) = true;
}

// Runs `each(piece, message, number, file)` on every message of the files in
// order, and `notes(piece)` on every piece (before its message); reports an
// input that cannot be read or holds no message.
template <class Each, class Notes>
void ForEachMessage(const std::vector<std::string>& files, const CommandOptions& o, Output io,
                    Tally& tally, Each&& each, Notes&& notes) {
  Reader reader;
  for (const std::string& file : files) {
    std::string error;
    std::unique_ptr<Input> input = o.open ? o.open(file, error) : OpenInput(file, o.input, error);
    if (input == nullptr) {
      io.err << "varo-msg: " << error << "\n";
      tally.unreadable = true;
      continue;
    }
    size_t count = 0;
    Piece piece;
    while (input->Next(piece)) {
      Noted(piece, tally);
      notes(piece);
      if (!piece.message) continue;
      ++count;
      // The piece's text is the message's from here on.
      const Message m =
          ReadMessage(std::move(piece.text), reader, o.as.empty() ? nullptr : o.as.c_str());
      if (piece.torn || !m.wellFormed) tally.errors = true;
      each(piece, m, count, files.size() > 1 ? file : std::string(), reader);
      if (input->Live()) io.out.flush();
    }
    if (!input->error().empty()) {
      io.err << "varo-msg: " << input->error() << "\n";
      tally.unreadable = true;
    } else if (count == 0) {
      io.err << "varo-msg: " << (file == "-" ? std::string("standard input") : file)
             << ": no message found\n";
      tally.unreadable = true;
    }
  }
}

// What the input says of a message, as members of its JSON.
Json PieceJson(const Piece& piece) {
  Json j = Json::object();
  if (piece.torn) j["torn"] = true;
  if (piece.capture.present) {
    const Capture& c = piece.capture;
    Json where;
    where["transport"] = c.transport;
    where["from"] = c.from;
    where["to"] = c.to;
    if (!c.direction.empty()) where["direction"] = c.direction;
    where["time"] = c.time;
    where["packet"] = c.packet;
    j["capture"] = where;
  }
  return j;
}

}  // namespace

int ShowCommand(const std::vector<std::string>& files, const CommandOptions& o, Output io) {
  Tally tally;
  bool first = true;
  std::string text;  // each message's, composed whole and written at once
  ForEachMessage(
      files, o, io, tally,
      [&](const Piece& piece, const Message& m, size_t number, const std::string& file, Reader&) {
        text.clear();
        if (!first) text += "\n";
        first = false;
        AppendPieceHeading(piece, number, file, o.input.codepage, o.style, text);
        text += "\n";
        text += ShowNotes(piece, true, o.style);
        AppendMessage(m, o.style, text);
        io.out.write(text.data(), static_cast<std::streamsize>(text.size()));
      },
      [&](const Piece& piece) { io.out << ShowNotes(piece, false, o.style); });
  return tally.Status();
}

int JsonCommand(const std::vector<std::string>& files, const CommandOptions& o, Output io) {
  Tally tally;
  // One object for one message, an array for several: the first waits for
  // the second (or the end); with `lines`, each is written as it comes.
  std::string held, text;
  size_t count = 0;
  ForEachMessage(
      files, o, io, tally,
      [&](const Piece& piece, const Message& m, size_t, const std::string&, Reader&) {
        static const Json kNone = Json::object();
        const bool said = piece.torn || piece.capture.present;  // most pieces say nothing
        const Json extra = said ? PieceJson(piece) : Json();
        const Json& members = said ? extra : kNone;
        text.clear();
        if (o.lines) {
          AppendMessageJson(m, members, false, 0, text);
          text += "\n";
        } else if (++count == 1) {
          // Kept as JSON text indented as an element of the array (two more
          // spaces after each line break), until it is known which it is.
          AppendMessageJson(m, members, true, 2, held);
          return;
        } else {
          if (count == 2) text.append("[\n  ").append(held);
          text += ",\n  ";
          AppendMessageJson(m, members, true, 2, text);
        }
        io.out.write(text.data(), static_cast<std::streamsize>(text.size()));
      },
      [&](const Piece& piece) {
        for (const Note& n : piece.notes)
          io.err << "varo-msg: " << n.text << "\n";
      });
  if (!o.lines) {
    if (count == 1) {
      // Alone: an object, its lines two spaces less indented.
      for (size_t i = 0; i < held.size(); ++i) {
        io.out.put(held[i]);
        if (held[i] == '\n' && held.compare(i + 1, 2, "  ") == 0) i += 2;
      }
      io.out << "\n";
    }
    if (count > 1) io.out << "\n]\n";
  }
  return tally.Status();
}

int CheckCommand(const std::vector<std::string>& files, const CommandOptions& o, Output io) {
  Tally tally;
  size_t errors = 0, warnings = 0, messages = 0;
  bool first = true;
  std::string text;  // each message's, composed whole and written at once
  ForEachMessage(
      files, o, io, tally,
      [&](const Piece& piece, const Message& m, size_t number, const std::string& file,
          Reader& reader) {
        const CheckReport report = CheckMessage(m, &piece, reader);
        ++messages;
        errors += report.Count(Severity::Error);
        warnings += report.Count(Severity::Warning);
        if (o.quiet) return;
        text.clear();
        if (!first) text += "\n";
        first = false;
        AppendPieceHeading(piece, number, file, o.input.codepage, o.style, text);
        text.append("\n  ");
        if (m.entry != nullptr)  // EntryLabel, written in place
          text.append(m.entry->name).append(" (").append(m.entry->title).append(")");
        else
          text.append("unknown message");
        text.append(", cmd ");
        varo::detail::AppendUtf8(m.cmdText.data(), m.cmdText.size(), text);
        text += "\n";
        AppendReport(report, o.style, text);
        io.out.write(text.data(), static_cast<std::streamsize>(text.size()));
      },
      [&](const Piece& piece) {
        if (piece.message) return;  // a message's notes are among its findings
        const CheckReport report = CheckNotes(piece);
        errors += report.Count(Severity::Error);
        warnings += report.Count(Severity::Warning);
        if (o.quiet) return;
        for (const Finding& f : report.findings)
          io.out << (f.severity == Severity::Error ? o.style.Error("error  ")
                                                   : o.style.Warn("warning"))
                 << " " << f.text << "\n";
      });
  if (!o.quiet && messages > 1)
    io.out << "total: " << errors << " errors, " << warnings << " warnings in " << messages
           << " messages\n";
  if (tally.unreadable) return kNoInput;
  return errors > 0 ? kErrors : warnings > 0 ? kWarnings : kClean;
}

namespace {

// The messages of one input, one at a time.
class Messages {
 public:
  Messages(const std::string& file, const CommandOptions& o, Output io)
      : file_(file), o_(o), io_(io) {
    std::string error;
    input_ = o.open ? o.open(file, error) : OpenInput(file, o.input, error);
    if (input_ == nullptr) io.err << "varo-msg: " << error << "\n";
  }
  bool ok() const { return input_ != nullptr; }
  bool Next(Message& m) {
    Piece piece;
    while (input_ != nullptr && input_->Next(piece)) {
      if (!piece.message) continue;
      ++count_;
      m = ReadMessage(piece.text, reader_, o_.as.empty() ? nullptr : o_.as.c_str());
      return true;
    }
    return false;
  }
  // After the last: whether the input was read whole and held a message.
  bool Read() {
    if (input_ == nullptr) return false;
    if (!input_->error().empty()) {
      io_.err << "varo-msg: " << input_->error() << "\n";
      return false;
    }
    if (count_ == 0) {
      io_.err << "varo-msg: " << file_ << ": no message found\n";
      return false;
    }
    return true;
  }
  size_t count() const { return count_; }

 private:
  std::string file_;
  const CommandOptions& o_;
  Output io_;
  std::unique_ptr<Input> input_;
  Reader reader_;
  size_t count_ = 0;
};

}  // namespace

int DiffCommand(const std::string& a, const std::string& b, const CommandOptions& o, Output io) {
  Messages la(a, o, io), lb(b, o, io);
  if (!la.ok() || !lb.ok()) return kNoInput;
  bool differ = false;
  Message ma, mb;
  for (size_t i = 0;; ++i) {
    const bool hasA = la.Next(ma), hasB = lb.Next(mb);
    if (!hasA || !hasB) {
      // The longer input's other messages are counted.
      while (hasA && la.Next(ma)) {
      }
      while (hasB && lb.Next(mb)) {
      }
      break;
    }
    const auto fa = Flatten(ma), fb = Flatten(mb);
    std::map<std::string, std::string> byPathA(fa.begin(), fa.end()), byPathB(fb.begin(), fb.end());
    std::vector<std::string> lines;
    for (const auto& [path, value] : fa) {
      const auto other = byPathB.find(path);
      if (other == byPathB.end())
        lines.push_back(o.style.Error("- " + path + ": " + value));
      else if (other->second != value)
        lines.push_back(o.style.Warn("~ " + path + ": " + value + " -> " + other->second));
    }
    for (const auto& [path, value] : fb)
      if (byPathA.find(path) == byPathA.end())
        lines.push_back(o.style.Value("+ " + path + ": " + value));
    if (lines.empty()) continue;
    differ = true;
    io.out << "message " << i + 1 << ":\n";
    for (const std::string& line : lines)
      io.out << line << "\n";
  }
  if (!la.Read() || !lb.Read()) return kNoInput;
  if (la.count() != lb.count()) {
    differ = true;
    io.out << a << " holds " << la.count() << " messages, " << b << " holds " << lb.count() << "\n";
  }
  return differ ? kWarnings : kClean;
}

}  // namespace varo_msg
