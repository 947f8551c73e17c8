// Prints the keywords of the edition that it was compiled for, as a user types them, one a line: its kind (command,
// function, operator or separator), a tab and its name as LIST COMMANDS and LIST FUNCTIONS show it. It is built once
// for each edition from the tables' headers alone, so the keyword lists can be checked without a core.

#include "firmware/interpreter/keywords/typed_names.h"

#include <cstdio>

namespace {

const char* KindOf(int type)
{
    if (type & fw::kRowCommand)
        return "command";
    if (type & fw::kRowOperator)
        return "operator";
    if (type & (fw::kRowFunction | fw::kRowBareFunction))
        return "function";
    return "separator";
}

void Print(const char* name, int type)
{
    std::printf("%s\t%c%s\n", KindOf(type), fw::TypedInitial(name), name + 1);
}

} // namespace

int main()
{
    std::printf("edition\t%s\n", fw::kEdition.suffix.data());
    fw::ForEachTypedCommand(Print);
    fw::ForEachTypedFunction(Print);
    return 0;
}
