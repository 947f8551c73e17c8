// What the parts of the statement compiler share: the code of the statement being compiled, the walk over the images,
// and the routines that one part offers the others.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/stream/stream_compiler.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/text.h"

namespace fw::stream {

constexpr int kDoTableSize = 32;
constexpr int kLongestSpliceText = 122;
constexpr int kMostSplicedValues = 26;
constexpr int kLastStringSlot = 16; // so that a string's letter stays below "A"

// The code of one statement as it is being compiled.
struct RBStmtComp {
    Text start; // the statement's first byte, from which text offsets count
    std::array<uint16_t, kMaxBindings * 2> bindings{};
    int binding_count = 0;
    std::array<uint16_t, kMaxCodeWords> words{};
    int count = 0;
    int depth = 0;
    int deepest = 0;
    int last_constant = -1;  // where the last Constant begins
    int last_operation = -1; // where the last operation word is, as opposed to the words that follow one
    bool refused = false;
    bool calls = false;         // a FUNCTION is called, so nothing may be evaluated twice
    bool default_check = false; // a FUNCTION called takes the default type for a parameter
    // The assignment whose value is being compiled: where the value begins, the target's type, and whether an ELSE
    // ends it. VAL as the whole value gives the target's type.
    struct {
        Text value = nullptr;
        int type = 0;
        bool until_else = false;
    } assigned;

    void RBOp(uint16_t word, int stack_change = 0)
    {
        if (count == kMaxCodeWords) {
            refused = true;
            return;
        }
        words[count++] = word;
        depth += stack_change;
        deepest = std::max(deepest, depth);
    }
    void RBOp(Op op, int operand = 0, int stack_change = 0)
    {
        last_operation = count;
        RBOp(Word(op, operand), stack_change);
    }
    void RBKey(uint32_t key)
    {
        RBOp(static_cast<uint16_t>(key));
        RBOp(static_cast<uint16_t>(key >> 16));
    }
    void Constant(int type, int64_t bits)
    {
        last_constant = count;
        RBOp(Op::Constant, type, 1);
        for (int i = 0; i < 4; ++i)
            RBOp(static_cast<uint16_t>(bits >> (16 * i)));
    }
    int Placeholder()
    {
        RBOp(0);
        return count - 1;
    }
    // A jump and the placeholder of its offset, whose index it returns.
    int RBJump(Op op, int stack_change = 0)
    {
        RBOp(op, 0, stack_change);
        return Placeholder();
    }
    void RBLand(int placeholder) { words[placeholder] = static_cast<uint16_t>(count - placeholder - 1); }

    bool Offset(Text p, int& offset) const
    {
        offset = static_cast<int>(p - start);
        return offset >= 0 && offset <= 255;
    }
};

struct DoPair {
    Text loop_token;
    Text condition; // of the DO, or null
};

struct RBComp {
    ImageWriter* writer;
    WalkResult result;
    uint32_t image_key; // 0 or kLibraryKey
    Text image;
    int first_block; // of the image in the block index
    int default_type; // of a name without a suffix, from the OPTION DEFAULT last passed
    std::array<DoPair, kDoTableSize> dos{};
    int do_count = 0;
    bool inline_part = false; // the statement being emitted lies inside a single-line IF
};

extern RBComp* walk; // the walk under way

uint32_t KeyOf(Text p);
bool Shadowing();

// --- the type survey (compiler_survey.cpp)

constexpr uint8_t kMixedTypes = 0x08;
void ClearSurvey();
void RBSurveyImage(Text image);
// The type that the survey found for the name of a reference, or kMixedTypes, or 0.
uint8_t SurveyedType(Text reference);
// Whether a CONST declares the name somewhere.
bool SurveyedConstant(Text reference);
int RBTypeWord(Text& p);

// --- variables and expressions (compiler_expressions.cpp)
//
// Each expression routine returns the type of the value that its code leaves on the stack, or 0 where the text must do
// it.

struct Binding {
    int index = -1; // -1: refused
    int type = 0;   // of the value, or of the elements
};

Binding RBBindK(RBStmtComp& code, Text& p, bool write, bool array, bool strings = false, bool slot = false,
               bool constant = false);

constexpr int kAnyPrecedence = 255;

int Numeric(int type);
void Convert(RBStmtComp& code, int from, int to);
int RBEvaluateS(RBStmtComp& code, Text& p);
int RBEvaluate(RBStmtComp& code, Text& p); // a number only
int RBDoExpr(RBStmtComp& code, Text& p, int left, int precedence_limit);
int RBElement(RBStmtComp& code, Text& p, Op op, int* array = nullptr);
int CheckedExpression(RBStmtComp& code, Text& p, Op check);
bool CheckedValue(RBStmtComp& code, Text& p, int type);
int JumpIfFalse(RBStmtComp& code, int type);
int Condition(RBStmtComp& code, Text& p);
void ConstantOne(RBStmtComp& code, int type);
uint8_t PlaceholderLetter(int type, int index);

Text BracketEnd(Text p, bool commas);
Text ClosingBracket(Text p);
Text ArgumentEnd(Text p);

// The built-in functions that compiled code calls with the values it has worked out: their handlers read them from a
// text in which each value is a placeholder.
struct SplicedFunction {
    uint8_t token;
    int result;
    int fewest, most; // arguments
    bool letter_first; // a letter, copied as text, says what the function does
};
int RBFnSplice(RBStmtComp& code, Text& p, const SplicedFunction& function);

// --- built-in functions and commands beyond the arithmetic (compiler_builtins.cpp)

constexpr int cmdBLIT = GetCommandValue("Blit");
constexpr int cmdBLIT_MEMORY = GetCommandValue("Blit Memory");
constexpr int cmdCONTINUE = GetCommandValue("Continue");

int BuiltinOperand(RBStmtComp& code, Text& p);     // the functions that RBValue leaves to this part
int ConditionElsewhere(RBStmtComp& code, Text& p); // the condition of an ELSEIF, or of the DO that a LOOP closes
bool CompileAppend(RBStmtComp& code, Text p);      // INC of a string
bool CompileBlit(RBStmtComp& code, int command, Text p);
bool CompileContinue(RBStmtComp& code, Text arguments);

// --- calls of user SUBs and FUNCTIONs (compiler_calls.cpp)

int FunctionCall(RBStmtComp& code, Text& p);
bool CompileSubCall(RBStmtComp& code, Text statement);
bool CompileSubCallByText(RBStmtComp& code, Text statement);

// --- loops (compiler_loops.cpp)

bool CompileFor(RBStmtComp& code, Text statement, Text p);
bool CompileDo(RBStmtComp& code, Text statement, Text p);
bool CompileLoop(RBStmtComp& code, Text statement, Text p);

// --- LOCAL and STATIC (compiler_declarations.cpp)

bool CompileLocal(RBStmtComp& code, Text p);
bool CompileStatic(RBStmtComp& code, Text p);

// --- statements (compiler_statements.cpp)

bool CompileCommand(RBStmtComp& code, Text statement, int command);

} // namespace fw::stream
