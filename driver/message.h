// The one way a message leaves the program.
#pragma once

#include <cstdio>

// Writes one message to messages: the text before a file name, the name as the program
// carries it, and the text after it; a message that names no file is `before` alone.
// The three are one text to the writer: on a Windows console it goes out whole through
// the wide-character API, so that a name reads right whatever the console's code page;
// anywhere else it goes out as its bytes.
void put_message(std::FILE *messages, const char *before, const char *name = "",
                 const char *after = "");

// answer writes an answer on answers, as put_message does, and returns 0; an answer
// that cannot be written out is a failure, said on messages, and returns 1.
int answer(std::FILE *answers, std::FILE *messages, const char *text, const char *variable = "",
           const char *rest = "");
