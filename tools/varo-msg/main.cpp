// varo-msg: what is in a captured message, and will its receiver accept it.
//
//   varo-msg show FILE...       the envelope, destinations and parameter tree
//   varo-msg json FILE...       the same as JSON (--lines: one object a line)
//   varo-msg build FILE.json    JSON back to the message bytes
//   varo-msg check FILE...      the receiver's reads and what they replace or refuse
//   varo-msg diff A B           the values that differ, by path
//   varo-msg catalogue [CMD]    every message the library knows, with its keys
//   varo-msg demo DIR           one sample of every message
//
// A FILE may be "-" (standard input), hold several messages, or be a network
// capture (pcap, pcapng). Exit statuses: 0 clean, 1 warnings (diff: the
// inputs differ), 2 errors in a message, 3 an input that cannot be read or
// holds no message, 64 a wrong command line.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>

#include "capture.h"
#include "catalogue_view.h"
#include "commands.h"
#include "json_check.h"
#include "json_form.h"
#include "lua_dissector.h"
#include "message.h"
#include "samples.h"

#ifndef VARO_MSG_VERSION
#define VARO_MSG_VERSION "unknown"
#endif

namespace {

using namespace varo_msg;

// A failure of a command that does not read messages: a one-line error
// and its exit status.
struct Failure {
  std::string message;
  int status = kNoInput;
};

struct Options {
  std::string encoding = "detect";
  std::string codepage;
  std::string color = "auto";
  std::string as;
  std::string codes;
  uint16_t port = 0;
};

bool OutputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

Style MakeStyle(const Options& o) {
  Style style;
  if (o.color == "always") {
    style.colour = true;
  } else if (o.color == "auto") {
    const char* term = std::getenv("TERM");
    style.colour = OutputIsTerminal() && std::getenv("NO_COLOR") == nullptr &&
                   (term == nullptr || std::string(term) != "dumb");
  }
  return style;
}

CommandOptions MakeOptions(const Options& o) {
  static const std::map<std::string, Encoding> kEncodings = {{"detect", Encoding::Detect},
                                                             {"ansi", Encoding::Ansi},
                                                             {"utf8", Encoding::Utf8},
                                                             {"utf16le", Encoding::Utf16le}};
  CommandOptions c;
  c.input.encoding = kEncodings.at(o.encoding);
  c.input.codepage = o.codepage;
  c.input.port = o.port;
  c.as = o.as;
  c.style = MakeStyle(o);
  if (!o.codes.empty()) {
    std::ifstream in(o.codes, std::ios::binary);
    if (!in)
      throw Failure{"cannot open " + o.codes + ": " + std::generic_category().message(errno)};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string error = ReadCodes(text);
    if (!error.empty()) throw Failure{o.codes + ": " + error};
  }
  return c;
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
  if (!in) throw Failure{"cannot open " + path + ": " + std::generic_category().message(errno)};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes exactly bytes.size() bytes, because built messages end in a NUL and several may follow
// one another; anything that stops at a NUL would cut them. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Failure{"cannot write " + path};
}

int Build(const std::string& path, const std::string& output, bool sizeWord) {
  const std::string text = ReadFile(path);
  std::vector<Json> messages;
  std::string error;
  if (!ParseMessagesJson(text, messages, error)) throw Failure{path + ": " + error};
  std::string all;
  for (size_t i = 0; i < messages.size(); ++i) {
    std::string bytes;
    if (!CheckMessageJson(messages[i], error) || !BuildFromJson(messages[i], bytes, error))
      throw Failure{path + ": message " + std::to_string(i + 1) + ": " + error, kErrors};
    if (sizeWord) {
      const uint32_t size = static_cast<uint32_t>(bytes.size());
      for (int k = 0; k < 4; ++k)
        all += static_cast<char>((size >> (8 * k)) & 0xFF);
    }
    all += bytes;
  }
  WriteFile(output, all);
  return kClean;
}

int CatalogueCommand(const std::string& which, bool json, bool markdown, bool lua,
                     const std::string& output) {
  if (lua) {
    WriteFile(output, LuaDissector());
    return kClean;
  }
  std::vector<const CatalogueEntry*> entries = AllEntries();
  if (!which.empty()) {
    entries = FindEntries(which);
    if (entries.empty()) throw Failure{"no message of the catalogue is named " + which, kUsage};
    // A code that no entry fixes: one line, the entries that may carry it.
    if (entries.front()->callerCommand && varo::detail::FindMessage(which.c_str()) == nullptr) {
      std::string names;
      for (const CatalogueEntry* e : entries)
        names += (names.empty() ? "" : ", ") + std::string(e->name);
      std::cout << "code " << which << " is fixed for no message; it may be any whose code "
                << "the caller chooses: " << names << "\n";
      return kClean;
    }
  }
  WriteFile(output, json       ? CatalogueJson(entries)
                    : markdown ? CatalogueMarkdown(entries)
                               : CatalogueText(entries));
  return kClean;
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
    if (!s.built) std::cout << " (written from the key tables: the library only reads it)";
    std::cout << "\n";
  }
  const std::string all = (std::filesystem::path(dir) / "capture.bin").string();
  WriteFile(all, capture);
  std::cout << all << "  all " << count << " messages back to back\n";
  return kClean;
}

