// Byte sources (see source.h).
#include "source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#define VARO_MSG_READ _read
#define VARO_MSG_CLOSE _close
#define VARO_MSG_OPEN _open
#define VARO_MSG_BINARY _O_BINARY
#else
#include <unistd.h>
#define VARO_MSG_READ ::read
#define VARO_MSG_CLOSE ::close
#define VARO_MSG_OPEN ::open
#define VARO_MSG_BINARY 0
#endif

namespace varo_msg {
namespace {

class FileSource : public ByteSource {
 public:
  FileSource(int fd, bool own, std::string name) : fd_(fd), own_(own), name_(std::move(name)) {
    struct stat info {};
    live_ = ::fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) != S_IFREG;
  }
  bool Live() const override { return live_; }
  ~FileSource() override {
    if (own_) VARO_MSG_CLOSE(fd_);
  }
  long Read(char* buffer, size_t capacity) override {
    for (;;) {
      // One read: a pipe gives what has come, so a message is shown as it arrives.
      const auto n =
          VARO_MSG_READ(fd_, buffer, static_cast<unsigned>(std::min<size_t>(capacity, 1u << 30)));
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      error_ = "cannot read " + name_ + ": " + std::generic_category().message(errno);
      return -1;
    }
  }

 private:
  int fd_;
  bool own_;
  bool live_ = false;
  std::string name_;
};

class Memory : public ByteSource {
 public:
  explicit Memory(std::string bytes) : bytes_(std::move(bytes)) {}
  long Read(char* buffer, size_t capacity) override {
    const size_t n = std::min(capacity, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

class Prepended : public ByteSource {
 public:
  Prepended(std::string head, std::unique_ptr<ByteSource> rest)
      : head_(std::move(head)), rest_(std::move(rest)) {}
  long Read(char* buffer, size_t capacity) override {
    if (at_ < head_.size()) {
      const size_t n = std::min(capacity, head_.size() - at_);
      std::memcpy(buffer, head_.data() + at_, n);
      at_ += n;
      return static_cast<long>(n);
    }
    const long n = rest_->Read(buffer, capacity);
    if (n < 0) error_ = rest_->error();
    return n;
  }
  bool Live() const override { return rest_->Live(); }

 private:
  std::string head_;
  size_t at_ = 0;
  std::unique_ptr<ByteSource> rest_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenSource(const std::string& path, std::string& error) {
  if (path == "-") {
#if defined(_WIN32)
    _setmode(0, _O_BINARY);
#endif
    return std::make_unique<FileSource>(0, false, "standard input");
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR) {
    error = path + ": is a directory";
    return nullptr;
  }
  const int fd = VARO_MSG_OPEN(path.c_str(), O_RDONLY | VARO_MSG_BINARY);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::generic_category().message(errno);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, true, path);
}

std::unique_ptr<ByteSource> MemorySource(std::string bytes) {
  return std::make_unique<Memory>(std::move(bytes));
}

std::unique_ptr<ByteSource> Prepend(std::string head, std::unique_ptr<ByteSource> rest) {
  return std::make_unique<Prepended>(std::move(head), std::move(rest));
}

}  // namespace varo_msg
