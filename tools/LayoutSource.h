// The readable layout source (JSON, described in tools/README.md) and its conversion to and from
// a LayoutDocument. Converting a document to source and back gives the same document, and the
// text written for a document depends on nothing else, so dump, compile and dump again agree.
#pragma once

#include <string>

#include "engine/layout/LayoutDocument.h"

namespace tools {

class LayoutSource {
public:
    // Fails (with the reason in error) only for a string that is not valid UTF-8.
    static bool write(const engine::LayoutDocument& document, std::string& text, std::string& error);
    // error is "line:column: what is wrong".
    static bool read(const std::string& text, engine::LayoutDocument& document, std::string& error);
};

}  // namespace tools
