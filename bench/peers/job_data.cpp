#include "peers/job_data.h"

#include <cstring>

#include "varo/clt_protocol.h"
#include "varo/codepage.h"

namespace varo_bench {
namespace {

void Append(varo::WString& out, const char* ascii) {
  while (*ascii != '\0')
    out += static_cast<varo::WChar>(static_cast<unsigned char>(*ascii++));
}

void Append(varo::WString& out, uint64_t value) {
  Append(out, std::to_string(value).c_str());
}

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

  int32_t* const flags[] = {&r.b_addr_bar, &r.b_r_mouse,  &r.b_key,      &r.b_new,
                            &r.b_open,     &r.b_frm_save, &r.b_saveas,   &r.b_source,
                            &r.b_pwd_save, &r.b_favorite, &r.b_clr_tmp,  &r.b_opt,
                            &r.b_debug,    &r.b_proxy,    &r.proxyEnable};
  static const int32_t kFlagValues[] = {0, 1, 1, 2, 1, -1, 0};
  for (size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i)
    *flags[i] = kFlagValues[(k + i) % 7];

  text.clear();
  if (k % 6 != 4) {  // some items have no proxy server: an empty value
    Append(text, "proxy");
    Append(text, k % 4);
    Append(text, ".corp.example.cn:8080");
  }
  Put(r.proxyServer, text);

  uint32_t* const codes[] = {&r.ActxHint, &r.ActxExec,  &r.NoActxExec, &r.bin_scrpt,
                             &r.dnNoActx, &r.dnActx,    &r.runActx,    &r.dnFile,
                             &r.dnHint,   &r.javaScrpt, &r.loadApp,    &r.JavaRight};
  for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i)
    *codes[i] = static_cast<uint32_t>((k * 3 + i) % 4);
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
  doc.AddElement(VARO_W("dest"), nullptr, ADD_AS_CHILD);
  doc.IntoElement();
  doc.SetElementAttribute(doc.GetCurrentPos(), VARO_W("type"), VARO_W("1"));
  for (uint32_t i = 0; i < count; ++i)
    doc.AddElementInt(VARO_W("id"), static_cast<int32_t>(100000 + i * 37), ADD_AS_CHILD);
  return doc.GetDocText();
}

std::string HeartbeatMessage() {
  CCltProtocol doc;
  doc.StartMessage(9);
  doc.SetParamString(VARO_W("manu"), VARO_W("VAROTECH"));
  doc.SetParamString(VARO_W("type"), VARO_W("VT-6200A"));
  doc.SetParamString(VARO_W("sn"), VARO_W("CN20240618-0012345"));
  doc.SetParamString(VARO_W("mac"), VARO_W("00-1A-2B-3C-4D-5E"));
  const varo::WString& text = doc.GetDocText();
  return varo::WideToAnsi(text.data(), text.size());
}

}  // namespace varo_bench
