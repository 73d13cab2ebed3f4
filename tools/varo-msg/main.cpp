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
    if (!in) throw Failure{"cannot open " + o.codes + ": " + std::strerror(errno)};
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

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The bytes as written: messages, and lines ended as on every system.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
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
  Options o;
  std::vector<std::string> files;
  std::string file, file2, output = "-", which, dir;
  bool sizeWord = false, json = false, markdown = false, quiet = false, lines = false, lua = false;
  const char* kFiles = "Message files or captures, - for standard input";

  CLI::App* show = app.add_subcommand("show", "Show the envelope, destinations and parameters");
  show->add_option("FILE", files, kFiles)->required()->type_name("");
  InputFlags(show, o);
  ColorFlag(show, o);

  CLI::App* jsonCmd = app.add_subcommand("json", "Write the messages as JSON");
  jsonCmd->add_option("FILE", files, kFiles)->required()->type_name("");
  jsonCmd->add_flag("--lines", lines, "One object a line, each written as it comes");
  InputFlags(jsonCmd, o);

  CLI::App* build = app.add_subcommand("build", "Write the messages that a JSON file describes");
  build->add_option("FILE", file, "JSON file (from varo-msg json), or -")
      ->required()
      ->type_name("");
  build->add_option("-o,--output", output, "Where the bytes go (default: standard output)")
      ->type_name("FILE");
  build->add_flag("--size-word", sizeWord, "Precede each message by its 4-byte size word");

  CLI::App* check = app.add_subcommand(
      "check", "Read the messages as their receivers would; exit 0 clean, 1 warnings, 2 errors");
  check->add_option("FILE", files, kFiles)->required()->type_name("");
  check->add_flag("-q,--quiet", quiet, "Print nothing; the exit status says it");
  check
      ->add_option("--codes", o.codes,
                   "File of the codes this deployment gives the messages whose code the caller "
                   "chooses: one \"name code\" a line")
      ->type_name("FILE");
  InputFlags(check, o);
  ColorFlag(check, o);

  CLI::App* diff = app.add_subcommand("diff", "The values that differ between two inputs");
  diff->add_option("A", file, "First message file")->required()->type_name("");
  diff->add_option("B", file2, "Second message file")->required()->type_name("");
  InputFlags(diff, o);
  ColorFlag(diff, o);

  CLI::App* catalogue =
      app.add_subcommand("catalogue", "Every message the library knows, with its keys");
  auto* cmdOption =
      catalogue->add_option("CMD", which, "A message name or a command code")->type_name("");
  auto* jsonFlag = catalogue->add_flag("--json", json, "As JSON");
  auto* markdownFlag =
      catalogue->add_flag("--markdown", markdown, "As a Markdown page")->excludes(jsonFlag);
  catalogue->add_flag("--lua", lua, "As a Wireshark dissector (Lua) of every message")
      ->excludes(jsonFlag, markdownFlag, cmdOption);
  catalogue->add_option("-o,--output", output, "Where it goes (default: standard output)")
      ->type_name("FILE");

  CLI::App* demo = app.add_subcommand("demo", "Write one sample of every message into DIR");
  demo->add_option("DIR", dir, "Folder to write into (made when missing)")
      ->required()
      ->type_name("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kClean : kUsage;
  }
  try {
    const Output io{std::cout, std::cerr};
    if (*show) return ShowCommand(files, MakeOptions(o), io);
    if (*jsonCmd) {
      CommandOptions c = MakeOptions(o);
      c.lines = lines;
      return JsonCommand(files, c, io);
    }
    if (*build) return Build(file, output, sizeWord);
    if (*check) {
      CommandOptions c = MakeOptions(o);
      c.quiet = quiet;
      return CheckCommand(files, c, io);
    }
    if (*diff) return DiffCommand(file, file2, MakeOptions(o), io);
    if (*catalogue) return CatalogueCommand(which, json, markdown, lua, output);
    if (*demo) return Demo(dir);
  } catch (const Failure& f) {
    std::cerr << "varo-msg: " << f.message << "\n";
    return f.status;
  } catch (const std::exception& e) {
    std::cerr << "varo-msg: " << e.what() << "\n";
  }
  return kNoInput;
}
