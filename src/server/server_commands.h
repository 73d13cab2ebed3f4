// The console's messages to the relay server live in this folder: the
// destination list of a message the server forwards (destination_list.cpp),
// the two commands the server reads itself (server_commands.cpp: the search
// request's terminal type and time, the synchronisation command's database
// id, all directly under data\param), and the server's operations on them
// (srv_protocol.cpp). The key tables, for the operations, the catalogue and
// tests.
#ifndef VARO_SERVER_SERVER_COMMANDS_H
#define VARO_SERVER_SERVER_COMMANDS_H

#include <cstdint>

#include "protocol/fields.h"

namespace varo {
namespace detail {

struct SearchCommand {
  uint32_t term_type;  // 0 to 3
  uint32_t time;       // not 0
};
struct SyncCommand {
  uint32_t dbid;
};

extern const FieldTable kSearchCommandTable;  // SearchCommand
extern const FieldTable kSyncCommandTable;    // SyncCommand

}  // namespace detail
}  // namespace varo

#endif  // VARO_SERVER_SERVER_COMMANDS_H
