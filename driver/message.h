// The one way a message leaves the program.
#pragma once

#include <cstdio>

// Writes text, then variable, then rest to messages; variable is the part that may
// hold a file name as the program carries it. A Windows console gets the message
// through the wide-character API, so that any name reads right whatever the console's
// code page; anywhere else it goes out as its bytes.
void put_message(std::FILE *messages, const char *text, const char *variable = "",
                 const char *rest = "");
