// A statement's text together with what it has been parsed into.
//
// The language is defined on the text: it is read from left to right each time it runs, and a syntax error arises
// only when the reading gets there. To make that fast, the first reading of a statement, or of an expression in it,
// builds a tree that is kept here, in which a syntax error is a node that fails when its turn comes.
#pragma once

#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/scopes.h"

#include <vector>

namespace host {

class Expression;
class Statement;
class Target;

class Source : public std::enable_shared_from_this<Source> {
public:
    template <class Tree>
    struct Parsed {
        size_t start;
        size_t end;
        std::unique_ptr<Tree> tree;
    };

    explicit Source(std::u16string_view statement_text);
    ~Source();

    const std::u16string text;
    std::unique_ptr<Statement> statement;      // the text as one statement
    std::unique_ptr<Statement> statement_list; // the text as statements with colons between them
    std::vector<Parsed<Expression>> expressions;
    std::vector<Parsed<Target>> targets;
};

// The source of a text that is made at run time. Recent ones are kept, so that EVAL in a loop parses once.
std::shared_ptr<Source> InternSource(std::u16string_view text);

inline void ScanFrom(Source& source, size_t position)
{
    if (g_StatementText.source.get() != &source) {
        g_StatementText.source = source.shared_from_this();
        g_StatementText.text = source.text;
    }
    g_StatementText.position = position;
}

// Frees the sources that were forgotten while a statement was still running in them.
void ReleaseRetiredSources();

// How many sources there are, for the tests.
size_t LiveSourceCount();

} // namespace host
