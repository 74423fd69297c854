#pragma once
// The system code page. Strings in memory are bytes in this code page; the
// lead-byte table says which bytes start a double-byte character (the default
// code page, Windows-1252, has none).
#include <cstdint>

// True when c is the first byte of a double-byte character.
bool OSIsLeadByte(unsigned char c);

// Replaces the lead-byte table: leadBytes[c] != 0 marks c as a lead byte;
// null restores the default (no lead bytes).
void OSSetLeadByteTable(const uint8_t* leadBytes);
