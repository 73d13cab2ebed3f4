// Writes the seed corpora of the fuzz targets: messages that the library
// builds itself (one of every message of the catalogue built from a record,
// and the others by hand), documents of the engine's property tests,
// destination lists, heartbeats and byte strings, each in the input layout of
// its target. Writes the fuzz dictionaries too: the wire tokens come from
// the catalogue, so that every key the library knows is in them.
//
//   fuzz_seed_gen <dir>         writes <dir>/<target>/seed-<n> for every target
//   fuzz_seed_gen --dict <file> [--wire] [<part>...]
//                               writes the dictionary <file>: the parts (token
//                               files) as they are, then with --wire the
//                               catalogue's wire tokens
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/doc_gen.h"

namespace {

using varo::WChar;
using varo::WString;
using varo::detail::Block;
using varo::detail::Field;
using varo::detail::Message;
using varo::detail::Root;
using varo::detail::Store;
using varo_fuzz::EncodeText;
using varo_fuzz::Narrow;
using varo_fuzz::Wide;

class Seeds {
 public:
  Seeds(const std::filesystem::path& root, const char* target) : dir_(root / target) {
    std::filesystem::create_directories(dir_);
  }
  ~Seeds() { std::printf("%-10s %d seeds\n", dir_.filename().string().c_str(), count_); }

