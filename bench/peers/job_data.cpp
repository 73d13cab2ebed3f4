#include "peers/job_data.h"

#include <algorithm>
#include <cstring>

#include "catalogue/catalogue.h"
#include "varo/clt_protocol.h"
#include "varo/codepage.h"

namespace varo_bench {
namespace {

using varo::detail::Field;
using varo::detail::Store;

// The library's browser-policy rows (the record's flags and codes are set through them).
const varo::detail::FieldTable& PolicyTable() {
  return *varo::detail::FindMessage("browser_policy")->blocks[0].table;
}

void Append(varo::WString& out, const char* ascii) {
  while (*ascii != '\0')
    out += static_cast<varo::WChar>(static_cast<unsigned char>(*ascii++));
}

void Append(varo::WString& out, uint64_t value) {
  Append(out, std::to_string(value).c_str());
}

// Cuts the text to N - 1 units, so the terminating zero always fits: with N = 4, "abcd" is stored
// as "abc". The surplus is dropped silently.
template <size_t N>
void Put(varo::WChar (&field)[N], const varo::WString& text) {
  const size_t n = text.size() < N ? text.size() : N - 1;
  std::memcpy(field, text.data(), n * sizeof(varo::WChar));
  field[n] = 0;
}

IEParamInfo MakeRecord(uint32_t k) {
  static const varo::WChar* const kUsers[] = {
      VARO_W("administrator"), VARO_W("张伟"),  VARO_W("operator"), VARO_W("李娜"),
      VARO_W("finance-"),      VARO_W("guest"), VARO_W("王芳"),     VARO_W("kiosk.hall")};
  IEParamInfo r{};
  varo::WString text = kUsers[k % 8];
  Append(text, k);
  Put(r.user, text);

  text.clear();
  Append(text, "http://portal.corp.example.cn/index.jsp?dept=");
  Append(text, k);
  Append(text, "&lang=zh-CN&view=home");
  // Records 2, 7, 12, 17, 22 and 27. Record 2 is also the second item of ServerMessage.
  if (k % 5 == 2) Append(text, "&title=\"<b>O'Neil</b>\"");  // every markup character
  Put(r.home_page, text);

  text.clear();
  for (uint32_t site = 0; site < 4; ++site) {
    Append(text, "http://app");
    Append(text, site + k);
    Append(text, ".corp.example.cn;https://10.12.");
    Append(text, k);
    Append(text, ".");
    Append(text, site * 7 + 1);
    Append(text, "/oa/;");
  }
  text += VARO_W("*.政务.example.cn");
  Put(r.trust_site, text);

  text.clear();
  if (k % 6 != 4) {  // some items have no proxy server: an empty value
    Append(text, "proxy");
    Append(text, k % 4);
    Append(text, ".corp.example.cn:8080");
  }
  Put(r.proxyServer, text);

  // The flags and codes through the library's rows: flags in the table's
  // order, codes in the record's (where dnHint is not last), as always.
  static const int32_t kFlagValues[] = {0, 1, 1, 2, 1, -1, 0};
  // The counter moves only on flag rows, so other rows between them do not shift the pattern. For
  // k = 1 the first flags are 1, 1, 2, 1, and the stored -1 becomes 0xFFFFFFFF.
  std::vector<const Field*> codes;
  size_t flag = 0;
  for (const Field& f : PolicyTable()) {
    if (f.store == Store::Flag)
      varo::detail::SetFieldNumber(&r, f, static_cast<uint32_t>(kFlagValues[(k + flag++) % 7]));
    else if (f.store == Store::Number)
      codes.push_back(&f);
  }
  std::sort(codes.begin(), codes.end(),
            [](const Field* a, const Field* b) { return a->offset < b->offset; });
  // Codes stay within 0 to 3; for k = 1 they run 3, 0, 1, 2 and repeat.
  for (size_t i = 0; i < codes.size(); ++i)
    varo::detail::SetFieldNumber(&r, *codes[i], static_cast<uint32_t>((k * 3 + i) % 4));
  // Records 7, 17 and 27. This comes after the loop over the codes so that the loop cannot
  // overwrite it.
  if (k % 10 == 7) r.JavaRight = 0xFFFFFFFFu;  // travels as -1
  return r;
}

}  // namespace

const std::vector<IEParamInfo>& PolicyRecords() {
  static const std::vector<IEParamInfo> records = [] {
    std::vector<IEParamInfo> all;
    for (uint32_t k = 1; k <= kRecordSlots; ++k)
      all.push_back(MakeRecord(k));
    return all;
  }();
  return records;
}

// Items beyond the last record start over: item 31 is built from records[0] again.
varo::WString PolicyMessage(uint32_t items) {
  const std::vector<IEParamInfo>& records = PolicyRecords();
  CCltProtocol doc;
  for (uint32_t k = 1; k <= items; ++k)
    doc.SetIEItemParam(kPolicyCmd, k, &records[(k - 1) % records.size()]);
  return doc.GetDocText();
}

varo::WString ServerMessage(uint32_t count) {
  const std::vector<IEParamInfo>& records = PolicyRecords();
  CCltProtocol doc;
  doc.SetIEItemParam(kPolicyCmd, 1, &records[0]);
  doc.SetIEItemParam(kPolicyCmd, 2, &records[1]);
  // The console adds the list after building the message, in the same layout.
  doc.FindPath(VARO_W("data"), 0);
  // These steps depend on the document's current position: the list goes under data, then becomes
  // current itself, so that the attribute and the ids land on it.
  doc.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD);
  doc.IntoElement();
  doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), VARO_W("1"));
  // The ids are 100000, 100037, 100074 and so on; with 200 of them the last is 107363.
  for (uint32_t i = 0; i < count; ++i)
    doc.AddElementInt(VARO_W("id"), static_cast<int32_t>(100000 + i * 37), ADD_AS_CHILD);
  return doc.GetDocText();
}

std::string HeartbeatMessage() {
  static const varo::WChar* const kValues[] = {VARO_W("VAROTECH"), VARO_W("VT-6200A"),
                                               VARO_W("CN20240618-0012345"),
                                               VARO_W("00-1A-2B-3C-4D-5E")};
  const varo::detail::Message* heartbeat = varo::detail::FindMessage("heartbeat");
  CCltProtocol doc;
  doc.StartMessage(heartbeat->cmd);
  size_t i = 0;
  for (const Field& f : *heartbeat->blocks[0].table)
    doc.SetParamString(f.key, kValues[i++ % 4]);
  const varo::WString& text = doc.GetDocText();
  return varo::WideToAnsi(text.data(), text.size());
}

}  // namespace varo_bench