void InputFlags(CLI::App* app, Options& o) {
  app->add_option("--encoding", o.encoding, "How the bytes are encoded")
      ->type_name("NAME")
      ->check(CLI::IsMember({"detect", "ansi", "utf8", "utf16le"}))
      ->default_str("detect");
  app->add_option(
         "--codepage", o.codepage,
         "iconv name of the ANSI code page (default: the library's, " + CodePageName("") + ")")
      ->type_name("NAME");
  app->add_option("--as", o.as, "Read every message as this catalogue entry")
      ->type_name("MESSAGE")
      ->check([](const std::string& name) {
        return varo::detail::FindMessage(name.c_str()) != nullptr
                   ? std::string()
                   : "no message of the catalogue is named " + name;
      });
  app->add_option("--port", o.port,
                  CapturesSupported()
                      ? "Captures: only the TCP and UDP traffic of this port"
                      : "Captures: only this port's traffic (this build reads no captures)")
      ->type_name("PORT");
}

void ColorFlag(CLI::App* app, Options& o) {
  app->add_option("--color", o.color, "Colour: auto (on a terminal), always, never")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->default_str("auto");
}

std::string Version() {
  return std::string("varo-msg ") + VARO_MSG_VERSION + " (libvaro-protocol " + VARO_MSG_VERSION +
         ", ANSI code page " + CodePageName("") + ", captures " +
         (CapturesSupported() ? "with libpcap and libtins" : "not supported in this build") + ")";
}

// What the command line says, and the subcommands that can say it.
struct CommandLine {
  Options o;
  std::vector<std::string> files;
  std::string file, file2, output = "-", which, dir;
  bool sizeWord = false, json = false, markdown = false, quiet = false, lines = false, lua = false;
  CLI::App* show = nullptr;
  CLI::App* jsonCmd = nullptr;
  CLI::App* build = nullptr;
  CLI::App* check = nullptr;
  CLI::App* diff = nullptr;
  CLI::App* catalogue = nullptr;
  CLI::App* demo = nullptr;
};

constexpr const char* kFiles = "Message files or captures, - for standard input";

// The commands that read messages: show, json, check, diff.
void AddReadingCommands(CLI::App& app, CommandLine& l) {
  l.show = app.add_subcommand("show", "Show the envelope, destinations and parameters");
  l.show->add_option("FILE", l.files, kFiles)->required()->type_name("");
  InputFlags(l.show, l.o);
  ColorFlag(l.show, l.o);

  l.jsonCmd = app.add_subcommand("json", "Write the messages as JSON");
  l.jsonCmd->add_option("FILE", l.files, kFiles)->required()->type_name("");
  l.jsonCmd->add_flag("--lines", l.lines, "One object a line, each written as it comes");
  InputFlags(l.jsonCmd, l.o);

  l.check = app.add_subcommand(
      "check", "Read the messages as their receivers would; exit 0 clean, 1 warnings, 2 errors");
  l.check->add_option("FILE", l.files, kFiles)->required()->type_name("");
  l.check->add_flag("-q,--quiet", l.quiet, "Print nothing; the exit status says it");
  l.check
      ->add_option("--codes", l.o.codes,
                   "File of the codes this deployment gives the messages whose code the caller "
                   "chooses: one \"name code\" a line")
      ->type_name("FILE");
  InputFlags(l.check, l.o);
  ColorFlag(l.check, l.o);

  l.diff = app.add_subcommand("diff", "The values that differ between two inputs");
  l.diff->add_option("A", l.file, "First message file")->required()->type_name("");
  l.diff->add_option("B", l.file2, "Second message file")->required()->type_name("");
  InputFlags(l.diff, l.o);
  ColorFlag(l.diff, l.o);
}

