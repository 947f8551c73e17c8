// The functions of the language itself, for the function table.
#pragma once

#include "host/interpreter/functions/function_table.h"

namespace host {

// numeric.cpp
void FnAbs(const Arguments& arguments, InterpValue& result);
void FnInt(const Arguments& arguments, InterpValue& result);
void FnFix(const Arguments& arguments, InterpValue& result);
void FnCint(const Arguments& arguments, InterpValue& result);
void FnSgn(const Arguments& arguments, InterpValue& result);
void FnSqr(const Arguments& arguments, InterpValue& result);
void FnSin(const Arguments& arguments, InterpValue& result);
void FnCos(const Arguments& arguments, InterpValue& result);
void FnTan(const Arguments& arguments, InterpValue& result);
void FnAtn(const Arguments& arguments, InterpValue& result);
void FnAcos(const Arguments& arguments, InterpValue& result);
void FnAsin(const Arguments& arguments, InterpValue& result);
void FnAtan2(const Arguments& arguments, InterpValue& result);
void FnExp(const Arguments& arguments, InterpValue& result);
void FnLog(const Arguments& arguments, InterpValue& result);
void FnRad(const Arguments& arguments, InterpValue& result);
void FnDeg(const Arguments& arguments, InterpValue& result);
// Takes no argument or one; the table allows 0 to 1.
void FnRnd(const Arguments& arguments, InterpValue& result);
void FnPi(const Arguments& arguments, InterpValue& result);
// MAX and MIN take one argument or more with no upper limit, and the kind "n" in their table rows
// holds for all of them.
void FnMax(const Arguments& arguments, InterpValue& result);
void FnMin(const Arguments& arguments, InterpValue& result);
void FnBit(const Arguments& arguments, InterpValue& result);
// Takes exactly three arguments. The first has kind "n", and the "*" that ends the row's kinds
// covers the other two.
void FnChoice(const Arguments& arguments, InterpValue& result);
void FnTimer(const Arguments& arguments, InterpValue& result);

// strings.cpp
void FnLen(const Arguments& arguments, InterpValue& result);
void FnUcase(const Arguments& arguments, InterpValue& result);
void FnLcase(const Arguments& arguments, InterpValue& result);
void FnAsc(const Arguments& arguments, InterpValue& result);
void FnVal(const Arguments& arguments, InterpValue& result);
void FnLeft(const Arguments& arguments, InterpValue& result);
void FnRight(const Arguments& arguments, InterpValue& result);
// The third argument is optional. Its kind comes from the last letter of "sn", which also covers
// what follows.
void FnMid(const Arguments& arguments, InterpValue& result);
void FnString(const Arguments& arguments, InterpValue& result);
void FnSpace(const Arguments& arguments, InterpValue& result);
void FnChr(const Arguments& arguments, InterpValue& result);
void FnByte(const Arguments& arguments, InterpValue& result);
void FnField(const Arguments& arguments, InterpValue& result);
void FnTrim(const Arguments& arguments, InterpValue& result);
// Its row uses the syntax ValuesAndVariable and not the plain value syntax of its neighbours, so
// changes to ordinary value functions may not carry over to it.
void FnInstr(const Arguments& arguments, InterpValue& result);
// One to four arguments with kinds "nnns": the fourth is the one string among them.
void FnStr(const Arguments& arguments, InterpValue& result);
void FnFormat(const Arguments& arguments, InterpValue& result);
void FnBase(const Arguments& arguments, InterpValue& result);
void FnHex(const Arguments& arguments, InterpValue& result);
void FnBin(const Arguments& arguments, InterpValue& result);
void FnOct(const Arguments& arguments, InterpValue& result);
void FnInkey(const Arguments& arguments, InterpValue& result);
void FnPos(const Arguments& arguments, InterpValue& result);
// The row's count message says that TAB belongs in PRINT, so a wrong count is reported as misuse
// and not as a missing argument.
void FnTab(const Arguments& arguments, InterpValue& result);

// reflection.cpp
void FnEval(InterpValue& result);
// Like FnEval above it, this gets no Arguments object. The signature is that of a scanning
// function: it reads its own brackets from the scan position, and its table row must be made with
// Bracketed.
void FnCall(InterpValue& result);
// Also a scanning function, but its row is bare: no brackets follow the name. Like FnErrmsg, it
// can be called yet is left out of the listed names.
void FnErrno(InterpValue& result);
void FnErrmsg(InterpValue& result);

} // namespace host
