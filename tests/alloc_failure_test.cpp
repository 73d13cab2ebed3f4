// Allocation failure: every exported operation, with its N-th allocation
// failing for every N until the call succeeds, returns PTC_ERR_MEMORY (or its
// own failure value), throws nothing, leaves its object usable and leaks
// nothing (the asan build's LeakSanitizer checks the last).
//
// This program replaces the global operator new; a countdown makes one
// allocation fail. It is armed only around the call under test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/table_roundtrip.h"
#include "varo/protocol.h"
#if defined(VARO_TEST_INSPECTOR)
#include "input.h"
#include "message.h"
#endif

namespace {

std::atomic<long> gCountdown{-1};  // allocations to let through; -1: none fails
std::atomic<bool> gFailed{false};  // the countdown made one fail

void* Allocate(size_t size) {
  if (gCountdown.load(std::memory_order_relaxed) >= 0 &&
      gCountdown.fetch_sub(1, std::memory_order_relaxed) == 0) {
    gFailed.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

namespace {

using testwide::W;
using varo::detail::Block;
using varo::detail::Message;

// One call under test on a fresh fixture: `prepare` sets the objects up
// (nothing fails there), `call` is the operation, whose status on success
// is compared with the one it gives without any failure.
struct Fixture {
  CCltProtocol clt;
  CSrvProtocol srv;
  CPtcParse doc;
  std::vector<uint64_t> record = std::vector<uint64_t>(4096, 0);
  std::vector<char> bytes = std::vector<char>(1 << 16);
  uint32_t length = 0;
  varo::WString text;
  ProcessInfo processes[3] = {};
  varo::PtrList list;  // made before the call: the test itself allocates nothing then
};

using Step = std::function<void(Fixture&)>;
using Call = std::function<int32_t(Fixture&)>;
// Whether what a call made is whole, asked (with nothing failing) whenever it
// gave the status of a run without a failure: an allocation that failed
// must not pass for success with a part of the result missing.
using Whole = std::function<bool(Fixture&)>;

// After a failed call the objects must still work: a message builds,
// serializes and parses again.
void ExpectUsable(Fixture& f) {
  for (CVAROProtocol* object :
       {static_cast<CVAROProtocol*>(&f.clt), static_cast<CVAROProtocol*>(&f.srv)}) {
    object->SetPtcParse(nullptr);
    ASSERT_EQ(object->StartMessage(3), PTC_OK);
    ASSERT_EQ(object->SetParamString(VARO_W("k"), VARO_W("v")), PTC_OK);
    char bytes[512];
    uint32_t length = sizeof bytes;
    ASSERT_EQ(object->SerializeAnsi(bytes, length), PTC_OK);
    const varo::WString text = varo::AnsiToWide(bytes, length - 1);
    ASSERT_EQ(object->ParseInit(text.c_str(), 1), PTC_OK);
    varo::WChar value[8];
    uint8_t type = 0;
    ASSERT_EQ(object->GetParam(VARO_W("k"), type, value, 8), PTC_OK);
  }
}

void ExpectSurvivesEveryFailure(const std::string& name, const Step& prepare, const Call& call,
                                const Whole& whole = nullptr) {
  SCOPED_TRACE(name);
  int32_t expected;
  {
    Fixture f;
    prepare(f);
    expected = call(f);
  }
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 200000) << "the call never succeeds";
    Fixture f;
    prepare(f);
    gFailed = false;
    gCountdown = n;
    int32_t status = PTC_OK;
    bool threw = false;
    try {
      status = call(f);
    } catch (...) {
      threw = true;
    }
    gCountdown = -1;
    ASSERT_FALSE(threw) << "an exception left the library at allocation " << n;
    if (status == expected && whole) {
      EXPECT_TRUE(whole(f)) << "allocation " << n << " failed (" << gFailed.load()
                            << ") and the call's result is not whole";
    }
    if (!gFailed) {
      EXPECT_EQ(status, expected) << "without a failure";
      return;
    }
    EXPECT_TRUE(status == PTC_ERR_MEMORY || status == expected)
        << "allocation " << n << " failed and the call said " << status;
    ExpectUsable(f);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A browser-policy message of two items as the terminal receives it.
varo::WString PolicyMessage() {
  CCltProtocol console;
  IEParamInfo info{};
  std::memcpy(info.user, VARO_W("u1"), 3 * sizeof(varo::WChar));
  console.SetIEItemParam(7, 1, &info);
  console.SetIEItemParam(7, 2, &info);
  return console.GetDocText();
}

unsigned char* Bytes(Fixture& f) {
  return reinterpret_cast<unsigned char*>(f.record.data());
}

TEST(AllocationFailure, EveryRecordOperationOfTheCatalogue) {
  for (const Message& m : varo::detail::Messages()) {
    if (m.ops.set == nullptr) continue;
    ASSERT_LE(m.recordSize, 4096 * 8u);
    const auto fill = [&m](Fixture& f) {
      for (const Block& b : m)
        roundtrip::Fill(Bytes(f) + b.recordOffset, *b.table, roundtrip::Texts::Typical, 5);
    };
    ExpectSurvivesEveryFailure(std::string(m.name) + " set", fill, [&m](Fixture& f) {
      const int32_t status = m.ops.set(f.clt, 7, 1, f.record.data());
      return status != PTC_OK ? status : m.ops.set(f.clt, 7, 2, f.record.data());
    });
    if (m.ops.get == nullptr) continue;
    ExpectSurvivesEveryFailure(
        std::string(m.name) + " get",
        [&m, fill](Fixture& f) {
          fill(f);
          m.ops.set(f.clt, 7, 1, f.record.data());
          f.length = static_cast<uint32_t>(f.bytes.size());
          f.clt.GetProtocolBuf(f.bytes.data(), f.length);
          f.text = varo::AnsiToWide(f.bytes.data(), f.length - 1);
          f.clt.ParseInit(f.text.c_str(), 1);
        },
        [&m](Fixture& f) { return m.ops.get(f.clt, 1, f.record.data()); });
  }
}

TEST(AllocationFailure, MessagesInAndOut) {
  const varo::WString policy = PolicyMessage();
  const Step none = [](Fixture&) {};
  ExpectSurvivesEveryFailure("ParseInit", none,
                             [&](Fixture& f) { return f.clt.ParseInit(policy.c_str(), 1); });
  // Bytes that the library converts itself, then converts back to place the
  // diagnostic in them: neither conversion may hand on a text that lost what
  // an allocation failed to make (an empty text parses as "no root").
  const std::string utf8 = varo::WideToUtf8(policy.data(), policy.size());
  const std::string ansi = varo::WideToAnsi(policy.data(), policy.size());
  for (const bool isUtf8 : {true, false}) {
    const std::string& whole = isUtf8 ? utf8 : ansi;
    const auto parse = [isUtf8](Fixture& f, const std::string& bytes) {
      const auto length = static_cast<uint32_t>(bytes.size());
      return isUtf8 ? f.clt.ParseInitUtf8(bytes.data(), length)
                    : f.clt.ParseInitAnsi(bytes.data(), length);
    };
    const std::string name = isUtf8 ? "ParseInitUtf8" : "ParseInitAnsi";
    ExpectSurvivesEveryFailure(name, none, [&](Fixture& f) { return parse(f, whole); });
    // A torn message: its first entry, the cut, is placed in the bytes. The
    // same parse beforehand gives the diagnostic its room, so that the entry
    // itself needs no allocation.
    const std::string torn = whole.substr(0, whole.size() / 2);
    ExpectSurvivesEveryFailure(
        name + " torn", [&](Fixture& f) { parse(f, torn); },
        [&](Fixture& f) { return parse(f, torn); },
        [&](Fixture& f) {
          const std::vector<varo::DiagnosticEntry>& entries = f.clt.LastDiagnostic().entries;
          return !entries.empty() && entries[0].byteOffset >= 0;
        });
  }
  ExpectSurvivesEveryFailure(
      "GetProtocolBuf", [&](Fixture& f) { f.clt.ParseInit(policy.c_str(), 1); },
      [](Fixture& f) {
        f.length = static_cast<uint32_t>(f.bytes.size());
        return f.clt.GetProtocolBuf(f.bytes.data(), f.length);
      });
  ExpectSurvivesEveryFailure(
      "GetParamItems", [&](Fixture& f) { f.clt.ParseInit(policy.c_str(), 1); },
      [](Fixture& f) {
        varo::WStringArray names;
        return f.clt.GetParamItems(VARO_W("prm_ie"), &names);
      });
  ExpectSurvivesEveryFailure(
      "GetRequestUsers", [&](Fixture& f) { f.clt.ParseInit(policy.c_str(), 1); },
      [](Fixture& f) {
        varo::WStringArray users;
        return f.clt.GetRequestUsers(varo::WString(VARO_W("prm_ie")),
                                     &users);  // short: no allocation
      });
  ExpectSurvivesEveryFailure("SetNotifyParam", none, [](Fixture& f) {
    const varo::FileTime time{1, 2};
    f.length = static_cast<uint32_t>(f.bytes.size());
    return f.clt.SetNotifyParam(f.bytes.data(), f.length, 1, 2, 3, &time);
  });
  // The ANSI form converts its texts first, each longer than a string holds
  // without allocating: one lost there is empty, which the builder refuses.
  ExpectSurvivesEveryFailure("SetHeartBeatParam (ANSI)", none, [](Fixture& f) {
    f.length = static_cast<uint32_t>(f.bytes.size());
    return f.clt.SetHeartBeatParam(f.bytes.data(), f.length, "manufact", "termtype",
                                   "serial-0000000001", "00-11-22-33-44-55");
  });
  ExpectSurvivesEveryFailure("GetHeartBeatInfo", none, [](Fixture& f) {
    const char beat[] =
        "<boot><cmd>9</cmd><data><param><manu>m</manu><type>t</type><sn>s</sn><mac>x</mac>"
        "</param></data></boot>";
    varo::WString manu, type, sn, mac;
    return f.clt.GetHeartBeatInfo(beat, sizeof beat - 1, manu, type, sn, mac);
  });
  const Step processes = [](Fixture& f) {
    for (ProcessInfo& p : f.processes) {
      std::memcpy(p.pro_name, VARO_W("p"), 2 * sizeof(varo::WChar));
      p.pid = 9;
      f.list.push_back(&p);
    }
  };
  ExpectSurvivesEveryFailure("SetTermProcessParam", processes, [](Fixture& f) {
    uint32_t position = 0;
    f.length = static_cast<uint32_t>(f.bytes.size());
    return f.clt.SetTermProcessParam(f.bytes.data(), f.length, &f.list, position, 3);
  });
  ExpectSurvivesEveryFailure(
      "GetAllProcessParam",
      [processes](Fixture& f) {
        processes(f);
        uint32_t position = 0;
        f.length = static_cast<uint32_t>(f.bytes.size());
        f.clt.SetTermProcessParam(f.bytes.data(), f.length, &f.list, position, 3);
        f.text = varo::AnsiToWide(f.bytes.data(), f.length - 1);
      },
      [](Fixture& f) {
        ProcessInfo read[4];
        uint32_t count = 4;
        return f.clt.GetAllProcessParam(f.text.c_str(), 1, read, count);
      });
}

TEST(AllocationFailure, ServerOperations) {
  const varo::WString routed = VARO_W(
      "<boot><cmd>7</cmd><data><dest type=\"2\"><d>10.0.0.1</d><d>10.0.0.9</d></dest>"
      "<param><term_type type=\"i\">1</term_type><time type=\"i\">5</time></param></data></boot>");
  const Step none = [](Fixture&) {};
  ExpectSurvivesEveryFailure("routing", none, [&](Fixture& f) {
    int32_t cmd = 0;
    uint8_t type = 0;
    uint32_t count = 0;
    int32_t status = f.srv.GetProtocolHeadInfo(routed.c_str(), 1, cmd, type, count);
    uint32_t first = 0, last = 0, termType = 0, time = 0;
    if (status == PTC_OK) status = f.srv.GetIPSeg(0, first, last);
    varo::DWordArray values;
    if (status == PTC_OK) status = f.srv.GetSearchCmdParam(termType, time);
    if (status == PTC_OK) f.srv.GetAllDest(2, &values);
    f.length = static_cast<uint32_t>(f.bytes.size());
    if (status == PTC_OK) status = f.srv.SrvProtocolToClt(f.bytes.data(), f.length);
    f.length = static_cast<uint32_t>(f.bytes.size());
    if (status == PTC_OK) status = f.srv.SetReplyUserParam(f.bytes.data(), f.length, 7, 0, 2, 1);
    return status;
  });
}

TEST(AllocationFailure, DiagnosticInWords) {
  // The line of a whole diagnostic is whole or empty, never one that lacks
  // the words of an entry (each path converted to UTF-8 on the way).
  varo::Diagnostic d;
  d.operation = "GetIEParam";
  for (const varo::WChar* path :
       {VARO_W("prm_ie\\item1\\home_page"), VARO_W("prm_ie\\item2\\user")}) {
    d.entries.emplace_back();
    d.entries.back().path = path;
    d.entries.back().cause = varo::DiagnosticCause::TooLong;
  }
  const std::string line = varo::FormatDiagnostic(d);
  ExpectSurvivesEveryFailure(
      "FormatDiagnostic", [](Fixture&) {},
      [&](Fixture&) {
        const std::string made = varo::FormatDiagnostic(d);
        return made.empty() ? PTC_ERR_MEMORY : made == line ? PTC_OK : PTC_ERR_NODE;
      });
}

// An object made while memory runs out makes its document at its first
// call (or its lock, which only the heartbeat needs); it is then its own
// working document, and builds the bytes of an object made whole.
TEST(AllocationFailure, ObjectWhoseConstructorCouldNotAllocate) {
  IEParamInfo info{};
  std::memcpy(info.user, VARO_W("u1"), 3 * sizeof(varo::WChar));
  CCltProtocol whole;
  ASSERT_EQ(whole.SetIEItemParam(7, 1, &info), PTC_OK);
  std::string expected;
  ASSERT_EQ(whole.GetProtocolBuf(expected), PTC_OK);
  for (long n = 0; n < 2; ++n) {
    gFailed = false;
    gCountdown = n;
    CCltProtocol console;
    gCountdown = -1;
    ASSERT_TRUE(gFailed) << n;
    EXPECT_EQ(console.SetIEItemParam(7, 1, &info), PTC_OK) << n;
    std::string bytes;
    EXPECT_EQ(console.GetProtocolBuf(bytes), PTC_OK) << n;
    EXPECT_EQ(bytes, expected) << n;
  }
}

TEST(AllocationFailure, DocumentsAndTheirCopies) {
  const varo::WString policy = PolicyMessage();
  const Step none = [](Fixture&) {};
  // The document calls answer false when an allocation fails (as for any
  // other failure): false counts as PTC_ERR_MEMORY here, and the run without
  // a failure checks that they all succeed.
  ExpectSurvivesEveryFailure("document edits", none, [&](Fixture& f) {
    if (!f.doc.SetDocText(policy.c_str())) return PTC_ERR_MEMORY;
    f.doc.ResetPos();
    if (!f.doc.FindElement()) return PTC_ERR_MEMORY;
    if (!f.doc.AddElement(VARO_W("n"), VARO_W("<v>"), ADD_AS_CHILD)) return PTC_ERR_MEMORY;
    if (!f.doc.FindChildElement(VARO_W("n"))) return PTC_ERR_MEMORY;
    f.doc.IntoElement();
    if (!f.doc.SetElementContent(VARO_W("<a/><b>t</b>"))) return PTC_ERR_MEMORY;
    if (!f.doc.SetElementAttribute(f.doc.GetCurrentPos(), VARO_W("x"), VARO_W("1")))
      return PTC_ERR_MEMORY;
    return f.doc.GetElementName(f.doc.GetCurrentPos()).size() == 1 ? PTC_OK : PTC_ERR_MEMORY;
  });
  ExpectSurvivesEveryFailure(
      "copies", [&](Fixture& f) { f.clt.ParseInit(policy.c_str(), 1); },
      // A constructor cannot say that it failed: a copy that could not be
      // made is the empty document, and an assignment that could not copy
      // leaves its target as it was. Either way the objects work.
      [](Fixture& f) {
        CCltProtocol copy(f.clt);
        const bool copied = copy.GetDocText() == f.clt.GetDocText();
        if (!copied && !copy.GetDocText().empty()) return PTC_ERR_NODE;
        CCltProtocol assigned;
        assigned = f.clt;
        const bool whole = assigned.GetDocText() == f.clt.GetDocText();
        if (!whole && !assigned.GetDocText().empty()) return PTC_ERR_NODE;
        IEParamInfo info{};
        const int32_t status = assigned.GetIEParam(1, &info);
        if (!whole) return status == PTC_OK ? PTC_ERR_NODE : PTC_ERR_MEMORY;  // read the empty one
        return copied || status != PTC_OK ? status : PTC_ERR_MEMORY;
      });
}

#if defined(VARO_TEST_INSPECTOR)
// The inspector converts with the library's own conversions, which throw
// when memory runs out (its main says so and exits 2): no output of the
// tool may come from a text that lost its content.
TEST(AllocationFailure, InspectorConversions) {
  using varo_msg::Encoding;
  const varo::WString policy = PolicyMessage();
  const std::string utf8 = varo_msg::Utf8(policy);
  const std::string ansi = varo::WideToAnsi(policy.data(), policy.size());
  const std::function<varo::WString()> conversions[] = {
      [&] { return varo_msg::Wide(utf8); },
      [&] { return varo_msg::Wide(varo_msg::Utf8(policy)); },
      [&] {
        varo::WString text;
        std::string error;
        varo_msg::Decode(utf8.data(), utf8.size(), Encoding::Utf8, "", text, nullptr, error);
        return text;
      },
      [&] {
        varo::WString text;
        std::string error;
        varo_msg::Decode(ansi.data(), ansi.size(), Encoding::Ansi, "", text, nullptr, error);
        return text;
      },
  };
  for (size_t k = 0; k < std::size(conversions); ++k) {
    SCOPED_TRACE(k);
    for (long n = 0;; ++n) {
      gFailed = false;
      gCountdown = n;
      varo::WString text;
      bool threw = false;
      try {
        text = conversions[k]();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      gCountdown = -1;
      if (!threw) {
        EXPECT_EQ(text, policy) << "allocation " << n << " failed: " << gFailed.load();
      }
      if (!gFailed || ::testing::Test::HasFailure()) break;
    }
  }
}
#endif

}  // namespace