  void Add(const std::string& bytes) {
    std::ofstream out(dir_ / ("seed-" + std::to_string(++count_)), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path dir_;
  int count_ = 0;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out += static_cast<char>(v);
  return out;
}

// The text of a message that a building operation left in `doc`.
WString TextOf(const CPtcParse& doc) {
  return doc.GetDocText();
}

// The ANSI bytes of a document, as they travel.
std::string AnsiOf(const CPtcParse& doc) {
  const WString& text = doc.GetDocText();
  return varo::WideToAnsi(text.data(), text.size());
}

// ---- Messages built from records ----

// A row's value in a seed record: a text of markup characters, Chinese and
// the row's key, cut to what the row reads (or of exactly its required
// length); a number from the edges of 32 bits, chosen by `index` (a narrow
// field keeps the low bits).
void FillRow(unsigned char* record, const Field& f, uint32_t index) {
  if (f.store != Store::Text) {
    static const uint32_t kEdges[] = {0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    varo::detail::SetFieldNumber(record, f, kEdges[index % 6]);
    return;
  }
  if (f.capacity == 0) return;
  const WString pattern = VARO_W("<&>\"'值 ") + WString(f.key);
  const size_t length =
      f.exactLength != 0 ? f.exactLength : std::min<size_t>(pattern.size(), f.capacity - 1u);
  WString text;
  while (text.size() < length)
    text += pattern;
  text.resize(length);
  WChar* field = reinterpret_cast<WChar*>(record + f.offset);
  std::memcpy(field, text.data(), length * sizeof(WChar));
  field[length] = 0;
}

// A record of the entry's type with every row of every block filled; a
// block that lists items inside the record gets two of them.
std::vector<uint64_t> FilledRecord(const Message& m, uint32_t variant) {
  std::vector<uint64_t> storage(m.recordSize / sizeof(uint64_t) + 1, 0);
  unsigned char* record = reinterpret_cast<unsigned char*>(storage.data());
  for (const Block& b : m) {
    if (b.table == nullptr) continue;
    const uint32_t copies = b.maxItems != 0 ? 2 : 1;
    for (uint32_t n = 0; n < copies; ++n) {
      uint32_t index = variant + n;
      for (const Field& f : *b.table)
        FillRow(record + b.recordOffset + n * b.recordSize, f, index++);
    }
    if (b.maxItems == 0) continue;
    const uint8_t count8 = static_cast<uint8_t>(copies);
    const uint16_t count16 = static_cast<uint16_t>(copies);
    const void* count = b.countSize == 1   ? static_cast<const void*>(&count8)
                        : b.countSize == 2 ? static_cast<const void*>(&count16)
                                           : static_cast<const void*>(&copies);
    std::memcpy(record + b.countOffset, count, b.countSize);
  }
  return storage;
}

// One message of every entry that RecordOps::set builds from a record: items
// 1 and 2 where the record is an item, else the one record.
std::vector<WString> RecordMessages() {
  std::vector<WString> out;
  for (const Message& m : varo::detail::Messages()) {
    if (m.ops.set == nullptr) continue;
    CCltProtocol clt;
    const uint32_t items = varo_fuzz::ItemAddressed(m) ? 2 : 1;
    for (uint32_t item = 1; item <= items; ++item) {
      std::vector<uint64_t> record = FilledRecord(m, 3 * item);
      const int32_t status = m.ops.set(clt, m.callerCommand ? 7 : m.cmd, item, record.data());
      if (status != PTC_OK) {
        std::fprintf(stderr, "fuzz_seed_gen: %s of a filled record gives status %d\n",
                     m.Build()->name, status);
        std::exit(1);
      }
    }
    out.push_back(clt.GetDocText());
  }
  return out;
}

// Texts of every kind of message the library builds or reads.
std::vector<WString> Messages() {
  std::vector<WString> out = RecordMessages();
  CCltProtocol clt;
  char buffer[1 << 16];
  uint32_t length = sizeof buffer;
  auto keep = [&](const CPtcParse& doc) { out.push_back(TextOf(doc)); };

  const varo::FileTime time{0x80000000u, 0x01D9ABCDu};
  clt.SetNotifyParam(buffer, length = sizeof buffer, 9000, 30, 9001, &time);
  keep(clt);
  clt.SetSearchRequestParam(buffer, length = sizeof buffer, 9000, 4294967295u, 9001, 2);
  keep(clt);
  clt.SetReplyParam(buffer, length = sizeof buffer, 7, 4294967295u);
  keep(clt);
  clt.SetTermBaseInfoRequestParam(buffer, length = sizeof buffer);
  keep(clt);
  clt.SetTermHWInfoRequestParam(buffer, length = sizeof buffer);
  keep(clt);
  clt.SetUpdateReplyParam(buffer, length = sizeof buffer, 33, 0, 2);
  keep(clt);
  clt.SetTemplateRequestParam(VARO_W("C:\\模板\\t1.cfg"), 13);
  keep(clt);

  // After two items, one numbered at the edge of the range: written as "item-1".
  IEParamInfo ie{};
  std::char_traits<varo::WChar>::copy(ie.user, VARO_W("张伟"), 3);
  std::char_traits<varo::WChar>::copy(ie.home_page, VARO_W("http://a/?x=1&y=<2>"), 20);
  ie.b_addr_bar = 1;
  ie.JavaRight = 4294967295u;
  clt.SetIEItemParam(7, 1, &ie);
  clt.SetIEItemParam(7, 2, &ie);
  clt.SetIEItemParam(7, 4294967295u, &ie);
  keep(clt);

  ProcessInfo processes[2] = {};
  std::char_traits<varo::WChar>::copy(processes[0].pro_name, VARO_W("a.exe"), 6);
  std::char_traits<varo::WChar>::copy(processes[1].pro_name, VARO_W("进程.exe"), 7);
  processes[1].pid = 4294967295u;
  varo::PtrList list{&processes[0], &processes[1]};
  uint32_t position = 0;
  clt.SetTermProcessParam(buffer, length = sizeof buffer, &list, position, 2);
  keep(clt);

  // Answers and commands the library reads but does not build: the keys
  // written with the parameter operations.
  auto message = [&](int cmd, std::initializer_list<std::pair<const char*, const char*>> params) {
    CPtcParse doc;
    doc.StartMessage(cmd);
    for (const auto& param : params)
      doc.SetParamString(Wide(param.first).c_str(), Wide(param.second).c_str());
    out.push_back(doc.GetDocText());
  };
  message(16, {{"prm_base\\term_os", "5"},
               {"prm_base\\term_name", "终端01"},
               {"prm_base\\term_group", "g"},
               {"prm_base\\term_os_core_ver", "6.1"},
               {"prm_base\\varo_ver", "1.0"},
               {"prm_base\\mgr_version", "2"},
               {"prm_base\\tel_version", "3"},
               {"prm_base\\ie_version", "8"}});
  message(32, {{"item0\\sw_type", "1"},
               {"item0\\sw_run", "0"},
               {"item0\\sw_size", "4294967295"},
               {"item0\\sw_name", "Office"},
               {"item0\\sw_file_name", "a.exe"},
               {"item0\\sw_ver", "1"},
               {"item0\\sw_company", "c"},
               {"item0\\sw_folder", "C:\\p"},
               {"item1\\sw_name", "x"}});
  message(16, {{"prm_hardware\\cpu\\item0\\cpu_type", "x86"},
               {"prm_hardware\\cpu\\item0\\cpu_manu", "m"},
               {"prm_hardware\\cpu\\item0\\cpu_freq", "2400"},
               {"prm_hardware\\audio_card\\item0\\audio_card_type", "a"},
               {"prm_hardware\\display_card\\item0\\display_card_type", "d"},
               {"prm_hardware\\display_card\\item0\\display_card_size", "256"},
               {"prm_hardware\\ram\\item0\\ram_type", "DDR"},
               {"prm_hardware\\ram\\item0\\ram_size", "4096"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_symbol", "67"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_type", "3"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_name", "C"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_format", "NTFS"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_total_size", "1"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_free_size", "1"},
               {"prm_hardware\\logical_disk\\item0\\logical_disk_volume", "1"},
               {"prm_hardware\\hdd\\item0\\hdd_size", "1"},
               {"prm_hardware\\hdd\\item0\\hdd_type", "t"},
               {"prm_hardware\\hdd\\item0\\hdd_sn", "s"},
               {"prm_hardware\\net_card\\item0\\net_card_desc", "n"},
               {"prm_hardware\\net_card\\item0\\net_card_mac", "00-11-22-33-44-55"}});
  message(40, {{"pid", "1234"}, {"item0\\pro_name", "a.exe"}, {"item0\\pid", "-1"}});
  message(49, {{"length", "5"}, {"content", "hello"}, {"name", "新名字"}});
  message(80, {{"prm_user\\item1\\user", "u1"},
               {"prm_user\\item1\\mac", "00-11-22-33-44-55"},
               {"prm_user\\item2\\user", "u2"}});
  message(21, {{"prm_usb\\type", "1"},
               {"prm_usb\\count", "2"},
               {"prm_usb\\item0\\DevName", "disk"},
               {"prm_usb\\item0\\bEnable", "1"},
               {"prm_usb\\item1\\DevName", "cam"}});
  message(22, {{"prm_program\\item1\\user", "u"},
               {"prm_program\\item1\\file_lst", "a.exe;b.exe"},
               {"prm_program\\item1\\dir_lst", "C:\\x;D:\\y"},
               {"prm_program\\item1\\mem_list", "1"},
               {"prm_program\\item1\\b_control", "1"}});
  message(23, {{"prm_desktop_link\\item1\\Opt_type", "1"},
               {"prm_desktop_link\\item1\\name", "n"},
               {"prm_desktop_link\\item1\\Link_type", "2"},
               {"prm_desktop_link\\item1\\context", "c"}});
  message(24, {{"prm_vnc\\b_auto", "1"}, {"prm_vnc\\vnc_password", "p"}});
  message(25, {{"prm_disk\\safe_state", "1"}, {"prm_disk\\safe_vol", "C:"}});
  message(26, {{"prm_display\\x", "1024"}, {"prm_display\\y", "768"}});
  message(27, {{"prm_firewall\\b_firewall", "1"}});
  message(28, {{"prm_net\\item1\\net_name", "eth0"}, {"prm_net\\item1\\ip", "10.0.0.2"}});
  message(29, {{"prm_control_panel\\item1\\user", "u"}, {"prm_start_menu\\item1\\user", "u"}});
  message(30, {{"prm_desktop\\item1\\user", "u"}, {"prm_desktop\\item1\\b_regedit", "0"}});
  return out;
}

// A message with a destination list of `count` entries from `entry`.
WString WithDestinations(int cmd, const char* type, const std::vector<std::string>& entries,
                         std::initializer_list<std::pair<const char*, const char*>> params) {
  CPtcParse doc;
  doc.StartMessage(cmd);
  for (const auto& param : params)
    doc.SetParamString(Wide(param.first).c_str(), Wide(param.second).c_str());
  doc.FindPath(VARO_W("data"), 0);
  doc.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD);
  doc.IntoElement();
  if (type != nullptr)
    doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), Wide(type).c_str());
  for (const std::string& entry : entries)
    doc.AddElement(VARO_W("d"), Wide(entry.c_str()).c_str(), ADD_AS_CHILD);
  return doc.GetDocText();
}

void EngineSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "engine");
  varo_test::DocGen gen(20240607);
  for (int i = 0; i < 40; ++i)
    seeds.Add(std::string(1, '\0') + EncodeText(gen.WellFormed().text));
  for (int i = 0; i < 40; ++i)
    seeds.Add(std::string(1, '\0') + EncodeText(gen.Broken().text));
  // With edit scripts: go to an element, add, set data, content and attributes, remove.
  const std::string script = Bytes({6, 0, 3,  0, 0, 6, 0,  1, 1, 9, 2, 0, 2, 11,  0,
                                    3, 0, 12, 1, 0, 3, 13, 0, 0, 0, 7, 1, 2, 0x81});
  for (const WString& text : Messages())
    seeds.Add(script + EncodeText(text));
  seeds.Add(script + EncodeText(gen.WellFormed().text));
}

void FastPathSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "fast_paths");
  // The item number to read, then the text: every message the library
  // builds, and the engine's documents.
  const int items[] = {1, 2, 0, 0xFF};
  int k = 0;
  for (const WString& text : Messages())
    seeds.Add(Bytes({items[k++ % 4]}) + EncodeText(text));
  varo_test::DocGen gen(20261231);
  for (int i = 0; i < 10; ++i) {
    seeds.Add(Bytes({1}) + EncodeText(gen.WellFormed().text));
    seeds.Add(Bytes({1}) + EncodeText(gen.Broken().text));
  }
}

void ParamsSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "params");
  // Two writes (path, type, value length, value), then the message.
  const std::string writes = Bytes({2, 0, 1, 3}) + "a<b" + Bytes({5, 2, 2}) + "-7";
  for (const WString& text : Messages())
    seeds.Add(writes + EncodeText(text));
  seeds.Add(writes);  // and no message
}

void GetOpsSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "get_ops");
  // Item number, record count, name capacity, section (spread over all).
  const int items[] = {1, 2, 0, 0xFF};
  const int sections = static_cast<int>(varo_fuzz::get_ops::Sections().size());
  int k = 0;
  for (const WString& text : Messages())
    seeds.Add(Bytes({items[k++ % 4], 4, 64, k % sections}) + EncodeText(text));
  seeds.Add(Bytes({1, 4, 64, 0}));  // no message: every read of an empty text
}

void ServerSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "server");
  const std::string header = Bytes({1, 0, 0});
  seeds.Add(header + EncodeText(WithDestinations(1, "1", {"1", "2", "4294967295"},
                                                 {{"term_type", "2"}, {"time", "30"}})));
  seeds.Add(header + EncodeText(WithDestinations(
                         2, " 1f ", {"192.168.1.10", "192.168.1.200", "10.0.0.1", "10.0.1.1"},
                         {{"dbid", "77"}})));
  seeds.Add(header +
            EncodeText(WithDestinations(3, "0x10", {"a", "255.255.255.255", "1.2.3"}, {})));
  seeds.Add(header + EncodeText(WithDestinations(7, nullptr, {}, {{"term_type", "4"}})));
  for (const WString& text : Messages())
    seeds.Add(header + EncodeText(text));
  seeds.Add(header);  // no message
}

void HeartBeatSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "heartbeat");
  CPtcParse doc;
  doc.StartMessage(CMD_HEARTBEAT);
  doc.SetParamString(VARO_W("manu"), VARO_W("厂商"));
  doc.SetParamString(VARO_W("type"), VARO_W("T1"));
  doc.SetParamString(VARO_W("sn"), VARO_W("SN0001"));
  doc.SetParamString(VARO_W("mac"), VARO_W("00-11-22-33-44-55"));
  const std::string good = AnsiOf(doc);
  seeds.Add(good);
  seeds.Add(good.substr(0, good.size() / 2));
  seeds.Add(good + "\x81");
  std::string lead = good;
  lead.insert(lead.find("T1"), "\x81");
  seeds.Add(lead);
  doc.SetParamString(VARO_W("mac"), VARO_W(""));
  seeds.Add(AnsiOf(doc));
}

void Base64Seeds(const std::filesystem::path& root) {
  Seeds seeds(root, "base64");
  seeds.Add("QUJD");
  seeds.Add("QQ==");
  seeds.Add("QUI=x");
  seeds.Add("Q");
  seeds.Add("QU\r\nJD\x80\xff=QUJD");
  seeds.Add(std::string("\0\1\2\3\xfe\xff", 6));
}

void CodePageSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "codepage");
  seeds.Add("<a>\xd6\xd0\xce\xc4</a>");
  seeds.Add("\x81<\x81");
  seeds.Add("\x81\x40\xfe\xfe\xff\x80\xa1\x7f");
  CPtcParse doc;
  doc.StartMessage(5);
  doc.SetParamString(VARO_W("v"), VARO_W("数据 é € \U0001F600"));
  seeds.Add(AnsiOf(doc));
}

void BuilderSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "builders");
  // Entry, item number, command code, continued or not, then a filled record.
  const std::vector<const Message*>& entries = varo_fuzz::builders::Entries();
  for (size_t e = 0; e < entries.size(); ++e) {
    const Message& m = *entries[e];
    for (const int item : {1, 2}) {
      const std::vector<uint64_t> record = FilledRecord(m, 3 * static_cast<uint32_t>(item));
      seeds.Add(Bytes({static_cast<int>(e), item, 7, 0, item == 2}) +
                std::string(reinterpret_cast<const char*>(record.data()), m.recordSize));
      if (!varo_fuzz::ItemAddressed(m)) break;
    }
  }
  // The builders of received messages: selector, command code, arguments.
  const int first = static_cast<int>(entries.size());
  const auto text = [](const std::string& t) { return std::string(1, char(t.size())) + t; };
  const std::string beat = text("Lenovo") + text("T1") + text("SN0001") + text("00-11-22-33-44-55");
  seeds.Add(Bytes({first, 7, 0}) + beat);
  seeds.Add(Bytes({first + 1, 7, 0}) + beat);
  seeds.Add(Bytes({first + 2, 7, 0}) + std::string(sizeof(TermBaseInfo), '\0'));
  seeds.Add(Bytes({first + 3, 7, 0, 2}) + std::string(2 * sizeof(tagTermSWInfo), '\0'));
  seeds.Add(Bytes({first + 4, 7, 0, 1, 1, 1, 1, 1, 1, 1}));
  seeds.Add(Bytes({first + 5, 64, 0, 3, 30, 0, 0, 0}));
  seeds.Add(Bytes({first + 6, 65, 0, 0x40, 0x42, 0x0F, 0}));
  seeds.Add(Bytes({first + 7, 61, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  seeds.Add(Bytes({first + 8, 62, 0, 5, 0, 0, 0, 'h', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, 0, 0}));
  seeds.Add(Bytes({first + 9, 63}) + std::string(1, '\0') + text("T-07"));
  seeds.Add(Bytes({first + 10, 7, 0, 3, 2}) + text("user1") + text("user2") + Bytes({0}));
  seeds.Add(Bytes({first + 11, 7, 0, 3, 1}) + text("00-11-22-33-44-55") + Bytes({0}));
  seeds.Add(Bytes({first + 12, 7, 0, 0xAF, 2, 1, 0, 0, 0, 2, 0, 0, 0, 0}));
  seeds.Add(Bytes({first + 13, 7, 0, 2, 2, 192, 168, 1, 10, 192, 168, 1, 200, 0}));
}

void DiagnosticSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "diagnostics");
  // The read (spread over all), the item number, then the message.
  int k = 0;
  for (const WString& text : Messages()) {
    seeds.Add(Bytes({k, 1 + k % 2}) + EncodeText(text));
    ++k;
  }
}

void ReceivedSeeds(const std::filesystem::path& root) {
  Seeds ansi(root, "ansi_input");
  Seeds utf8(root, "utf8_input");
  for (const WString& text : Messages()) {
    ansi.Add(varo::WideToAnsi(text.data(), text.size()));
    utf8.Add(varo::WideToUtf8(text.data(), text.size()));
  }
  ansi.Add("\x81<boot>\xd6\xd0</boot>\xff");
  utf8.Add("<boot>\xe4\xb8\xad\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80</boot>\xe4\xb8");
}

// Streams of messages for the stream reader: the option byte (see
// framing_support.h), then the messages back to back, with size words, with
// bytes between them, one torn, one without its NUL, and in UTF-16LE.
void FramingSeeds(const std::filesystem::path& root) {
  Seeds seeds(root, "framing");
  const std::vector<WString> texts = Messages();
  const auto sized = [](const std::string& m, uint32_t value) {
    std::string word(4, '\0');
    for (int k = 0; k < 4; ++k)
      word[static_cast<size_t>(k)] = static_cast<char>(value >> (8 * k) & 0xFF);
    return word + m;
  };
  std::string plain, framed, mixed, wide;
  for (size_t i = 0; i < texts.size() && i < 6; ++i) {
    const std::string m = varo::WideToAnsi(texts[i].data(), texts[i].size()) + std::string(1, '\0');
    plain += m;
    framed += sized(m, static_cast<uint32_t>(m.size()));
    mixed += i % 2 == 0 ? "junk\r\n" + sized(m, 1000) : m.substr(0, m.size() - 1);
    for (const WChar unit : texts[i]) {
      wide += static_cast<char>(unit & 0xFF);
      wide += static_cast<char>(unit >> 8);
    }
    wide += std::string(2, '\0');
  }
  seeds.Add(Bytes({0x30}) + plain);
  seeds.Add(Bytes({0x11}) + framed);
  seeds.Add(Bytes({0x52}) + framed);
  seeds.Add(Bytes({0x71}) + mixed + plain.substr(0, plain.size() / 2));
  seeds.Add(Bytes({0x28}) + plain);
  seeds.Add(Bytes({0x14}) + wide);
}

