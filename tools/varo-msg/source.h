// Where the inspector's bytes come from: a file descriptor (a file, standard
// input, a pipe) read as the bytes come, or bytes in memory.
#ifndef VARO_MSG_SOURCE_H
#define VARO_MSG_SOURCE_H

#include <cstddef>
#include <memory>
#include <string>

namespace varo_msg {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes: what has come so far, at least one byte,
  // waiting only when nothing has; 0 at the end; -1 when reading fails
  // (error() says why).
  virtual long Read(char* buffer, size_t capacity) = 0;
  // Whether the bytes come as something sends them (a pipe, a terminal, a
  // socket), so that each message is worth showing at once.
  virtual bool Live() const { return false; }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// Standard input, or the file at `path` ("-": standard input). Null, with a
// one-line `error`, when it cannot be opened or is a folder.
std::unique_ptr<ByteSource> OpenSource(const std::string& path, std::string& error);
// Bytes in memory, given as they are.
std::unique_ptr<ByteSource> MemorySource(std::string bytes);

// A source that first gives `head` (bytes already read from `rest`), then
// the rest.
std::unique_ptr<ByteSource> Prepend(std::string head, std::unique_ptr<ByteSource> rest);

}  // namespace varo_msg

#endif  // VARO_MSG_SOURCE_H
