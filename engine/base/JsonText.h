// Writing text as a JSON string literal, shared by everything that prints JSON (the layout tool's
// readable source, the headless driver's dumps).
#pragma once

#include <string>

namespace engine {

// Appends `text` to `out` in double quotes, escaping quotes, backslashes and control characters;
// well-formed UTF-8 passes through unchanged, and each byte that begins no well-formed sequence
// becomes U+FFFD, so the result is always valid JSON.
void appendJsonString(std::string& out, const std::string& text);

// A JSON number for a float: as many digits as tell the value apart from its neighbours, so a
// position read back compares equal to the one the program holds.
std::string jsonNumber(float value);

}  // namespace engine
