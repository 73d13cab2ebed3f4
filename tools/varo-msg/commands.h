// The inspector's commands that read inputs: show, json, check and diff.
// Each prints every message as soon as it is complete, from files, pipes and
// captures alike, and holds no more than the message it prints; main.cpp
// parses the command line around them, the benchmark runs them in place.
#ifndef VARO_MSG_COMMANDS_H
#define VARO_MSG_COMMANDS_H

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "input.h"
#include "show.h"

namespace varo_msg {

// Exit statuses.
constexpr int kClean = 0;
constexpr int kWarnings = 1;  // diff: the inputs differ
constexpr int kErrors = 2;    // errors in a message
constexpr int kNoInput = 3;   // an input that cannot be read, or holds no message
constexpr int kUsage = 64;    // a wrong command line

struct CommandOptions {
  InputOptions input;
  std::string as;      // read every message as this entry (empty: match)
  Style style;         // colours of the text output
  bool quiet = false;  // check: print nothing
  bool lines = false;  // json: one compact object a line, each as it comes
  // Opens an input by name ("-": standard input); OpenInput unless set.
  std::function<std::unique_ptr<Input>(const std::string&, std::string&)> open;
};

struct Output {
  std::ostream& out;  // what the command prints
  std::ostream& err;  // one-line errors, "varo-msg: ..."
};

int ShowCommand(const std::vector<std::string>& files, const CommandOptions& options, Output io);
int JsonCommand(const std::vector<std::string>& files, const CommandOptions& options, Output io);
int CheckCommand(const std::vector<std::string>& files, const CommandOptions& options, Output io);
int DiffCommand(const std::string& a, const std::string& b, const CommandOptions& options,
                Output io);

}  // namespace varo_msg

#endif  // VARO_MSG_COMMANDS_H
