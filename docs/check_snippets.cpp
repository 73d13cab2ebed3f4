// Checks that the code the pages show compiles as a reader pastes it.
//
//   varo_doc_snippets --pages docs/guide.md ... --examples docs/examples/a.cpp ...
//
// Every fenced block of a page that opens with ```cpp must be the whole of
// one of the examples: its lines, compared without their leading and
// trailing white space, blank lines left out, are the example's lines, all
// of them and in order. The examples (the programs and the example.h they
// include) are built and run by the target `docs`, so a code block that
// passes this check compiles as pasted and does what the example checks.
// A block that opens with ```xml must appear in one of the examples (its
// lines in order, one after the other): a message shown in XML is a text
// that an example compares with what the library writes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string Trim(const std::string& line) {
  const char* space = " \t\r";
  const size_t first = line.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  return line.substr(first, line.find_last_not_of(space) - first + 1);
}

bool ReadLines(const std::string& path, Lines& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);)
    lines.push_back(Trim(line));
  return true;
}

// The non-blank lines of an example.
Lines Code(const Lines& lines) {
  Lines code;
  for (const std::string& line : lines)
    if (!line.empty()) code.push_back(line);
  return code;
}

struct Block {
  size_t line;                  // where its fence stands, from 1
  bool whole;                   // C++: the whole of an example, else a part of one
  std::vector<Lines> segments;  // the runs of lines between "// ..." lines
};

std::vector<Block> CheckedBlocks(const Lines& page) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] != "```cpp" && page[i] != "```xml") continue;
    Block block{i + 1, page[i] == "```cpp", {Lines()}};
    for (++i; i < page.size() && page[i] != "```"; ++i) {
      if (!block.whole && page[i] == "// ...")
        block.segments.emplace_back();
      else if (!page[i].empty())
        block.segments.back().push_back(page[i]);
    }
    blocks.push_back(block);
  }
  return blocks;
}

// Where `segment` appears in `code` at or after `from`; npos if nowhere.
size_t Find(const Lines& code, const Lines& segment, size_t from) {
  if (segment.empty()) return from;
  for (size_t at = from; at + segment.size() <= code.size(); ++at) {
    size_t n = 0;
    while (n < segment.size() && code[at + n] == segment[n])
      ++n;
    if (n == segment.size()) return at;
  }
  return std::string::npos;
}

bool Appears(const Block& block, const Lines& code) {
  if (block.whole) return block.segments[0] == code;
  // The first segment may stand anywhere; each further one after the last.
  for (size_t start = 0; start < code.size(); ++start) {
    size_t at = Find(code, block.segments[0], start);
    if (at == std::string::npos) return false;
    start = at;
    size_t next = at + block.segments[0].size();
    bool all = true;
    for (size_t s = 1; s < block.segments.size() && all; ++s) {
      at = Find(code, block.segments[s], next);
      all = at != std::string::npos;
      if (all) next = at + block.segments[s].size();
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pages, examples;
  std::vector<std::string>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pages")
      list = &pages;
    else if (arg == "--examples")
      list = &examples;
    else if (list != nullptr)
      list->push_back(arg);
  }
  if (pages.empty() || examples.empty()) {
    std::fprintf(stderr, "usage: %s --pages PAGE.md... --examples EXAMPLE.cpp...\n", argv[0]);
    return 2;
  }
  std::vector<Lines> code;
  for (const std::string& path : examples) {
    Lines lines;
    if (!ReadLines(path, lines)) {
      std::fprintf(stderr, "snippets: cannot read %s\n", path.c_str());
      return 2;
    }
    code.push_back(Code(lines));
  }
  size_t checked = 0, missing = 0;
  for (const std::string& path : pages) {
    Lines page;
    if (!ReadLines(path, page)) {
      std::fprintf(stderr, "snippets: cannot read %s\n", path.c_str());
      return 2;
    }
    for (const Block& block : CheckedBlocks(page)) {
      ++checked;
      bool found = false;
      for (const Lines& example : code)
        found = found || Appears(block, example);
      if (!found) {
        ++missing;
        std::fprintf(stderr,
                     block.whole ? "%s:%zu: this block is not the whole of any example\n"
                                 : "%s:%zu: this block appears in none of the examples\n",
                     path.c_str(), block.line);
      }
    }
  }
  std::printf("snippets: %zu code blocks checked, %zu not found in the %zu examples\n", checked,
              missing, examples.size());
  return missing == 0 ? 0 : 1;
}
