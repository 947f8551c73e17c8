/*
 * Collects the names that a program declares, in one pass over its lines. ScanDeclaredNames sends
 * routine headers and declaration lists to their own helpers, which fill the two NameTables.
 * Keywords are left out by way of GetKeywordStyle, so BuildKeywordStyleMap must have run first.
 * ChangedSince and Update then let a caller compare two scans and carry the new spellings over.
 */
#include "host/editor/text/declared_names.h"

#include "common/text/split.h"
#include "host/editor/text/lexer.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

bool IsKeyword(std::string_view word)
{
    return GetKeywordStyle(word) != CodeStyle::Plain;
}

// [type] name [(bounds)] [AS type] [= value], ...
void SplitDeclarationList(std::string_view list, int line, DeclaredNames& names)
{
    for (std::string_view item : source::SplitArguments(source::WithoutComment(list))) {
        std::string_view name;
        // Skips type words before the name, so both "INTEGER count" and "count AS INTEGER" yield
        // count.
        do {
            item.remove_prefix(std::min(item.find_first_not_of(" \t("), item.size()));
            name = source::TakeName(item);
        } while (source::IsOneOf(name, "INTEGER FLOAT STRING AS"));
        // A name that a routine header above has already taken is not listed as a variable too.
        if (!name.empty() && !IsKeyword(name) && !names.routines.Find(name))
            names.variables.Declare(name, line);
    }
}

void ScanRoutineHeader(std::string_view header, int line, DeclaredNames& names)
{
    const std::string_view name = source::TakeName(header);
    // The routine is declared before its parameters, so a parameter with the routine's own name is
    // not added to the variables.
    if (!name.empty() && !IsKeyword(name))
        names.routines.Declare(name, line);
    if (header.starts_with('('))
        SplitDeclarationList(header.substr(1), line, names);
}

} // namespace

void NameTable::Declare(std::string_view spelling, int line)
{
    // Unlike Update, this leaves an existing entry as it is, with its spelling and line.
    declarations_.try_emplace(common::UpperCase(spelling), std::string(spelling), line);
}

const NameTable::Declaration* NameTable::Find(std::string_view name) const
{
    // The pointer leads into the table and must not be kept once the table is replaced.
    const auto found = declarations_.find(common::UpperCase(name));
    return found == declarations_.end() ? nullptr : &found->second;
}

NameTable NameTable::ChangedSince(const NameTable& earlier, int skipped_line) const
{
    NameTable changed;
    for (const auto& [key, declaration] : declarations_) {
        // A name that merely moved to another line is not a change, and names that only the
        // earlier table has are not reported.
        const auto before = earlier.declarations_.find(key);
        if (declaration.line != skipped_line &&
            (before == earlier.declarations_.end() || before->second.spelling != declaration.spelling))
            changed.declarations_.emplace(key, declaration);
    }
    return changed;
}

void NameTable::Update(const NameTable& other)
{
    // Names that the other table lacks keep their entries here.
    for (const auto& [key, declaration] : other.declarations_)
        declarations_.insert_or_assign(key, declaration);
}

DeclaredNames ScanDeclaredNames(std::string_view program)
{
    DeclaredNames names;
    source::ForEachLine(program, [&](std::string_view line, int index) {
        // The first word of the line decides how the rest is read.
        const std::string_view keyword = source::TakeName(line);
        if (source::IsOneOf(keyword, "SUB FUNCTION"))
            ScanRoutineHeader(line, index, names);
        else if (source::IsOneOf(keyword, "DIM LOCAL STATIC CONST"))
            SplitDeclarationList(line, index, names);
    });
    return names;
}

} // namespace host
