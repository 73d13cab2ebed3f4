// The demo's parts: each shows one side of an exchange, through the exported
// API only, and returns 0 when every step behaved as expected.
#ifndef VARO_EXAMPLES_DEMO_H
#define VARO_EXAMPLES_DEMO_H

#include <cstdio>
#include <string>

#include <varo/protocol.h>

namespace demo {

// UTF-8 for printing; wide text comes from UTF-8 literals.
std::string Utf8(const varo::WString& text);
varo::WString Wide(const char* utf8);
// Prints "  step: status words" and returns whether status == expected.
bool Check(const char* step, int32_t status, int32_t expected = PTC_OK);

int ReadAndBuild();  // parsing a message, building one, bytes and back
int Diagnostics();   // what a read replaced or refused, and where
// Prints each entry of a diagnostic on a line of its own.
void PrintDiagnostic(const varo::Diagnostic& diagnostic);
int ServerRouting();     // the relay server's part
int Policies();          // console to terminal policies
int RemoteOperations();  // a remote operation

}  // namespace demo

#endif  // VARO_EXAMPLES_DEMO_H
