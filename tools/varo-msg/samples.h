// Sample messages: one of every entry of the catalogue. An entry that the
// library builds is built by its own operation (from a record filled row by
// row where the catalogue gives the operation on a record); an entry that it
// only reads is written from its key tables with the generic calls, as a
// peer would send it. `varo-msg demo` writes them, the Markdown page shows
// them, the tests read them back.
#ifndef VARO_MSG_SAMPLES_H
#define VARO_MSG_SAMPLES_H

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "varo/protocol.h"

namespace varo_msg {

struct Sample {
  const varo::detail::Message* entry;
  bool built;          // by the library's builder (else from the key tables)
  varo::WString text;  // the document
  std::string bytes;   // the ANSI bytes as they travel, NUL included
  int32_t status;      // what building returned
};

// One sample per entry, in catalogue order; deterministic.
std::vector<Sample> BuildSamples();

}  // namespace varo_msg

#endif  // VARO_MSG_SAMPLES_H
