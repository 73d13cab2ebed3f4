// Generates src/platform/posix/cp936_windows.inc: what the Windows conversion
// calls do on code page 936 beyond glibc's CP936 table, as data for the
// conversion of src/platform/posix/codepage.cpp.
//
// A Windows program. Cross-build it and run it under Wine with a Chinese
// locale (see tools/regen_cp936_windows.sh), or on Windows with code page 936
// installed:
//
//   gen_cp936_windows.exe > src/platform/posix/cp936_windows.inc
//   gen_cp936_windows.exe --check src/platform/posix/cp936_windows.inc
//
// With --check it compares what it would write with the file and fails on a
// difference (the ctest case cp936_windows_table of the Windows build).
//
// It writes two tables:
//  - runs of codes that decode into the Private Use Area (U+E000-U+F8FF)
//    outside the three user-defined areas, whose layout codepage.cpp computes
//    (the program checks that layout and fails if Windows differs from it);
//  - the best-fit pairs: units that WideCharToMultiByte writes as the bytes
//    of another character without using the default character (U+00B2 gives
//    "2", U+00A2 gives A1 E9).
// Everything else is left to glibc; the interop test compares the two
// conversions on every code unit and every one- and two-byte sequence.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kCodePage = 936;

bool IsPrivateUse(unsigned unit) {
  return unit >= 0xE000 && unit <= 0xF8FF;
}

// The character that the conversion without flags gives for a one- or
// two-byte code, or -1 when it gives the default character "?" (or more than
// one unit). Without flags, since that is how the library converts: 0xFF
// gives U+F8F5 then, but is an invalid character to MB_ERR_INVALID_CHARS.
int Decode(unsigned code) {
  char bytes[2];
  int length = 0;
  if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
  bytes[length++] = static_cast<char>(code);
  WCHAR units[2] = {};
  if (MultiByteToWideChar(kCodePage, 0, bytes, length, units, 2) != 1) return -1;
  if (units[0] == L'?' && code != '?') return -1;
  return units[0];
}

// The unit of the user-defined areas at `code`, or -1 outside them. The same
// layout is written out in src/platform/posix/codepage.cpp.
int UserDefinedUnit(unsigned code) {
  const unsigned lead = code >> 8;
  const unsigned trail = code & 0xFF;
  if (trail >= 0xA1 && trail <= 0xFE) {
    if (lead >= 0xAA && lead <= 0xAF) return 0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1);
    if (lead >= 0xF8 && lead <= 0xFE) return 0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1);
  }
  if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F)
    return 0xE4C6 + (lead - 0xA1) * 96 + (trail - 0x40) - (trail > 0x7F ? 1 : 0);
  return -1;
}

struct Run {
  unsigned code;
  unsigned unit;
  unsigned count;
};

void Append(std::string& out, const char* format, unsigned a, unsigned b = 0, unsigned c = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b, c);
  out += line;
}

// The table file, or false with a message when Windows has no code page 936
// or does not follow the layout of the user-defined areas.
bool Generate(std::string& out) {
  CPINFOEXW info;
  if (!GetCPInfoExW(kCodePage, 0, &info) || info.MaxCharSize != 2) {
    std::fprintf(stderr, "gen_cp936_windows: code page %u is not installed\n", kCodePage);
    return false;
  }

  // Decoding: every single byte and every pair of a lead and a trail byte.
  std::vector<Run> runs;
  int layout_errors = 0;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    if (code > 0xFF && (code >> 8 < 0x81 || (code & 0xFF) < 0x40)) continue;
    const int unit = Decode(code);
    const int expected = UserDefinedUnit(code);
    if (expected >= 0) {
      if (unit != expected) {
        std::fprintf(stderr, "gen_cp936_windows: %04X gives %04X, the layout says %04X\n", code,
                     static_cast<unsigned>(unit), static_cast<unsigned>(expected));
        ++layout_errors;
      }
      continue;
    }
    if (unit < 0 || !IsPrivateUse(static_cast<unsigned>(unit))) continue;
    Run* last = runs.empty() ? nullptr : &runs.back();
    if (last && last->code + last->count == code && last->unit + last->count == unsigned(unit))
      ++last->count;
    else
      runs.push_back({code, static_cast<unsigned>(unit), 1});
  }
  if (layout_errors) return false;

  // Encoding: every unit but the surrogates, which are no characters alone.
  std::vector<unsigned> best_fit;  // unit << 16 | bytes
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const WCHAR wide = static_cast<WCHAR>(unit);
    unsigned char bytes[4];
    BOOL used_default = FALSE;
    const int length = WideCharToMultiByte(kCodePage, 0, &wide, 1, reinterpret_cast<char*>(bytes),
                                           static_cast<int>(sizeof bytes), nullptr, &used_default);
    if (length < 1 || length > 2 || used_default) continue;
    const unsigned code = length == 1 ? bytes[0] : (bytes[0] << 8 | bytes[1]);
    if (Decode(code) == static_cast<int>(unit)) continue;
    best_fit.push_back(unit << 16 | code);
  }

  out +=
      "// Generated by tools/gen_cp936_windows.cpp from the Windows conversion calls on\n"
      "// code page 936; do not edit. Regenerate with tools/regen_cp936_windows.sh.\n"
      "//\n"
      "// Included by codepage.cpp, which defines Cp936Run and Cp936BestFit.\n"
      "\n"
      "// Codes outside the user-defined areas that decode into the Private Use Area:\n"
      "// `count` consecutive codes from `code` to consecutive units from `unit`.\n";
  Append(out, "// %u runs.\n", static_cast<unsigned>(runs.size()));
  out += "constexpr Cp936Run kCp936PrivateUseRuns[] = {\n";
  for (const Run& run : runs)
    Append(out, "    {0x%04X, 0x%04X, %u},\n", run.code, run.unit, run.count);
  out +=
      "};\n"
      "\n"
      "// Units that encode to the bytes of another character (one byte: below 0x100).\n";
  Append(out, "// %u pairs.\n", static_cast<unsigned>(best_fit.size()));
  out += "constexpr Cp936BestFit kCp936BestFit[] = {\n";
  for (size_t i = 0; i < best_fit.size(); ++i) {
    out += i % 6 == 0 ? "    " : " ";
    Append(out, "{0x%04X, 0x%04X},", best_fit[i] >> 16, best_fit[i] & 0xFFFF);
    if (i % 6 == 5 || i + 1 == best_fit.size()) out += "\n";
  }
  out += "};\n";
  return true;
}

std::string ReadFile(const char* path, bool& ok) {
  std::string text;
  FILE* file = std::fopen(path, "rb");
  ok = file != nullptr;
  if (!file) return text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string table;
  if (!Generate(table)) return 1;
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
    bool ok = false;
    const std::string committed = ReadFile(argv[2], ok);
    if (!ok) {
      std::fprintf(stderr, "gen_cp936_windows: cannot read %s\n", argv[2]);
      return 1;
    }
    if (committed != table) {
      std::fprintf(stderr,
                   "gen_cp936_windows: %s is not what the Windows conversion gives; "
                   "regenerate it with tools/regen_cp936_windows.sh\n",
                   argv[2]);
      return 1;
    }
    std::printf("%s matches the Windows conversion\n", argv[2]);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: gen_cp936_windows [--check FILE]\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // LF line ends
  std::fwrite(table.data(), 1, table.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
