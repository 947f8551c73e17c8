// Finds the words whose letter case the editor's aids should change. A respelling never changes a word's length.
#pragma once

#include "host/editor/text/declared_names.h"
#include "host/editor/text/lexer.h"

#include <string>
#include <vector>

namespace host {

// Which words to respell; a null table leaves that kind of name alone.
struct CaseRules {
    bool capitalise_keywords = false;
    const NameTable* routines = nullptr;
    const NameTable* variables = nullptr;
};

struct Respelling {
    size_t position; // in bytes from the start of the text
    std::string spelling;
};

// In the order of the text, which is one or more whole lines. Strings, comments and DATA items are never among them.
std::vector<Respelling> FindRespellings(std::string_view text, const CaseRules& rules);

} // namespace host
