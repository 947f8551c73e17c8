// The statement compiler's LOCAL and STATIC. The variables are made at run time from the very name texts that the
// statement's handler reads, bounds and all, so that every check and every error is the handler's own; compiled code
// only spares it the reading of the list and works out the values.

#include <array>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/symbols.h"

namespace fw::stream {
namespace {

constexpr int kMostNames = 40;

// One name of a LOCAL or STATIC list.
struct Declared {
    Text name;      // its symbol reference
    Text end;       // of the name, its suffix and its bounds
    int type;       // as the name word holds it: 0 the default type, 1 INTEGER, 2 FLOAT, 3 STRING
    bool bounds;    // an array
    Text value;     // behind "=", or null
    Text value_end; // the comma behind the value, or the end of the statement
};
using DeclaredList = std::array<Declared, kMostNames>;

// The type of a name word for the INTEGER, FLOAT or STRING at `p`, which then moves behind it; 0 where none stands
// there.
int RBLocalTypeAt(Text& p)
{
    const int type = RBTypeWord(p);
    return type == kTypeInteger ? 1 : type == kTypeFloat ? 2 : type == kTypeString ? 3 : 0;
}

// A name that may stand for a member of a structure is left to the handler.
bool RBDotBlocked(Text name)
{
    return g_structcnt > 0 && SymSpelling(name).find('.') != std::string_view::npos;
}

// From `p`: the AS, "=" or comma that ends what the handler takes for a name and its bounds and length, or the end of
// the statement; null where a bracket does not close.
Text ClauseEnd(Text p)
{
    while (!AtStatementEnd(p) && *p != tokenAS && *p != tokenEQUAL && *p != ',') {
        if (*p == '"') {
            p = SkipStringLiteral(p);
        } else if (OpensBracket(*p)) {
            if (!(p = ClosingBracket(p)))
                return nullptr;
            ++p;
        } else {
            ++p;
        }
    }
    return p;
}

// [AS] [type] name [(bounds)] [LENGTH n] [AS type] [= value], ...: the count of names, or -1 for a list that only the
// handler reads: one that names a TYPE, gives a type twice, a type other than INTEGER, FLOAT or STRING or a LENGTH
// after one, holds a comment, or has more than 40 names.
int RBLocalNames(Text p, DeclaredList& list)
{
    p = SkipSpaces(p);
    if (*p == tokenAS)
        p = SkipSpaces(p + 1);
    const int list_type = RBLocalTypeAt(p);
    if (!list_type && FindStructType(SkipSpaces(p)) >= 0)
        return -1;
    for (int count = 0;; ++count) {
        p = SkipSpaces(p);
        if (!IsSymbolReference(*p) || RBDotBlocked(p) || count == kMostNames)
            return -1;
        Declared& item = list[count];
        item = {.name = p};
        Text q = SkipName(p);
        q += IsTypeSuffix(*q);
        if (*SkipSpaces(q) == '(') {
            if (!(q = ClosingBracket(SkipSpaces(q))))
                return -1;
            ++q;
            item.bounds = true;
        }
        item.end = q;
        q = SkipSpaces(q);
        if (checkstring(q, "LENGTH")) { // which the handler's lookup reads behind the name, as it reads it here
            if (!(q = ClauseEnd(q)))
                return -1;
            item.end = q;
        }
        item.type = list_type;
        if (*q == tokenAS) {
            q = SkipSpaces(q + 1);
            if (list_type || !(item.type = RBLocalTypeAt(q)))
                return -1;
        }
        if (*q == tokenEQUAL) {
            item.value = q + 1;
            q = BracketEnd(item.value, true);
            if (!q)
                q = StatementEnd(item.value);
            item.value_end = q;
        }
        if (*q == 0)
            return count + 1;
        if (*q != ',')
            return -1;
        p = q + 1;
    }
}

// Whether the text from `p` to `end` names one of the list's names, in any case and with any suffix.
bool Mentions(Text p, Text end, const DeclaredList& list, int count)
{
    while (p < end) {
        if (*p == '"') {
            p = SkipStringLiteral(p);
            continue;
        }
        if (!IsSymbolReference(*p)) {
            ++p;
            continue;
        }
        const std::string_view name = SymSpelling(p);
        for (int i = 0; i < count; ++i) {
            if (common::EqualsIgnoringCase(SymSpelling(list[i].name), name))
                return true;
        }
        p += SymbolReferenceSize(*p);
    }
    return false;
}

// Whether the bounds or length of the name at `p`, which end at `end`, may call a user FUNCTION: they hold a name
// followed by a bracket.
bool CallsFunction(Text p, Text end)
{
    for (p = SkipName(p); p < end; ++p) {
        if (!IsSymbolReference(*p))
            continue;
        const Text after = SkipName(p);
        if (*SkipSpaces(after + IsTypeSuffix(*after)) == '(')
            return true;
    }
    return false;
}

bool EmitNameWords(RBStmtComp& code, const Declared& item)
{
    int offset = 0;
    int end = 0;
    if (!code.Offset(item.name, offset) || !code.Offset(item.end, end))
        return false;
    code.RBOp(static_cast<uint16_t>(offset | item.type << kDeclaredTypeShift));
    code.RBOp(static_cast<uint16_t>(end));
    return true;
}

// name = value: the local is made before its value is worked out, as the handler makes it.
bool EmitLocalWithValue(RBStmtComp& code, const Declared& item)
{
    code.RBOp(Op::LocalValue, 0, 2);
    if (!EmitNameWords(code, item))
        return false;
    Text p = item.value;
    const int type = RBEvaluateS(code, p);
    if (!type || SkipSpaces(p) != item.value_end)
        return false;
    code.RBOp(Op::LocalSet, type, -3);
    return true;
}

} // namespace

// LOCAL [type] name [(bounds)] [AS type] [= value], ...
bool CompileLocal(RBStmtComp& code, Text p)
{
    DeclaredList list;
    const int count = RBLocalNames(p, list);
    if (count < 0)
        return false;
    // The handler works out a value after it has made the locals before it: a value that names one of them would
    // find it, where compiled code finds its variables as the statement begins. Bounds and lengths are worked out by
    // the handler's own lookup, in which a FUNCTION could change the variables that compiled code has found.
    for (int i = 0; i < count; ++i) {
        if (list[i].value && (list[i].bounds || Mentions(list[i].value, list[i].value_end, list, count)))
            return false;
        if (CallsFunction(list[i].name, list[i].end))
            return false;
    }
    for (int i = 0; i < count;) {
        const int first = i;
        for (; i < count && !list[i].value; ++i) {
            // The handler reads the default type once, before any FUNCTION that a value calls could change it.
            if (list[i].type == 0 && code.calls)
                return false;
        }
        if (i > first) {
            code.RBOp(Op::Local, i - first);
            for (int k = first; k < i; ++k) {
                if (!EmitNameWords(code, list[k]))
                    return false;
            }
        }
        if (i < count && ((list[i].type == 0 && code.calls) || !EmitLocalWithValue(code, list[i++])))
            return false;
    }
    code.RBOp(Op::End);
    return true;
}

// STATIC name [(bounds)] [AS type] [= value], ...: linked where each has been made, its value then left behind;
// otherwise the handler makes them.
bool CompileStatic(RBStmtComp& code, Text p)
{
    DeclaredList list;
    const int count = RBLocalNames(p, list);
    if (count < 0)
        return false;
    code.RBOp(Op::Static, count);
    for (int i = 0; i < count; ++i) {
        int offset = 0;
        if (!code.Offset(list[i].name, offset))
            return false;
        code.RBOp(static_cast<uint16_t>(offset));
    }
    code.RBOp(Op::End);
    return true;
}

} // namespace fw::stream
