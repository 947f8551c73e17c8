// The names that the program in the editor declares, each as its declaration spells it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace host {

class NameTable {
public:
    struct Declaration {
        std::string spelling;
        int line; // counted from 0
    };

    // The first declaration of a name wins.
    void Declare(std::string_view spelling, int line);

    // By the name in any letter case; null when it is not declared.
    const Declaration* Find(std::string_view name) const;

    // The names that `earlier` lacks or spells differently, but for those declared on `skipped_line`.
    NameTable ChangedSince(const NameTable& earlier, int skipped_line = -1) const;

    // Takes over the other table's spellings.
    void Update(const NameTable& other);

    size_t Size() const { return declarations_.size(); }

private:
    std::unordered_map<std::string, Declaration> declarations_; // by upper-case name
};

struct DeclaredNames {
    NameTable routines;  // SUBs and FUNCTIONs
    NameTable variables; // of DIM, LOCAL, STATIC and CONST, and parameters
};

DeclaredNames ScanDeclaredNames(std::string_view program);

// As of the last scan of the editor's text.
inline DeclaredNames g_DeclaredNames;

} // namespace host
