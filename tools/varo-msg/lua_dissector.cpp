// The catalogue as Lua data, poured into the dissector's template (see
// lua_dissector.h).
#include "lua_dissector.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "catalogue_view.h"
#include "input.h"
#include "protocol/envelope.h"
#include "xml/entities.h"

namespace varo_msg {

// The template's text, compiled in from wireshark/varo.lua (lua_template.cpp.in).
std::string LuaTemplate();

namespace {

using varo::detail::Layout;
using varo::detail::OnFail;
using varo::detail::Root;

// The line of the template that receives the catalogue.
constexpr char kDataMarker[] = "@VARO_CATALOGUE@";
// The root element of every message: the envelope that the library writes
// and that the dissector's content detection looks for.
constexpr char kRootName[] = "boot";

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      (void)std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Quote(const char* text) {
  return text == nullptr ? std::string("nil") : Quote(std::string(text));
}

std::string Quote(const WChar* text) {
  return text == nullptr ? std::string("false") : Quote(Utf8(WString(text)));
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

const char* RootName(Root root) {
  switch (root) {
    case Root::Boot:
      return "boot";
    case Root::Data:
      return "data";
    case Root::Param:
      return "param";
  }
  return "?";
}

const char* LayoutName(Layout layout) {
  switch (layout) {
    case Layout::Keys:
      return "keys";
    case Layout::ItemsFromOne:
      return "items1";
    case Layout::ItemsFromZero:
      return "items0";
    case Layout::AnyChildren:
      return "any";
  }
  return "?";
}

// What a failed read of the row does, in the dissector's words: "fail" (the
// record's read fails), "default", "keep" or "endlist".
const char* FailName(OnFail action) {
  switch (action) {
    case OnFail::Stop:
    case OnFail::Pass:
      return "fail";
    case OnFail::Default:
      return "default";
    case OnFail::Keep:
      return "keep";
    case OnFail::EndList:
      return "endlist";
  }
  return "?";
}

void Row(std::ostream& out, const Block& b, const Field& f) {
  out << "        {key = " << Quote(f.key) << ", type = " << Quote(TypeLetter(f.WrittenType()))
      << ", field = " << Quote(f.member) << ", capacity = " << f.capacity
      << ", store = " << Quote(StoreText(f)) << ", fail = " << Quote(FailName(f.fail.action))
      << ", written = " << Bool(f.written) << ", path = " << Quote(KeyPath(b, f))
      << ", rule = " << Quote(RuleText(f)) << "},\n";
}

void BlockData(std::ostream& out, const CatalogueEntry& e, const Block& b) {
  const varo::detail::Operation* read = varo::detail::BlockRead(e, b);
  out << "      {root = " << Quote(RootName(b.root)) << ", section = " << Quote(b.section)
      << ", layout = " << Quote(LayoutName(b.layout)) << ", path = " << Quote(BlockPath(b))
      << ", record = " << Quote(b.record) << ", max_items = " << b.maxItems
      << ", operation = " << Quote(read != nullptr ? read->name : nullptr)
      << ", note = " << Quote(b.note);
  if (b.table == nullptr) {
    out << "},\n";
    return;
  }
  out << ",\n       rows = {\n";
  for (const Field& f : *b.table)
    Row(out, b, f);
  out << "      }},\n";
}

void Entry(std::ostream& out, const CatalogueEntry& e) {
  out << "  {name = " << Quote(e.name) << ", title = " << Quote(e.title)
      << ", caller = " << Bool(e.callerCommand) << ", cmd = " << e.cmd
      << ", direction = " << Quote(DirectionText(e.direction)) << ", result = " << Bool(e.hasResult)
      << ", build = " << (BuildNames(e).empty() ? std::string("nil") : Quote(BuildNames(e)))
      << ", read = " << Quote(e.Read() != nullptr ? e.Read()->name : nullptr)
      << ", record = " << Quote(e.record)
      << ", answers = " << (e.answers.any ? Quote("any") : Quote(e.answers.message))
      << ",\n    blocks = {\n";
  for (const Block& b : e)
    BlockData(out, e, b);
  out << "    }},\n";
}

// The envelope's keys by record field ("cmd" -> the key of the cmd element).
void Envelope(std::ostream& out) {
  out << " envelope = {";
  for (const Field& f : *varo::detail::Envelope().table)
    out << f.member << " = " << Quote(f.key) << ", ";
  out << "},\n";
}

// The named character references that the library's reads resolve, from
// its own table and in its order (an exact match wins, else the first one
// ignoring case): each bucket holds entries of a length digit, four digits
// of code point and the name.
void Entities(std::ostream& out) {
  out << " entities = {";
  int count = 0;
  for (int b = 0; b < varo::detail::kEntityBuckets; ++b) {
    const char* p = varo::detail::EntityBucketBegin(b);
    const char* end = varo::detail::EntityBucketEnd(b);
    while (p + 5 <= end) {
      const int length = p[0] - '0';
      const int code = std::stoi(std::string(p + 1, 4));
      if (length <= 0 || p + 5 + length > end) throw std::runtime_error("entity table unreadable");
      out << (count % 6 == 0 ? "\n  " : " ") << "{" << Quote(std::string(p + 5, length)) << ", "
          << code << "},";
      ++count;
      p += 5 + length;
    }
  }
  if (count != varo::detail::kEntityCount) throw std::runtime_error("entity table incomplete");
  out << "\n },\n";
}

// The weights of varo-msg's matching, which the dissector's matching takes.
void Weights(std::ostream& out) {
  constexpr MatchWeights k = kMatchWeights;
  out << " weights = {value = " << k.value << ", type_letter = " << k.typeLetter
      << ", section_present = " << k.sectionPresent << ", section_absent = " << k.sectionAbsent
      << ",\n  row_absent = " << k.rowAbsent << ", part = " << k.part
      << ", part_child = " << k.partChild << ", destinations_absent = " << k.destinationsAbsent
      << ",\n  result_agrees = " << k.resultAgrees << ", result_differs = " << k.resultDiffers
      << ", code_agrees = " << k.codeAgrees << ", code_differs = " << k.codeDiffers << "},\n";
}

void Statuses(std::ostream& out) {
  out << " statuses = {\n";
  for (const int32_t status : StatusCodes())
    out << "  {" << status << ", " << Quote(StatusName(status)) << ", "
        << Quote(varo::DescribeStatus(status)) << "},\n";
  out << " },\n";
}

}  // namespace

std::string LuaCatalogue() {
  std::ostringstream out;
  out << "{\n root = " << Quote(kRootName) << ",\n";
  Envelope(out);
  Block params{};
  params.root = Root::Param;
  params.section = VARO_W("");
  out << " param_path = " << Quote(BlockPath(params))
      << ",\n codepage = " << Quote(CodePageName("")) << ",\n";
  Weights(out);
  Statuses(out);
  Entities(out);
  out << " messages = {\n";
  for (const CatalogueEntry* e : AllEntries())
    Entry(out, *e);
  out << " },\n}";
  return out.str();
}

std::string LuaDissector() {
  const std::string text = LuaTemplate();
  const size_t marker = text.find(kDataMarker);
  if (marker == std::string::npos)
    throw std::runtime_error("the dissector template has no data line");
  const size_t begin = text.rfind('\n', marker) + 1;
  const size_t end = text.find('\n', marker);
  return "-- Generated by varo-msg catalogue --lua from the catalogue of messages of\n"
         "-- the library it was built with. Do not edit: change the template\n"
         "-- tools/varo-msg/wireshark/varo.lua or the catalogue, and generate it again.\n" +
         text.substr(0, begin) + "local CATALOGUE = " + LuaCatalogue() + "\n" +
         text.substr(end == std::string::npos ? text.size() : end + 1);
}

}  // namespace varo_msg
