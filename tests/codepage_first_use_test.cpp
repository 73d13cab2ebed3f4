// The first conversion on POSIX builds the code page's tables with iconv,
// once for the whole program. An iconv_open that fails for want of memory
// must not leave tables without the code page (every later conversion would
// give "?" for its characters): the conversion that met the failure reports
// it, and the next one builds the tables.
//
// This program replaces iconv_open (the real one is reached with dlsym) so
// that its first call fails with ENOMEM; it holds one test, so that nothing
// converts before it.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "platform/platform.h"
#include "varo/codepage.h"

namespace {
std::atomic<int> gOpensToFail{0};
}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  if (gOpensToFail.fetch_sub(1) > 0) {
    errno = ENOMEM;
    return reinterpret_cast<iconv_t>(-1);
  }
  using Open = iconv_t (*)(const char*, const char*);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  if (real == nullptr) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return real(to, from);
}

namespace {

TEST(CodePageFirstUse, AnOpenThatRunsOutOfMemoryIsTriedAgain) {
  const char zhang[] = "\xD5\xC5";  // 张 in CP936
  const varo::WString expected(1, static_cast<varo::WChar>(0x5F20));
  gOpensToFail = 1;
  EXPECT_THROW(varo::platform::AnsiToWideString(zhang, 2), std::bad_alloc);
  gOpensToFail = 1;
  EXPECT_TRUE(varo::AnsiToWide(zhang, 2).empty());  // the exported one: empty, as documented
  gOpensToFail = 0;
  EXPECT_EQ(varo::AnsiToWide(zhang, 2), expected);
  const std::string back = varo::WideToAnsi(expected.data(), expected.size());
  EXPECT_EQ(back, std::string(zhang));
}

}  // namespace
#endif
