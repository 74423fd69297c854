#pragma once
// Tokens of a command line.
#include <cstdint>

// Reads the token at position into buffer (size bytes, always terminated)
// and returns the position after it, or null when no token is left.
// Blanks and tabs separate tokens; a token that starts with a double quote
// runs to the next double quote (the quotes are not copied) or to the end of
// the text. At most size - 1 bytes are copied; a token cut by that limit
// goes on as the next token. A buffer of fewer than 2 bytes gets no token.
const char* AFGetCommandLineToken(const char* position, char* buffer, int32_t size);