// ---- The wire dictionary ----

// The tokens of the wire: the envelope's shape, item names, values at the
// edges and the type attributes; then from the catalogue every section (each
// segment of a path as a branch element) and every key (as a name, a start
// tag of its written type and an end tag; untyped outside data\param).
std::set<std::string> WireTokens() {
  std::set<std::string> out;
  for (const char* token : {"boot", "data", "param", "<boot>", "</boot>", "<data>", "</data>",
                            "<data/>", "<param>", "</param>", "<ver>1.0</ver>"})
    out.insert(token);
  for (const char* token : {"item0", "item1", "item2", "item-1", "<item1 type=\"r\">", "</item1>",
                            "4294967295", "-2147483648", "0x1f", "192.168.1.10", "192.168.2.1"})
    out.insert(token);
  const auto untyped = [&](const std::string& name) {
    out.insert(name);
    out.insert("<" + name + ">");
    out.insert("</" + name + ">");
  };
  // The type letters, PARAM_BRANCH to PARAM_OPTION, and the children of an option list.
  static const char kLetters[] = "rsifbo";
  for (size_t i = 0; i + 1 < sizeof kLetters; ++i)
    out.insert(std::string(" type=\"") + kLetters[i] + "\"");
  untyped("option");
  const auto typed = [&](const std::string& name, uint8_t type) {
    out.insert(name);
    if (type < sizeof kLetters - 1) out.insert("<" + name + " type=\"" + kLetters[type] + "\">");
    out.insert("</" + name + ">");
  };
  const auto rows = [&](const Block& b) {
    if (b.table == nullptr) return;
    for (const Field& f : *b.table) {
      if (f.key[0] == 0) continue;  // the destination list: one value per child
      if (b.root == Root::Param)
        typed(Narrow(f.key), f.WrittenType());
      else
        untyped(Narrow(f.key));
    }
  };
  rows(varo::detail::Envelope());
  for (const Message& m : varo::detail::Messages()) {
    for (const Block& b : m) {
      rows(b);
      if (b.section == nullptr || b.section[0] == 0) continue;
      const std::string section = Narrow(b.section);
      if (b.root != Root::Param) {
        untyped(section);
        out.insert("<" + section);
        if (b.layout == varo::detail::Layout::AnyChildren)
          out.insert("<" + section + " type=\"1\">");
        continue;
      }
      out.insert(section);
      std::istringstream segments(section);
      for (std::string segment; std::getline(segments, segment, '\\');)
        typed(segment, PARAM_BRANCH);
    }
  }
  return out;
}

// A token as a dictionary line: quoted, with '"', '\' and bytes outside
// printable ASCII escaped.
std::string DictLine(const std::string& token) {
  std::string line = "\"";
  for (const char c : token) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (u < 0x20 || u > 0x7E) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      line += hex;
    } else {
      line += c;
    }
  }
  return line + "\"\n";
}

// fuzz_seed_gen --dict <file> [--wire] [<part>...]
int WriteDictionary(int argc, char** argv) {
  std::ostringstream text;
  bool wire = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wire") == 0) {
      wire = true;
      continue;
    }
    std::ifstream part(argv[i], std::ios::binary);
    if (!part) {
      std::fprintf(stderr, "fuzz_seed_gen: cannot read %s\n", argv[i]);
      return 1;
    }
    text << part.rdbuf();
  }
  if (wire) {
    text << "# Wire tokens of the protocol, from the catalogue of messages: the envelope,\n"
            "# the parameter tree, the destination list, the summary, every section and key.\n";
    for (const std::string& token : WireTokens())
      text << DictLine(token);
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text.str();
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--dict") == 0) return WriteDictionary(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: fuzz_seed_gen <dir>\n"
                 "       fuzz_seed_gen --dict <file> [--wire] [<part>...]\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  EngineSeeds(root);
  FastPathSeeds(root);
  ParamsSeeds(root);
  GetOpsSeeds(root);
  ServerSeeds(root);
  HeartBeatSeeds(root);
  Base64Seeds(root);
  CodePageSeeds(root);
  BuilderSeeds(root);
  DiagnosticSeeds(root);
  ReceivedSeeds(root);
  FramingSeeds(root);
  return 0;
}
