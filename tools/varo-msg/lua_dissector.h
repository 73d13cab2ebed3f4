// The Wireshark dissector of the protocol, generated from the catalogue.
//
// The dissector is a hand-written Lua template (wireshark/varo.lua: framing,
// reassembly, the XML walk, code page decoding, the matching of a message
// against the entries) whose one data line the generator replaces by what
// the catalogue says of every message: names, titles, codes, directions, the
// blocks and the rows of their key tables. A message the library learns is
// decoded without a change to the template.
#ifndef VARO_MSG_LUA_DISSECTOR_H
#define VARO_MSG_LUA_DISSECTOR_H

#include <string>

namespace varo_msg {

// The whole dissector, ready to load with `tshark -X lua_script:FILE` or to
// copy into a Wireshark Lua plugin folder.
std::string LuaDissector();

// The catalogue's data alone, as the Lua table constructor that the
// template's data line receives.
std::string LuaCatalogue();

}  // namespace varo_msg

#endif  // VARO_MSG_LUA_DISSECTOR_H
