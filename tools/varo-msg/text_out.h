// Output composed in one string: bytes put at its end, numbers and wide text
// written in place, the string's room grown (doubling) only when it runs
// out, so that a message's output costs no call per piece.
#ifndef VARO_MSG_TEXT_OUT_H
#define VARO_MSG_TEXT_OUT_H

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "message.h"
#include "protocol/utf8.h"

namespace varo_msg {

// Appends to `out` until it goes out of scope; `out` itself must not be
// touched meanwhile (it holds room beyond what was written).
class TextOut {
 public:
  explicit TextOut(std::string& out) : out_(out), used_(out.size()) {}
  ~TextOut() { out_.resize(used_); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void Put(char c) {
    Room(1);
    out_[used_++] = c;
  }
  void Put(const char* text, size_t n) {
    Room(n);
    std::memcpy(&out_[used_], text, n);
    used_ += n;
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const std::string& text) { Put(text.data(), text.size()); }
  void Spaces(size_t n) {
    // Indentation is short: 32 spaces written at once, n of them kept.
    static const char kSpaces[] = "                                ";
    for (; n > 32; n -= 32)
      Put(kSpaces, 32);
    Room(32);
    std::memcpy(&out_[used_], kSpaces, 32);
    used_ += n;
  }
  template <class Integer>
  void Number(Integer value) {
    char digits[24];
    Put(digits,
        static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  }
  // The text as UTF-8, as Utf8() converts it.
  void Wide(WView text) {
    Room(3 * text.size());
    used_ = static_cast<size_t>(varo::detail::WriteUtf8(text.data(), text.size(), &out_[used_]) -
                                out_.data());
  }
  size_t size() const { return used_; }

 private:
  void Room(size_t n) {
    if (out_.size() - used_ < n) out_.resize(std::max(used_ + n, 2 * out_.size() + 256));
  }

  std::string& out_;
  size_t used_;
};

}  // namespace varo_msg

#endif  // VARO_MSG_TEXT_OUT_H
