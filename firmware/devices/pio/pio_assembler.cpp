// The PIO assembler: one instruction or directive a line, assembled as the program runs.
//
// A program runs from .program to .end program. Instructions fill the lines from PIOstart on; jumps to labels are
// resolved at the end, when the words go into the block's instruction memory.
#include "firmware/devices/pio/pio_assembler.h"

#include <array>
#include <cstring>
#include <optional>

#include "common/pio/instruction.h"
#include "common/text/ascii.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pio/pio_blocks.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/system/console/console.h"

namespace fw {

int pioinuse = kNoPioInUse;
int p_wrap_target = 0;
int p_wrap = 31;
// For each of the three blocks the line behind its last program, and at index 3 the block
// assembled last.
std::array<uint8_t, 4> nextline = {0, 0, 0, kNoPioInUse};

namespace {

namespace pio = common::pio;

constexpr int kLines = kPioInstructions;
constexpr int kLabelSize = 16; // with its zero
// No assembled word reaches this value, as instructions have 16 bits and kResolved adds only bit
// 16; EndProgram counts the used lines by it.
constexpr uint32_t kFreeLine = 0xFFFFFFFF;
// Marks a jump whose target was given as a number, so that ResolveLabels leaves it alone; it is
// masked off before the word reaches the chip.
constexpr uint32_t kResolved = 1u << 16;
// .line and .side_set need kDirectivesAllowed; the first instruction ends that state, because its
// place and its side bits are then fixed.
enum DirectiveState { kInstructionsOnly = 0, kDirectivesAllowed = 1, kNoProgram = 2 };

using Label = std::array<char, kLabelSize>;

int dirOK = kNoProgram;
// This array and the two for labels have one entry for each line of instruction memory and are in
// use from .program to .end program.
uint32_t* instructions = nullptr;
Label* labelsfound = nullptr;
Label* labelsneeded = nullptr;
int PIOstart = 0;
int PIOlinenumber = 0;
bool wrap_target_set = false;
bool wrap_set = false;
unsigned sidepins = 0;
bool sideopt = false;
// The field of five bits is shared by the delay, the side-set pins and the enable bit of OPT; this
// is what is left for the delay.
int delaypossible = 5;

// ---- Reading the line ----

void SkipBlanks(const char*& p)
{
    while (*p == ' ')
        ++p;
}

bool EndsWord(char c, bool end_allowed)
{
    return c == ' ' || c == ',' || (end_allowed && c == 0);
}

// The keyword at p, in any case, followed by a blank, a comma or (when allowed) the end; moves p behind it.
bool Take(const char*& p, const char* keyword, bool end_allowed = true)
{
    // The pointer moves only on success, so callers can try one keyword after another at the same
    // place. The text is raised to upper case, the keyword is not, so keywords must be given in
    // capitals.
    const size_t length = std::strlen(keyword);
    for (size_t i = 0; i < length; ++i) {
        if (common::ToUpper(p[i]) != keyword[i])
            return false;
    }
    // A bracket also ends a word, so NOP[3] needs no blank.
    if (!EndsWord(p[length], end_allowed) && p[length] != '[')
        return false;
    p += length;
    SkipBlanks(p);
    return true;
}

// A blank or comma between operands.
void Separator(const char*& p)
{
    SkipBlanks(p);
    if (*p == ',')
        ++p;
    SkipBlanks(p);
}

int Digit(char c, int base)
{
    const char upper = common::ToUpper(c);
    const int value = upper >= '0' && upper <= '9' ? upper - '0' : upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 99;
    return value < base ? value : -1;
}

// Decimal, or &H, &B and &O.
int64_t Number(const char*& p, int64_t minimum, int64_t maximum)
{
    SkipBlanks(p);
    int base = 10;
    if (*p == '&') {
        const char kind = common::ToUpper(p[1]);
        base = kind == 'H' ? 16 : kind == 'B' ? 2 : kind == 'O' ? 8 : 0;
        if (base == 0)
            SyntaxError();
        p += 2;
    }
    if (Digit(*p, base) < 0)
        SyntaxError();
    int64_t value = 0;
    for (; Digit(*p, base) >= 0; ++p) {
        value = value * base + Digit(*p, base);
        // Stops a long row of digits before value can overflow; the maximum is below this in all
        // calls, so the range check then refuses it.
        if (value > 0xFFFFFFFF)
            break;
    }
    if (value < minimum || value > maximum)
        error("% is invalid (valid is % to %)", value, minimum, maximum);
    SkipBlanks(p);
    return value;
}

template <size_t N>
std::optional<unsigned> TakeOperand(const char*& p, const std::array<std::pair<const char*, unsigned>, N>& table)
{
    for (const auto& [name, code] : table) {
        // Take wants the end of the word, so PIN does not match PINS, and the order of the rows is
        // free.
        if (Take(p, name))
            return code;
    }
    return std::nullopt;
}

template <size_t N>
unsigned Operand(const char*& p, const std::array<std::pair<const char*, unsigned>, N>& table)
{
    const std::optional<unsigned> code = TakeOperand(p, table);
    if (!code)
        SyntaxError();
    Separator(p);
    return *code;
}

bool IsLabelStart(char c)
{
    return common::IsLetter(c) || c == '_';
}
bool IsLabelChar(char c)
{
    return common::IsLetterOrDigit(c) || c == '_';
}

// A label name into its slot; "Label too long" when it does not fit.
void CopyLabel(Label& slot, const char* start, size_t length)
{
    // The last of the 16 places is for the zero, so 15 characters is the longest label.
    if (length >= kLabelSize)
        error("Label too long");
    slot.fill(0);
    std::memcpy(slot.data(), start, length);
}

bool SameLabel(const char* a, const char* b)
{
    // Runs until both have ended, so LOOP and LOOP1 differ at the fifth character.
    for (; *a || *b; ++a, ++b) {
        if (common::ToUpper(*a) != common::ToUpper(*b))
            return false;
    }
    return true;
}

// ---- Instructions ----

constexpr std::array<std::pair<const char*, unsigned>, 6> kInSources = {{{"PINS", pio::kPins},
                                                                         {"X", pio::kX},
                                                                         {"Y", pio::kY},
                                                                         {"NULL", pio::kNull},
                                                                         {"ISR", pio::kIsr},
                                                                         {"OSR", pio::kOsr}}};
constexpr std::array<std::pair<const char*, unsigned>, 8> kOutDestinations = {{{"PINS", pio::kPins},
                                                                               {"X", pio::kX},
                                                                               {"Y", pio::kY},
                                                                               {"NULL", pio::kNull},
                                                                               {"PINDIRS", pio::kPindirs},
                                                                               {"PC", pio::kPc},
                                                                               {"ISR", pio::kIsr},
                                                                               {"EXEC", pio::kOutExec}}};
constexpr std::array<std::pair<const char*, unsigned>, 4> kSetDestinations = {
    {{"PINS", pio::kPins}, {"X", pio::kX}, {"Y", pio::kY}, {"PINDIRS", pio::kPindirs}}};
constexpr std::array<std::pair<const char*, unsigned>, 7> kMovSources = {{{"PINS", pio::kPins},
                                                                          {"X", pio::kX},
                                                                          {"Y", pio::kY},
                                                                          {"NULL", pio::kNull},
                                                                          {"STATUS", pio::kMovStatus},
                                                                          {"ISR", pio::kIsr},
                                                                          {"OSR", pio::kOsr}}};
// PINDIRS is the chip's newer destination 3.
constexpr std::array<std::pair<const char*, unsigned>, 8> kMovDestinations = {{{"PINS", pio::kPins},
                                                                               {"X", pio::kX},
                                                                               {"Y", pio::kY},
                                                                               {"PINDIRS", 3},
                                                                               {"EXEC", pio::kMovExec},
                                                                               {"PC", pio::kPc},
                                                                               {"ISR", pio::kIsr},
                                                                               {"OSR", pio::kOsr}}};
// Code 0 is the jump without a condition and is therefore not in the list.
constexpr std::array<std::pair<const char*, unsigned>, 7> kJmpConditions = {
    {{"!OSRE", 7}, {"X!=Y", 5}, {"X--", 2}, {"Y--", 4}, {"!X", 1}, {"!Y", 3}, {"PIN", 6}}};

struct Encoded {
    uint32_t word;
    // Points into the caller's line, so it must be copied before that line is gone.
    const char* label = nullptr; // the jump's target, resolved at the end
    size_t label_length = 0;
};

Encoded Jmp(const char*& p)
{
    unsigned condition = 0;
    const char* start = p;
    if (const std::optional<unsigned> code = TakeOperand(p, kJmpConditions)) {
        SkipBlanks(p);
        // Only a comma makes the word a condition: JMP PIN, LOOP tests the pin, while JMP PIN goes
        // back to the start and takes PIN as a label.
        if (*p == ',') {
            condition = *code;
            Separator(p);
        } else {
            p = start;
        }
    }
    if (IsLabelStart(*p)) {
        const char* name = p;
        while (IsLabelChar(*p))
            ++p;
        const size_t length = static_cast<size_t>(p - name);
        if (length >= kLabelSize)
            error("Label too long");
        SkipBlanks(p);
        // The address is 0 for now, so that ResolveLabels can put the line in with an OR;
        // kResolved stays clear to tell it so.
        return {pio::Encode(pio::kJmp, condition, 0), name, length};
    }
    const auto target = static_cast<unsigned>(Number(p, 0, 31));
    return {pio::Encode(pio::kJmp, condition, target) | kResolved};
}

// The index of IRQ and WAIT IRQ, with its mode: relative, or a neighbouring block.
unsigned IrqIndex(const char*& p, unsigned mode)
{
    unsigned index = static_cast<unsigned>(Number(p, 0, 7));
    if (Take(p, "REL"))
        mode = 2;
    else if (kEdition.is_rp2350 && Take(p, "PREV"))
        mode = 1;
    else if (kEdition.is_rp2350 && Take(p, "NEXT"))
        mode = 3;
    // The RP2040 knows only the relative form, which is bit 4.
    if constexpr (!kEdition.is_rp2350)
        return index | (mode == 2 ? 0x10 : 0);
    // The mode takes bits 4 and 3: 3 REL gives 3 | 2 << 3 = 0x13, and 3 NEXT gives 0x1B. A word
    // behind the index replaces the mode that the caller read in front of it.
    return index | mode << 3;
}

Encoded Wait(const char*& p)
{
    const auto polarity = static_cast<unsigned>(Number(p, 0, 1));
    Separator(p);
    // Polarity is bit 7 and the source is in bits 6 and 5: GPIO 0, PIN 1, IRQ 2, JMPPIN 3. So WAIT
    // 1 PIN 3 adds 0x80, 0x20 and 3, which is 0xA3.
    uint16_t word = pio::kWait | static_cast<uint16_t>(polarity << 7);
    if (Take(p, "GPIO")) {
        Separator(p);
        return {word | static_cast<uint32_t>(Number(p, 0, 31))};
    }
    if (Take(p, "PIN")) {
        Separator(p);
        return {word | 0x20u | static_cast<uint32_t>(Number(p, 0, 31))};
    }
    if (kEdition.is_rp2350 && Take(p, "JMPPIN")) {
        Separator(p);
        return {word | 0x60u | static_cast<uint32_t>(Number(p, 0, 31))};
    }
    if (Take(p, "IRQ")) {
        unsigned mode = 0;
        if (Take(p, "NEXT"))
            mode = 3;
        else if (Take(p, "PREV"))
            mode = 1;
        Separator(p);
        return {word | 0x40u | IrqIndex(p, mode)};
    }
    error("syntax");
}

Encoded In(const char*& p)
{
    const unsigned source = Operand(p, kInSources);
    return {pio::Encode(pio::kIn, source, static_cast<unsigned>(Number(p, 1, 32)))};
}

Encoded Out(const char*& p)
{
    const unsigned destination = Operand(p, kOutDestinations);
    return {pio::Encode(pio::kOut, destination, static_cast<unsigned>(Number(p, 1, 32)))};
}

uint32_t PushPullOptions(const char*& p, bool pull)
{
    uint32_t bits = 0;
    // Both words set the same bit, and IFEMPTY is taken only for PULL.
    if (Take(p, "IFFULL") || (pull && Take(p, "IFEMPTY")))
        bits |= pio::kIfFullOrEmpty;
    // Only the word BLOCK sets the bit, so a bare PUSH or PULL is the form that does not wait.
    if (Take(p, "BLOCK"))
        bits |= pio::kBlock;
    else
        Take(p, "NOBLOCK");
    return bits;
}

Encoded Push(const char*& p)
{
    return {pio::kPush | PushPullOptions(p, false)};
}
Encoded Pull(const char*& p)
{
    return {pio::kPull | PushPullOptions(p, true)};
}

// RXFIFO[0] to RXFIFO[3] or RXFIFO[Y]: the index bits of the MOV forms that use the RX FIFO as storage.
std::optional<unsigned> RxFifo(const char*& p)
{
    if (!kEdition.is_rp2350)
        return std::nullopt;
    const char* start = p;
    for (const char* name = "RXFIFO["; *name; ++name, ++p) {
        if (common::ToUpper(*p) != *name) {
            p = start;
            return std::nullopt;
        }
    }
    unsigned index = 0;
    if (common::ToUpper(*p) == 'Y') {
        ++p;
    } else if (*p >= '0' && *p <= '3') {
        // Bit 3 marks a numbered entry: RXFIFO[2] gives 8 | 2 = 10, while RXFIFO[Y] leaves 0.
        index = 8u | (*p - '0');
        ++p;
    } else {
        SyntaxError();
    }
    if (*p++ != ']')
        SyntaxError();
    Separator(p);
    return index;
}

Encoded Mov(const char*& p)
{
    // The store into the FIFO has a code of its own and takes only ISR, so it is tried before the
    // table.
    if (const std::optional<unsigned> index = RxFifo(p)) {
        if (!Take(p, "ISR"))
            SyntaxError();
        return {pio::kMovRx | *index};
    }
    std::optional<unsigned> destination;
    for (const auto& [name, code] : kMovDestinations) {
        // Code 3 is skipped on the RP2040, where PINDIRS then ends as a syntax error.
        if ((code != 3 || kEdition.is_rp2350) && Take(p, name)) {
            destination = code;
            break;
        }
    }
    if (!destination)
        SyntaxError();
    Separator(p);
    // OSR alone can be loaded from the FIFO; when no RXFIFO follows, RxFifo leaves p in place and
    // the usual sources are tried.
    if (*destination == pio::kOsr) {
        if (const std::optional<unsigned> index = RxFifo(p))
            return {pio::kMovRx | 0x80u | *index};
    }
    uint16_t operation = 0;
    if (*p == '!' || *p == '~') {
        operation = pio::kMovInvert;
        ++p;
    } else if (p[0] == ':' && p[1] == ':') {
        operation = pio::kMovReverse;
        p += 2;
    }
    SkipBlanks(p);
    const std::optional<unsigned> source = TakeOperand(p, kMovSources);
    if (!source)
        SyntaxError();
    return {static_cast<uint32_t>(pio::Encode(pio::kMov, *destination, *source) | operation)};
}

Encoded Nop(const char*&)
{
    return {pio::kNop};
}

Encoded Irq(const char*& p)
{
    uint32_t word = pio::kIrq;
    unsigned mode = 0;
    // At most one of these words is taken. SET, NOWAIT and no word at all give the same plain IRQ,
    // while NEXT and PREV here stand before the index and go to IrqIndex as its mode.
    if (Take(p, "WAIT"))
        word |= pio::kIrqWait;
    else if (Take(p, "CLEAR"))
        word |= pio::kIrqClear;
    else if (Take(p, "NEXT"))
        mode = 3;
    else if (Take(p, "PREV"))
        mode = 1;
    else if (!Take(p, "SET"))
        Take(p, "NOWAIT");
    return {word | IrqIndex(p, mode)};
}

Encoded Set(const char*& p)
{
    const unsigned destination = Operand(p, kSetDestinations);
    return {pio::Encode(pio::kSet, destination, static_cast<unsigned>(Number(p, 0, 31)))};
}

struct Mnemonic {
    const char* name;
    // Gets p behind the mnemonic and leaves it behind the operands, where calcsideanddelay goes
    // on.
    Encoded (*encode)(const char*& p);
    bool bare = false; // may stand alone
};
constexpr Mnemonic kMnemonics[] = {
    {"JMP", Jmp},         {"WAIT", Wait}, {"IN", In},         {"OUT", Out}, {"PUSH", Push, true},
    {"PULL", Pull, true}, {"MOV", Mov},   {"NOP", Nop, true}, {"IRQ", Irq}, {"SET", Set},
};

// "side n" and "[d]", in either order, into bits 12..8.
uint32_t calcsideanddelay(const char*& p)
{
    std::optional<unsigned> side;
    unsigned delay = 0;
    for (;;) {
        SkipBlanks(p);
        if (Take(p, "SIDE")) {
            // With 2 side pins the value goes to 3; with none only 0 is in range.
            side = static_cast<unsigned>(Number(p, 0, (1 << sidepins) - 1));
        } else if (*p == '[') {
            ++p;
            delay = static_cast<unsigned>(Number(p, 0, (1 << delaypossible) - 1));
            if (*p++ != ']')
                SyntaxError();
        } else {
            break;
        }
    }
    // The one test for text left over; the encoders stop behind their operands and rely on it.
    if (*p)
        SyntaxError();
    return pio::DelaySideField(delay, side, static_cast<int>(sidepins), sideopt);
}

void AssembleInstruction(const char* p)
{
    if (PIOlinenumber >= kLines)
        error("Program too large");
    for (const Mnemonic& mnemonic : kMnemonics) {
        if (!Take(p, mnemonic.name, mnemonic.bare))
            continue;
        const Encoded encoded = mnemonic.encode(p);
        const uint32_t field = calcsideanddelay(p);
        // Set only after the whole line was read, so a line that fails does not shut out .line and
        // .side_set.
        dirOK = kInstructionsOnly;
        instructions[PIOlinenumber] = encoded.word | field;
        labelsneeded[PIOlinenumber].fill(0);
        if (encoded.label)
            CopyLabel(labelsneeded[PIOlinenumber], encoded.label, encoded.label_length);
        ++PIOlinenumber;
        return;
    }
    error("PIO instruction not found");
}

// ---- Directives ----

void StartProgram()
{
    if (dirOK != kNoProgram)
        error("Program already started");
    // All three are taken before the globals change: if GetMemory raises an error on the way, no
    // half-started program is left behind.
    uint32_t* words = static_cast<uint32_t*>(GetMemory(kLines * sizeof(uint32_t)));
    Label* found = static_cast<Label*>(GetMemory(kLines * sizeof(Label)));
    Label* needed = static_cast<Label*>(GetMemory(kLines * sizeof(Label)));
    instructions = words;
    labelsfound = found;
    labelsneeded = needed;
    std::fill(instructions, instructions + kLines, kFreeLine);
    dirOK = kDirectivesAllowed;
    PIOlinenumber = PIOstart = p_wrap_target = 0;
    wrap_target_set = wrap_set = false;
    sidepins = 0;
    sideopt = false;
    delaypossible = 5;
    p_wrap = 31;
}

void DefineLabel(const char* p, const char* colon)
{
    if (PIOlinenumber >= kLines)
        error("Program too large");
    const size_t length = static_cast<size_t>(colon - p);
    Label name{};
    CopyLabel(name, p, length);
    for (int line = PIOstart; line < PIOlinenumber; ++line) {
        if (SameLabel(labelsfound[line].data(), name.data()))
            error("Duplicate label");
    }
    // A label takes no line of its own, so it names the instruction that comes next.
    labelsfound[PIOlinenumber] = name;
}

void RequireDirectivesAllowed()
{
    if (dirOK != kDirectivesAllowed)
        error("Directive must appear before instructions");
}

void LineDirective(const char* p)
{
    RequireDirectivesAllowed();
    // NEXT goes on behind the last program in this block. After one that filled the memory that is
    // 32, and the first instruction is then refused.
    const int line = Take(p, "NEXT") ? nextline[pioinuse] : static_cast<int>(Number(p, 0, 31));
    PIOstart = PIOlinenumber = line;
}

void SideSetDirective(const char* p)
{
    RequireDirectivesAllowed();
    // The end of the word is tested too, so that 12 is refused and not read as 1.
    if (*p < '1' || *p > '5' || !EndsWord(p[1], true))
        error("Invalid side_set pin count");
    const unsigned count = static_cast<unsigned>(*p++ - '0');
    SkipBlanks(p);
    const bool optional = Take(p, "OPT");
    if (optional && count == 5)
        error("Only 4 side set pins allowed with opt set");
    Take(p, "PINDIRS");
    sidepins = count;
    sideopt = optional;
    // Two pins leave 3 bits and delays up to 7; with OPT they leave 2 bits and delays up to 3.
    delaypossible = (optional ? 4 : 5) - static_cast<int>(count);
}

void ResolveLabels(int count)
{
    for (int line = PIOstart; line < PIOstart + count; ++line) {
        uint32_t& word = instructions[line];
        if (pio::OpcodeOf(static_cast<uint16_t>(word)) != pio::Opcode::Jmp || (word & kResolved))
            continue;
        bool found = false;
        for (int target = PIOstart; target < PIOstart + count; ++target) {
            if (labelsfound[target][0] && SameLabel(labelsfound[target].data(), labelsneeded[line].data())) {
                word |= static_cast<uint32_t>(target);
                found = true;
            }
        }
        if (!found)
            error("label not found at line %", line);
    }
}

void EndProgram(const char* p)
{
    if (dirOK == kNoProgram)
        error("Program not started");
    const bool list = Take(p, "LIST");
    int count = 0;
    for (int line = PIOstart; line < kLines; ++line)
        count += instructions[line] != kFreeLine;
    // Runs before the first word is stored, so a missing label leaves the instruction memory as it
    // was.
    ResolveLabels(count);
    dirOK = kNoProgram;
    for (int line = PIOstart; line < PIOstart + count; ++line) {
        const auto word = static_cast<uint16_t>(instructions[line] & ~kResolved);
        pio_hw(pioinuse).instr_mem[line] = word;
        if (list) {
            char text[24];
            std::snprintf(text, sizeof text, "%d: %04X\r\n", line, word);
            KXPrintString(text);
        }
    }
    nextline[pioinuse] = static_cast<uint8_t>(PIOstart + count);
    nextline[3] = static_cast<uint8_t>(pioinuse);
    FreeMemorySafe(&instructions);
    FreeMemorySafe(&labelsfound);
    FreeMemorySafe(&labelsneeded);
    pioinuse = kNoPioInUse;
}

void Directive(const char* p)
{
    // .WRAP TARGET is tried before .WRAP, which would match it as well because a blank follows.
    if (Take(p, ".LINE")) {
        LineDirective(p);
    } else if (Take(p, ".WRAP TARGET")) {
        if (wrap_target_set)
            error("Repeat directive");
        wrap_target_set = true;
        // The target is the instruction still to come, while .wrap names the one just assembled.
        p_wrap_target = PIOlinenumber;
    } else if (Take(p, ".WRAP")) {
        if (wrap_set)
            error("Repeat directive");
        wrap_set = true;
        // Before any instruction there is no last one, and the wrap stays at the end of memory.
        if (dirOK == kInstructionsOnly)
            p_wrap = PIOlinenumber - 1;
    } else if (Take(p, ".SIDE_SET")) {
        SideSetDirective(p);
    } else if (Take(p, ".END PROGRAM")) {
        EndProgram(p);
    } else {
        error("PIO directive not found");
    }
}

void ResetAssembler()
{
    dirOK = kNoProgram;
    // After a reset .line next starts at 0 in each block.
    nextline = {0, 0, 0, kNoPioInUse};
    pioinuse = kNoPioInUse;
    instructions = nullptr;
    labelsfound = labelsneeded = nullptr;
}

const IoResetStep kReset{IoResetStage::Pio, ResetAssembler};

} // namespace

void AssemblePioLine(int block, const char* text)
{
    pioinuse = block;
    // A copy, because the comment is cut off in place; text beyond 255 characters is dropped.
    char line[256];
    std::snprintf(line, sizeof line, "%s", text);
    if (char* comment = std::strchr(line, ';'))
        *comment = 0;
    const char* p = line;
    SkipBlanks(p);
    if (*p == 0)
        return;
    // Something has to follow the word, so .program at the end of the line is not taken; a name
    // given there is not kept.
    if (Take(p, ".PROGRAM", false)) {
        StartProgram();
        return;
    }
    if (dirOK == kNoProgram)
        error(".program must be first statement");
    // A colon makes the line a label, except in a pair, which is the bit reversal of MOV.
    if (const char* colon = std::strchr(p, ':'); colon && !std::strstr(p, "::")) {
        DefineLabel(p, colon);
        return;
    }
    if (*p == '.')
        Directive(p);
    else
        AssembleInstruction(p);
}

bool PioProgramInProgress()
{
    // Both are tested because AssemblePioLine sets pioinuse even for an empty line outside a
    // program.
    return instructions != nullptr && pioinuse != kNoPioInUse;
}

} // namespace fw
