// Words for status codes, from the table of statuses.
#include "protocol/statuses.h"

namespace varo {

const char* DescribeStatus(int32_t status) {
  const detail::StatusRow* row = detail::FindStatus(status);
  return row != nullptr ? row->words : "unknown status";
}

}  // namespace varo
