// INPUT and LINE INPUT.

#include <algorithm>
#include <string_view>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

constexpr int kMaxInputItems = 149;

bool IsItemSeparator(Text item)
{
    return *item == ',' || *item == ';';
}

int FileNumberOf(Text item)
{
    const int64_t fnbr = getinteger(item + 1);
    if (fnbr < 0 || fnbr > kMaxOpenFiles)
        StandardError(Err::FileNumber);
    return fnbr;
}

// Takes the next field, in quotes or not, and its comma from the line.
std::string_view TakeField(std::string_view& line)
{
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    std::string_view field;
    size_t end = 0;
    if (line.starts_with('"')) {
        field = line.substr(1, line.find('"', 1) - 1);
        end = line.find(',', 1 + field.size());
    } else {
        end = line.find(',');
        field = line.substr(0, end);
        field = field.substr(0, field.find_last_not_of(' ') + 1);
    }
    line.remove_prefix(end == line.npos ? line.size() : end + 1);
    return field;
}

void AssignField(Text variable, std::string_view field)
{
    const Variable target = FindWritable(variable, kTypeNumber | kTypeString);
    if (target.IsString())
        target.SetString(field);
    else if (target.IsInteger())
        target.Integer() = LeadingInteger(field);
    else
        target.Float() = LeadingFloat(field);
}

} // namespace

// INPUT [#n, | "prompt" {, | ;}] variable, ...
void cmd_input()
{
    const ArgumentItems items = makeargs(cmdline, kMaxInputItems, {',', ';'});
    if (items.count() == 0)
        SyntaxError();
    const bool from_file = items.count() >= 3 && *items[0] == '#';
    const bool has_prompt = items.count() >= 3 && *items[0] == '"';
    const int fnbr = from_file ? FileNumberOf(items[0]) : 0;
    if (has_prompt)
        KXPrintString(getCstring(items[0]));
    if (!from_file && (!has_prompt || *items[1] == ';'))
        KXPrintString("? ");

    char buffer[kLineBufferSize] = {};
    KXgetline(fnbr, buffer);
    std::string_view line = buffer;
    for (int i = from_file || has_prompt ? 2 : 0; i < items.count(); ++i) {
        if (!IsItemSeparator(items[i]))
            AssignField(items[i], TakeField(line));
    }
}

// LINE INPUT [#n, | prompt$ {, | ;}] variable$
void cmd_lineinput()
{
    const ArgumentItems items = makeargs(cmdline, 3, {',', ';'});
    if (items.count() % 2 == 0)
        SyntaxError();
    int fnbr = 0;
    if (items.count() == 3) {
        if (*items[0] != '#')
            KXPrintString(getCstring(items[0]));
        else if (*items[1] == ',')
            fnbr = FileNumberOf(items[0]);
        else
            SyntaxError();
    }
    const Variable target = FindWritable(items[items.count() - 1], kTypeString);
    char line[kLineBufferSize] = {};
    KXgetline(fnbr, line);
    target.SetString(line);
}

} // namespace fw