// The commands that write messages or the catalogue: build, catalogue, demo.
void AddWritingCommands(CLI::App& app, CommandLine& l) {
  l.build = app.add_subcommand("build", "Write the messages that a JSON file describes");
  l.build->add_option("FILE", l.file, "JSON file (from varo-msg json), or -")
      ->required()
      ->type_name("");
  l.build->add_option("-o,--output", l.output, "Where the bytes go (default: standard output)")
      ->type_name("FILE");
  l.build->add_flag("--size-word", l.sizeWord, "Precede each message by its 4-byte size word");

  l.catalogue = app.add_subcommand("catalogue", "Every message the library knows, with its keys");
  auto* cmdOption =
      l.catalogue->add_option("CMD", l.which, "A message name or a command code")->type_name("");
  auto* jsonFlag = l.catalogue->add_flag("--json", l.json, "As JSON");
  auto* markdownFlag =
      l.catalogue->add_flag("--markdown", l.markdown, "As a Markdown page")->excludes(jsonFlag);
  l.catalogue->add_flag("--lua", l.lua, "As a Wireshark dissector (Lua) of every message")
      ->excludes(jsonFlag, markdownFlag, cmdOption);
  l.catalogue->add_option("-o,--output", l.output, "Where it goes (default: standard output)")
      ->type_name("FILE");

  l.demo = app.add_subcommand("demo", "Write one sample of every message into DIR");
  l.demo->add_option("DIR", l.dir, "Folder to write into (made when missing)")
      ->required()
      ->type_name("");
}

// Runs the subcommand that the command line chose.
int Run(const CommandLine& l) {
  const Output io{std::cout, std::cerr};
  if (*l.show) return ShowCommand(l.files, MakeOptions(l.o), io);
  if (*l.jsonCmd) {
    CommandOptions c = MakeOptions(l.o);
    c.lines = l.lines;
    return JsonCommand(l.files, c, io);
  }
  if (*l.build) return Build(l.file, l.output, l.sizeWord);
  if (*l.check) {
    CommandOptions c = MakeOptions(l.o);
    c.quiet = l.quiet;
    return CheckCommand(l.files, c, io);
  }
  if (*l.diff) return DiffCommand(l.file, l.file2, MakeOptions(l.o), io);
  if (*l.catalogue) return CatalogueCommand(l.which, l.json, l.markdown, l.lua, l.output);
  if (*l.demo) return Demo(l.dir);
  return kNoInput;
}

int Main(int argc, char** argv) {
  CLI::App app{std::string("varo-msg: inspect VARO protocol messages (files, pipes, ") +
               (CapturesSupported() ? "network captures: pcap and pcapng"
                                    : "logs; this build reads no network captures") +
               ")"};
  // "/tmp/x" is a file, not a Windows-style option (before the subcommands,
  // which inherit it).
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.failure_message(CLI::FailureMessage::help);
  app.set_version_flag("--version", Version());
  app.footer(
      "Exit status: 0 clean, 1 warnings (diff: the inputs differ), 2 errors in a message, 3 an "
      "input that cannot be read or holds no message, 64 a wrong command line.");
  CommandLine l;
  AddReadingCommands(app, l);
  AddWritingCommands(app, l);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kClean : kUsage;
  }
  try {
    return Run(l);
  } catch (const Failure& f) {
    std::cerr << "varo-msg: " << f.message << "\n";
    return f.status;
  } catch (const std::exception& e) {
    std::cerr << "varo-msg: " << e.what() << "\n";
  }
  return kNoInput;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The bytes as written: messages, and lines ended as on every system.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    return Main(argc, argv);
  } catch (...) {  // what the command line's own setup throws (memory)
    std::cerr << "varo-msg: out of memory\n";
    return kNoInput;
  }
}
