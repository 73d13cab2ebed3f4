#include "xml/entities.h"

namespace varo {
namespace detail {
namespace {

struct EntityDef {
  const char* name;
  uint16_t code;
};

// In the order of the HTML 4.01 sets (Latin-1, symbols, special), with each
// name that has an upper-case twin placed before the lower-case one.
constexpr EntityDef kEntities[] = {
    // Latin-1
    {"nbsp", 160},
    {"iexcl", 161},
    {"cent", 162},
    {"pound", 163},
    {"curren", 164},
    {"yen", 165},
    {"brvbar", 166},
    {"sect", 167},
    {"uml", 168},
    {"copy", 169},
    {"ordf", 170},
    {"laquo", 171},
    {"not", 172},
    {"shy", 173},
    {"reg", 174},
    {"macr", 175},
    {"deg", 176},
    {"plusmn", 177},
    {"sup2", 178},
    {"sup3", 179},
    {"acute", 180},
    {"micro", 181},
    {"para", 182},
    {"middot", 183},
    {"cedil", 184},
    {"sup1", 185},
    {"ordm", 186},
    {"raquo", 187},
    {"frac14", 188},
    {"frac12", 189},
    {"frac34", 190},
    {"iquest", 191},
    {"Agrave", 192},
    {"Aacute", 193},
    {"Acirc", 194},
    {"Atilde", 195},
    {"Auml", 196},
    {"Aring", 197},
    {"AElig", 198},
    {"Ccedil", 199},
    {"Egrave", 200},
    {"Eacute", 201},
    {"Ecirc", 202},
    {"Euml", 203},
    {"Igrave", 204},
    {"Iacute", 205},
    {"Icirc", 206},
    {"Iuml", 207},
    {"ETH", 208},
    {"Ntilde", 209},
    {"Ograve", 210},
    {"Oacute", 211},
    {"Ocirc", 212},
    {"Otilde", 213},
    {"Ouml", 214},
    {"times", 215},
    {"Oslash", 216},
    {"Ugrave", 217},
    {"Uacute", 218},
    {"Ucirc", 219},
    {"Uuml", 220},
    {"Yacute", 221},
    {"THORN", 222},
    {"szlig", 223},
    {"agrave", 224},
    {"aacute", 225},
    {"acirc", 226},
    {"atilde", 227},
    {"auml", 228},
    {"aring", 229},
    {"aelig", 230},
    {"ccedil", 231},
    {"egrave", 232},
    {"eacute", 233},
    {"ecirc", 234},
    {"euml", 235},
    {"igrave", 236},
    {"iacute", 237},
    {"icirc", 238},
    {"iuml", 239},
    {"eth", 240},
    {"ntilde", 241},
    {"ograve", 242},
    {"oacute", 243},
    {"ocirc", 244},
    {"otilde", 245},
    {"ouml", 246},
    {"divide", 247},
    {"oslash", 248},
    {"ugrave", 249},
    {"uacute", 250},
    {"ucirc", 251},
    {"uuml", 252},
    {"yacute", 253},
    {"thorn", 254},
    {"Yuml", 376},
    {"yuml", 255},
    // Symbols, Greek letters, arrows and mathematical operators
    {"fnof", 402},
    {"Alpha", 913},
    {"Beta", 914},
    {"Gamma", 915},
    {"Delta", 916},
    {"Epsilon", 917},
    {"Zeta", 918},
    {"Eta", 919},
    {"Theta", 920},
    {"Iota", 921},
    {"Kappa", 922},
    {"Lambda", 923},
    {"Mu", 924},
    {"Nu", 925},
    {"Xi", 926},
    {"Omicron", 927},
    {"Pi", 928},
    {"Rho", 929},
    {"Sigma", 931},
    {"Tau", 932},
    {"Upsilon", 933},
    {"Phi", 934},
    {"Chi", 935},
    {"Psi", 936},
    {"Omega", 937},
    {"alpha", 945},
    {"beta", 946},
    {"gamma", 947},
    {"delta", 948},
    {"epsilon", 949},
    {"zeta", 950},
    {"eta", 951},
    {"theta", 952},
    {"iota", 953},
    {"kappa", 954},
    {"lambda", 955},
    {"mu", 956},
    {"nu", 957},
    {"xi", 958},
    {"omicron", 959},
    {"pi", 960},
    {"rho", 961},
    {"sigmaf", 962},
    {"sigma", 963},
    {"tau", 964},
    {"upsilon", 965},
    {"phi", 966},
    {"chi", 967},
    {"psi", 968},
    {"omega", 969},
    {"thetasym", 977},
    {"upsih", 978},
    {"piv", 982},
    {"bull", 8226},
    {"hellip", 8230},
    {"Prime", 8243},
    {"prime", 8242},
    {"oline", 8254},
    {"frasl", 8260},
    {"weierp", 8472},
    {"image", 8465},
    {"real", 8476},
    {"trade", 8482},
    {"alefsym", 8501},
    {"lArr", 8656},
    {"larr", 8592},
    {"uArr", 8657},
    {"uarr", 8593},
    {"rArr", 8658},
    {"rarr", 8594},
    {"dArr", 8659},
    {"darr", 8595},
    {"hArr", 8660},
    {"harr", 8596},
    {"crarr", 8629},
    {"forall", 8704},
    {"part", 8706},
    {"exist", 8707},
    {"empty", 8709},
    {"nabla", 8711},
    {"isin", 8712},
    {"notin", 8713},
    {"ni", 8715},
    {"prod", 8719},
    {"sum", 8721},
    {"minus", 8722},
    {"lowast", 8727},
    {"radic", 8730},
    {"prop", 8733},
    {"infin", 8734},
    {"ang", 8736},
    {"and", 8743},
    {"or", 8744},
    {"cap", 8745},
    {"cup", 8746},
    {"int", 8747},
    {"there4", 8756},
    {"sim", 8764},
    {"cong", 8773},
    {"asymp", 8776},
    {"ne", 8800},
    {"equiv", 8801},
    {"le", 8804},
    {"ge", 8805},
    {"sub", 8834},
    {"sup", 8835},
    {"nsub", 8836},
    {"sube", 8838},
    {"supe", 8839},
    {"oplus", 8853},
    {"otimes", 8855},
    {"perp", 8869},
    {"sdot", 8901},
    {"lceil", 8968},
    {"rceil", 8969},
    {"lfloor", 8970},
    {"rfloor", 8971},
    {"lang", 9001},
    {"rang", 9002},
    {"loz", 9674},
    {"spades", 9824},
    {"clubs", 9827},
    {"hearts", 9829},
    {"diams", 9830},
    // Special characters
    {"quot", 34},
    {"amp", 38},
    {"lt", 60},
    {"gt", 62},
    {"OElig", 338},
    {"oelig", 339},
    {"Scaron", 352},
    {"scaron", 353},
    {"circ", 710},
    {"tilde", 732},
    {"ensp", 8194},
    {"emsp", 8195},
    {"thinsp", 8201},
    {"zwnj", 8204},
    {"zwj", 8205},
    {"lrm", 8206},
    {"rlm", 8207},
    {"ndash", 8211},
    {"mdash", 8212},
    {"lsquo", 8216},
    {"rsquo", 8217},
    {"sbquo", 8218},
    {"ldquo", 8220},
    {"rdquo", 8221},
    {"bdquo", 8222},
    {"Dagger", 8225},
    {"dagger", 8224},
    {"permil", 8240},
    {"lsaquo", 8249},
    {"rsaquo", 8250},
    {"euro", 8364},
    // XML
    {"apos", 39},
};

static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == kEntityCount,
              "252 HTML 4.01 entities and apos");

constexpr int Lower(int c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

constexpr size_t NameLength(const char* name) {
  size_t n = 0;
  while (name[n] != '\0')
    ++n;
  return n;
}

constexpr int BucketOf(const char* name) {
  int sum = 0;
  for (size_t i = 0; name[i] != '\0'; ++i)
    sum += Lower(static_cast<unsigned char>(name[i]));
  return sum % kEntityBuckets;
}

constexpr size_t TableSize() {
  size_t size = 0;
  for (const EntityDef& e : kEntities)
    size += 5 + NameLength(e.name);
  return size;
}

struct BucketTable {
  char text[TableSize()];
  uint16_t start[kEntityBuckets + 1];
};

constexpr BucketTable BuildBuckets() {
  BucketTable table{};
  size_t at = 0;
  for (int b = 0; b < kEntityBuckets; ++b) {
    table.start[b] = static_cast<uint16_t>(at);
    for (const EntityDef& e : kEntities) {
      if (BucketOf(e.name) != b) continue;
      const size_t length = NameLength(e.name);
      table.text[at++] = static_cast<char>('0' + length);
      for (int divisor = 1000; divisor > 0; divisor /= 10)
        table.text[at++] = static_cast<char>('0' + (e.code / divisor) % 10);
      for (size_t i = 0; i < length; ++i)
        table.text[at++] = e.name[i];
    }
  }
  table.start[kEntityBuckets] = static_cast<uint16_t>(at);
  return table;
}

constexpr BucketTable kBuckets = BuildBuckets();

static_assert(kBuckets.start[kEntityBuckets] == TableSize(), "every entry placed in a bucket");

}  // namespace

const char* EntityBucketBegin(int b) {
  return kBuckets.text + kBuckets.start[b];
}
const char* EntityBucketEnd(int b) {
  return kBuckets.text + kBuckets.start[b + 1];
}

namespace {

// The references the wire escaping writes, known without the table: their
// exact names are what the table would find first.
uint32_t MarkupEntity(const WChar* n, size_t length) {
  switch (length) {
    case 2:
      if (n[1] == 't' && (n[0] == 'l' || n[0] == 'g')) return n[0] == 'l' ? '<' : '>';
      return 0;
    case 3:
      return n[0] == 'a' && n[1] == 'm' && n[2] == 'p' ? '&' : 0;
    case 4:
      if (n[0] == 'q' && n[1] == 'u' && n[2] == 'o' && n[3] == 't') return '"';
      if (n[0] == 'a' && n[1] == 'p' && n[2] == 'o' && n[3] == 's') return '\'';
      return 0;
    default:
      return 0;
  }
}

}  // namespace

uint32_t LookupEntity(const WChar* name, size_t length) {
  if (length == 0 || length > 9) return 0;
  if (const uint32_t markup = MarkupEntity(name, length)) return markup;
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = name[i];
    if (c >= 0x80) return 0;  // entity names are ASCII
    sum += static_cast<uint32_t>(Lower(static_cast<int>(c)));
  }
  const int b = static_cast<int>(sum % kEntityBuckets);
  uint32_t caseless = 0;
  for (const char* e = EntityBucketBegin(b); e < EntityBucketEnd(b);) {
    const size_t n = static_cast<size_t>(e[0] - '0');
    const uint32_t code = static_cast<uint32_t>((e[1] - '0') * 1000 + (e[2] - '0') * 100 +
                                                (e[3] - '0') * 10 + (e[4] - '0'));
    const char* entry = e + 5;
    e = entry + n;
    if (n != length) continue;
    bool exact = true;
    bool folded = true;
    for (size_t i = 0; i < n; ++i) {
      const int want = static_cast<int>(name[i]);
      exact = exact && entry[i] == want;
      folded = folded && Lower(entry[i]) == Lower(want);
    }
    if (exact) return code;
    if (folded && caseless == 0) caseless = code;
  }
  return caseless;
}

}  // namespace detail
}  // namespace varo
