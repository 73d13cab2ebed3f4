// Program control: one item per rule under "prm_program", in two forms.
//
// Every item names the same users, the literal "非管理员" (non-administrators);
// a user text in the caller's record is never written, though the record read
// delivers whatever the message carries. The record form takes wide lists and
// a 32-bit mem_list and writes b_control as an integer; the scalar form takes
// narrow lists in the ANSI code page and an 8-bit mem_list and writes
// b_control as a boolean. Both forms use the same paths, and the reads do not
// look at the type, so either reads what the other wrote.
#include "client/program_control.h"

#include <cstring>
#include "protocol/guard.h"

#include "platform/platform.h"
#include "protocol/table_rules.h"
#include "varo/clt_protocol.h"

using varo::detail::Guard;
using varo::detail::Guarded;
using varo::detail::Working;

namespace varo {
namespace detail {

namespace {
// A list is at most 4096 units of wide text or 4096 bytes of ANSI text, the
// terminator included in both.
constexpr size_t kListUnits = 4096;
constexpr size_t kListBytes = 4096;
// "非管理员"
constexpr WChar kNonAdministrators[] = VARO_W("\u975E\u7BA1\u7406\u5458");

// The scalar form's view of an item: the lists in wide scratch texts, an
// 8-bit mem_list, and values that the read leaves as the caller had them
// when their key is absent. It never reads the user.
struct ProgramScalars {
  WChar user[256];  // read, never handed out
  WChar file_lst[kListUnits];
  WChar dir_lst[kListUnits];
  uint8_t mem_list;
  int32_t b_control;
};
}  // namespace

// clang-format off
#define M(member, store, rule) VARO_ROW(ProgramCtrlParamInfo, member, store, rule)
constexpr Field kProgramControlFields[] = {
    //field      store   when the read fails
    Literal(M(user, Text, Required()), kNonAdministrators),
    M(file_lst,  Text,   Default()),
    M(dir_lst,   Text,   Default()),
    M(mem_list,  Number, Stop()),
    M(b_control, Flag,   Stop()),
};
#undef M

#define S(member, store, rule) VARO_ROW(ProgramScalars, member, store, rule)
constexpr Field kProgramScalarFields[] = {
    //field     store   when the read fails
    Literal(S(user, Text, Keep()), kNonAdministrators),
    S(file_lst, Text,   Default()),
    S(dir_lst,  Text,   Default()),
    S(mem_list, Number, Keep()),
    AsBool(S(b_control, Flag, Keep())),
};
#undef S
// clang-format on
static_assert(FitsRecord(kProgramControlFields, sizeof(ProgramCtrlParamInfo)),
              "table matches ProgramCtrlParamInfo");
static_assert(TextsReadWholeFields(kProgramControlFields), "texts read their whole fields");
static_assert(FitsRecord(kProgramScalarFields, sizeof(ProgramScalars)),
              "table matches ProgramScalars");
static_assert(TextsReadWholeFields(kProgramScalarFields), "texts read their whole fields");

const FieldTable kProgramControlTable(kProgramControlFields);
const FieldTable kProgramScalarTable(kProgramScalarFields);
const WChar kProgramControlSection[] = VARO_W("prm_program");

namespace {

// A narrow list as wide text with its terminator in `out`; false when it
// needs more than kListUnits units.
bool ListToWide(const char* list, WChar (&out)[kListUnits]) {
  const size_t units = platform::AnsiToWide(list, std::strlen(list), out, kListUnits - 1);
  if (units > kListUnits - 1) return false;
  out[units] = 0;
  return true;
}

// A wide list as ANSI text with its terminator in the caller's buffer of
// kListBytes; false, and the buffer untouched, when it needs more.
bool ListToAnsi(const WChar* list, char* out) {
  size_t length = 0;
  while (length < kListUnits && list[length] != 0)
    ++length;
  const size_t bytes = platform::WideToAnsi(list, length, out, kListBytes - 1);
  if (bytes > kListBytes - 1) return false;
  out[bytes] = 0;
  return true;
}

}  // namespace

}  // namespace detail
}  // namespace varo

int32_t CCltProtocol::SetProgCtlItemParam(int32_t cmd, uint32_t item,
                                          const ProgramCtrlParamInfo* info) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return SetItem(Working(*this), cmd, item, kProgramControlSection, info, kProgramControlTable);
  });
}

int32_t CCltProtocol::SetProgCtlItemParam(int32_t cmd, uint32_t item, uint8_t mem_list,
                                          bool b_control, const char* fileList,
                                          const char* dirList) {
  return Guarded<Guard::BuildsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (fileList == nullptr || dirList == nullptr) return PTC_ERR_PARAM;
    // Both lists are converted before anything is written: one that does not
    // fit leaves the document as it was.
    ProgramScalars scalars;
    if (!ListToWide(fileList, scalars.file_lst) || !ListToWide(dirList, scalars.dir_lst))
      return PTC_ERR_PARAM;
    scalars.mem_list = mem_list;
    scalars.b_control = b_control ? 1 : 0;
    return SetItem(Working(*this), cmd, item, kProgramControlSection, &scalars,
                   kProgramScalarFields);
  });
}

int32_t CCltProtocol::GetProgCtrlParam(uint32_t item, ProgramCtrlParamInfo* info) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    return GetItem(Working(*this), item, kProgramControlSection, info, kProgramControlTable);
  });
}

int32_t CCltProtocol::GetProgCtlParam(uint32_t item, uint8_t& mem_list, bool& b_control,
                                      char* fileList, char* dirList) {
  return Guarded<Guard::ReadsWorking>(*this, __func__, [&]() -> int32_t {
    using namespace varo::detail;
    if (fileList == nullptr || dirList == nullptr) return PTC_ERR_PARAM;
    ProgramScalars scalars;
    scalars.mem_list = mem_list;
    scalars.b_control = b_control ? 1 : 0;
    // No row of the scalar view stops the read (each keeps or defaults its
    // field): there is no status to take.
    (void)ReadFields(Working(*this), ItemPrefix(kProgramControlSection, item), &scalars,
                     kProgramScalarFields);
    if (!ListToAnsi(scalars.file_lst, fileList) || !ListToAnsi(scalars.dir_lst, dirList))
      return PTC_ERR_PARAM;
    mem_list = scalars.mem_list;
    b_control = scalars.b_control != 0;
    return PTC_OK;
  });
}
