// varo-msg: what is in a captured message, and will its receiver accept it.
//
//   varo-msg show FILE        the envelope, destinations and parameter tree
//   varo-msg json FILE        the same as JSON
//   varo-msg build FILE.json  JSON back to the message bytes
//   varo-msg check FILE       the receiver's reads and what they replace or refuse
//   varo-msg diff A B         the values that differ, by path
//   varo-msg catalogue [CMD]  every message the library knows, with its keys
//   varo-msg demo DIR         one sample of every message
//
// FILE may be "-" (standard input) and may hold several messages.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "catalogue_view.h"
#include "check.h"
#include "input.h"
#include "json_form.h"
#include "lua_dissector.h"
#include "message.h"
#include "samples.h"
#include "show.h"

namespace {

using namespace varo_msg;

// Exit statuses.
constexpr int kOk = 0;
constexpr int kProblems = 1;  // check: warnings; diff: differences; others: a damaged message
constexpr int kError = 2;     // check: errors; any command: unusable input or arguments

struct Failure {
  std::string message;
};

struct Options {
  std::string encoding = "detect";
  std::string codepage;
  std::string color = "auto";
  std::string as;
};

Style MakeStyle(const Options& o) {
  Style style;
  if (o.color == "always") {
    style.colour = true;
  } else if (o.color == "auto") {
    const char* term = std::getenv("TERM");
    style.colour = isatty(STDOUT_FILENO) != 0 && std::getenv("NO_COLOR") == nullptr &&
                   (term == nullptr || std::string(term) != "dumb");
  }
  return style;
}

std::string ReadFile(const std::string& path) {
  if (path == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    return all.str();
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Failure{path + ": is a directory"};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot open " + path + ": " + std::strerror(errno)};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Failure{"cannot write " + path};
}

struct Loaded {
  Split split;
  std::vector<Message> messages;
};

Loaded Load(const std::string& path, const Options& o) {
  InputOptions input;
  static const std::map<std::string, Encoding> kEncodings = {{"detect", Encoding::Detect},
                                                             {"ansi", Encoding::Ansi},
                                                             {"utf8", Encoding::Utf8},
                                                             {"utf16le", Encoding::Utf16le}};
  input.encoding = kEncodings.at(o.encoding);
  input.codepage = o.codepage;
  Loaded loaded;
  loaded.split = SplitInput(ReadFile(path), input);
  if (!loaded.split.error.empty()) throw Failure{loaded.split.error};
  if (loaded.split.pieces.empty()) throw Failure{path + ": no message found"};
  for (const Piece& piece : loaded.split.pieces) {
    loaded.messages.push_back(ReadMessage(piece.text));
    if (!o.as.empty()) MatchCatalogue(loaded.messages.back(), o.as.c_str());
  }
  return loaded;
}

void Skipped(const Split& split, const Style& style) {
  for (const auto& s : split.skipped)
    std::cout << style.Warn("skipped " + std::to_string(s.second) + " bytes at offset " +
                            std::to_string(s.first) + ": no message starts there")
              << "\n";
}

bool Damaged(const Loaded& l) {
  for (size_t i = 0; i < l.messages.size(); ++i)
    if (l.split.pieces[i].torn || !l.messages[i].wellFormed) return true;
  return !l.split.skipped.empty();
}

int Show(const std::string& path, const Options& o) {
  const Loaded l = Load(path, o);
  const Style style = MakeStyle(o);
  for (size_t i = 0; i < l.messages.size(); ++i) {
    if (i > 0) std::cout << "\n";
    std::cout << PieceHeading(l.split.pieces[i], i, l.messages.size(), o.codepage, style) << "\n"
              << ShowMessage(l.messages[i], style);
  }
  Skipped(l.split, style);
  return Damaged(l) ? kProblems : kOk;
}

int JsonCommand(const std::string& path, const Options& o) {
  const Loaded l = Load(path, o);
  if (l.messages.size() == 1) {
    std::cout << ToJson(l.messages[0]).dump(2) << "\n";
  } else {
    Json all = Json::array();
    for (const Message& m : l.messages)
      all.push_back(ToJson(m));
    std::cout << all.dump(2) << "\n";
  }
  return Damaged(l) ? kProblems : kOk;
}

int Build(const std::string& path, const std::string& output, bool sizeWord) {
  const std::string text = ReadFile(path);
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) throw Failure{path + ": not valid JSON"};
  std::string all;
  const auto one = [&](const Json& m, size_t index) {
    std::string bytes, error;
    if (!BuildFromJson(m, bytes, error))
      throw Failure{path + ": message " + std::to_string(index + 1) + ": " + error};
    if (sizeWord) {
      const uint32_t size = static_cast<uint32_t>(bytes.size());
      for (int k = 0; k < 4; ++k)
        all += static_cast<char>((size >> (8 * k)) & 0xFF);
    }
    all += bytes;
  };
  if (json.is_array()) {
    for (size_t i = 0; i < json.size(); ++i)
      one(json[i], i);
  } else {
    one(json, 0);
  }
  WriteFile(output, all);
  return kOk;
}

int Check(const std::string& path, const Options& o, bool quiet) {
  const Loaded l = Load(path, o);
  const Style style = MakeStyle(o);
  size_t errors = 0, warnings = 0;
  for (size_t i = 0; i < l.messages.size(); ++i) {
    const Message& m = l.messages[i];
    const CheckReport report = CheckMessage(m, &l.split.pieces[i]);
    errors += report.Count(Severity::Error);
    warnings += report.Count(Severity::Warning);
    if (quiet) continue;
    if (i > 0) std::cout << "\n";
    std::cout << PieceHeading(l.split.pieces[i], i, l.messages.size(), o.codepage, style) << "\n";
    std::cout << "  "
              << (m.entry != nullptr ? EntryLabel(*m.entry) : std::string("unknown message"))
              << ", cmd " << Utf8(m.cmdText) << "\n";
    std::cout << ShowReport(report, style);
  }
  if (!quiet) Skipped(l.split, style);
  warnings += l.split.skipped.size();
  if (!quiet && l.messages.size() > 1)
    std::cout << "total: " << errors << " errors, " << warnings << " warnings in "
              << l.messages.size() << " messages\n";
  return errors > 0 ? kError : warnings > 0 ? kProblems : kOk;
}

int Diff(const std::string& a, const std::string& b, const Options& o) {
  const Loaded la = Load(a, o), lb = Load(b, o);
  const Style style = MakeStyle(o);
  bool differ = la.messages.size() != lb.messages.size();
  if (differ)
    std::cout << a << " holds " << la.messages.size() << " messages, " << b << " holds "
              << lb.messages.size() << "\n";
  for (size_t i = 0; i < std::min(la.messages.size(), lb.messages.size()); ++i) {
    const auto fa = Flatten(la.messages[i]), fb = Flatten(lb.messages[i]);
    std::map<std::string, std::string> ma(fa.begin(), fa.end()), mb(fb.begin(), fb.end());
    std::vector<std::string> lines;
    for (const auto& [path, value] : fa) {
      const auto other = mb.find(path);
      if (other == mb.end())
        lines.push_back(style.Error("- " + path + ": " + value));
      else if (other->second != value)
        lines.push_back(style.Warn("~ " + path + ": " + value + " -> " + other->second));
    }
    for (const auto& [path, value] : fb)
      if (ma.find(path) == ma.end()) lines.push_back(style.Value("+ " + path + ": " + value));
    if (lines.empty()) continue;
    differ = true;
    if (la.messages.size() > 1 || lb.messages.size() > 1) std::cout << "message " << i + 1 << ":\n";
    for (const std::string& line : lines)
      std::cout << line << "\n";
  }
  return differ ? kProblems : kOk;
}

int CatalogueCommand(const std::string& which, bool json, bool markdown, bool lua,
                     const std::string& output) {
  if (lua) {
    WriteFile(output, LuaDissector());
    return kOk;
  }
  std::vector<const CatalogueEntry*> entries = AllEntries();
  if (!which.empty()) {
    entries = FindEntries(which);
    if (entries.empty()) throw Failure{"no message of the catalogue is named " + which};
  }
  WriteFile(output, json       ? CatalogueJson(entries)
                    : markdown ? CatalogueMarkdown(entries)
                               : CatalogueText(entries));
  return kOk;
}

int Demo(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Failure{"cannot create " + dir + ": " + ec.message()};
  std::string capture;
  size_t count = 0;
  for (const Sample& s : BuildSamples()) {
    if (s.status != PTC_OK || s.bytes.empty()) {
      std::cerr << "varo-msg: " << s.entry->name << ": building gives " << StatusName(s.status)
                << "\n";
      continue;
    }
    const std::string file =
        (std::filesystem::path(dir) / (std::string(s.entry->name) + ".msg")).string();
    WriteFile(file, s.bytes);
    capture += s.bytes;
    ++count;
    std::cout << file << "  " << s.entry->title;
    if (!s.built)
      std::cout << (s.entry->setOperation != nullptr
                        ? std::string(" (written from the key tables: varo-msg does not call ") +
                              s.entry->setOperation + ")"
                        : std::string(" (written from the key tables: the library only reads it)"));
    std::cout << "\n";
  }
  const std::string all = (std::filesystem::path(dir) / "capture.bin").string();
  WriteFile(all, capture);
  std::cout << all << "  all " << count << " messages back to back\n";
  return kOk;
}

void InputFlags(CLI::App* app, Options& o) {
  app->add_option("--encoding", o.encoding, "How the bytes are encoded")
      ->check(CLI::IsMember({"detect", "ansi", "utf8", "utf16le"}))
      ->default_str("detect");
  app->add_option(
      "--codepage", o.codepage,
      "iconv name of the ANSI code page (default: the library's, " + CodePageName("") + ")");
  app->add_option("--as", o.as, "Read the message as this catalogue entry")
      ->check([](const std::string& name) {
        return varo::detail::FindMessage(name.c_str()) != nullptr
                   ? std::string()
                   : "no message of the catalogue is named " + name;
      });
}

void ColorFlag(CLI::App* app, Options& o) {
  app->add_option("--color", o.color, "Colour: auto (on a terminal), always, never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->default_str("auto");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"varo-msg: inspect VARO protocol messages (captures, logs, files)"};
  app.require_subcommand(1);
  app.failure_message(CLI::FailureMessage::help);
  Options o;
  std::string file, file2, output = "-", which, dir;
  bool sizeWord = false, json = false, markdown = false, quiet = false, lua = false;

  CLI::App* show = app.add_subcommand("show", "Show the envelope, destinations and parameters");
  show->add_option("FILE", file, "Message file, or - for standard input")->required();
  InputFlags(show, o);
  ColorFlag(show, o);

  CLI::App* jsonCmd = app.add_subcommand("json", "Write the message as JSON");
  jsonCmd->add_option("FILE", file, "Message file, or - for standard input")->required();
  InputFlags(jsonCmd, o);

  CLI::App* build = app.add_subcommand("build", "Write the message that a JSON file describes");
  build->add_option("FILE", file, "JSON file (from varo-msg json), or -")->required();
  build->add_option("-o,--output", output, "Where the bytes go (default: standard output)");
  build->add_flag("--size-word", sizeWord, "Precede each message by its 4-byte size word");

  CLI::App* check = app.add_subcommand(
      "check", "Read the message as its receiver would; exit 0 clean, 1 warnings, 2 errors");
  check->add_option("FILE", file, "Message file, or - for standard input")->required();
  check->add_flag("-q,--quiet", quiet, "Print nothing; the exit status says it");
  InputFlags(check, o);
  ColorFlag(check, o);

  CLI::App* diff = app.add_subcommand("diff", "The values that differ between two messages");
  diff->add_option("A", file, "First message file")->required();
  diff->add_option("B", file2, "Second message file")->required();
  InputFlags(diff, o);
  ColorFlag(diff, o);

  CLI::App* catalogue =
      app.add_subcommand("catalogue", "Every message the library knows, with its keys");
  auto* cmdOption = catalogue->add_option("CMD", which, "A message name or a command code");
  auto* jsonFlag = catalogue->add_flag("--json", json, "As JSON");
  auto* markdownFlag =
      catalogue->add_flag("--markdown", markdown, "As a Markdown page")->excludes(jsonFlag);
  catalogue->add_flag("--lua", lua, "As a Wireshark dissector (Lua) of every message")
      ->excludes(jsonFlag, markdownFlag, cmdOption);
  catalogue->add_option("-o,--output", output, "Where it goes (default: standard output)");

  CLI::App* demo = app.add_subcommand("demo", "Write one sample of every message into DIR");
  demo->add_option("DIR", dir, "Folder to write into (made when missing)")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kOk : kError;
  }
  try {
    if (*show) return Show(file, o);
    if (*jsonCmd) return JsonCommand(file, o);
    if (*build) return Build(file, output, sizeWord);
    if (*check) return Check(file, o, quiet);
    if (*diff) return Diff(file, file2, o);
    if (*catalogue) return CatalogueCommand(which, json, markdown, lua, output);
    if (*demo) return Demo(dir);
  } catch (const Failure& f) {
    std::cerr << "varo-msg: " << f.message << "\n";
  } catch (const std::exception& e) {
    std::cerr << "varo-msg: " << e.what() << "\n";
  }
  return kError;
}
