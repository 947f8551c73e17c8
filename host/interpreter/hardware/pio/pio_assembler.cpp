/*
 * Turns PIO assembly text into 16-bit instruction words. AssemblePioLine strips a line, then acts
 * on a directive or stores the line in g_PioAssembler; .end starts AssemblePioProgram. That places
 * the labels and wrap points first, then hands the instructions to EncodePioInstruction, which
 * splits off delay and side-set and passes the rest through EncodeBody to the encoder for its
 * mnemonic. Encoding waits until .end, so the last .side_set and .origin hold for the whole
 * program. An encoder sets the interpreter error and returns -1, which ends the assembly.
 */
#include "host/interpreter/hardware/pio/pio_assembler.h"

#include "common/pio/instruction.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/pio/pio_machines.h"

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>

namespace host {
namespace {

namespace pio = common::pio;

// Only the space counts as a blank; AssemblePioLine turns tabs into spaces before it trims.
constexpr std::string_view kBlanks = " ";
// EncodePioInstruction drops operands beyond the eighth. Places without an operand stay empty
// strings, so an encoder can read a fixed position without checking how many words came.
constexpr size_t kMostOperands = 8;

std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// The word has to be in lower case, since only the text is lowered. It is also found inside a
// longer word.
bool Contains(std::string_view text, std::string_view word)
{
    return Lower(text).find(word) != std::string::npos;
}

void Fail(const std::string& message)
{
    SetInterpreterError(message);
}

// For the encoders, whose -1 means an error.
int Refuse(const std::string& message)
{
    Fail(message);
    return -1;
}

// The number of .line, .origin and .side_set: decimal, or $ hexadecimal or % binary, up to the first other character.
// One too long for 32 bits keeps its low bits.
uint32_t DirectiveNumber(std::string_view text)
{
    uint32_t base = 10;
    if (!text.empty() && (text[0] == '$' || text[0] == '%')) {
        base = text[0] == '$' ? 16 : 2;
        text.remove_prefix(1);
    }
    uint32_t value = 0;
    for (const char c : Lower(text)) {
        // A character that is no hexadecimal digit gets the value of base itself, so the test
        // below ends the number there. A digit too large for the base, such as 7 after %, ends it
        // too.
        const uint32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    return value;
}

// The label of a collected line, if it has one, and the rest of the line.
std::pair<std::string, std::string> SplitLabel(const std::string& line)
{
    // The first colon ends a label unless a space stands before it: in mov x, ::y it belongs to
    // the bit-reverse sign, and the whole line is the instruction. Labels are lowered because the
    // instruction text that refers to them is lowered as well.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.substr(0, colon).find(' ') != std::string::npos)
        return {{}, line};
    return {Lower(line.substr(0, colon)), Trim(line.substr(colon + 1))};
}

// ---- Encoding ----

std::optional<unsigned> OperandCode(std::string_view word, std::string_view mnemonic)
{
    // The codes that in, out and set share. Code 7 is kept out because its meaning depends on the
    // mnemonic: osr for in, exec for out.
    static constexpr std::array<std::pair<std::string_view, unsigned>, 7> kCodes = {
        {{"pins", 0}, {"x", 1}, {"y", 2}, {"null", 3}, {"pindirs", 4}, {"pc", 5}, {"isr", 6}}};
    for (const auto& [name, code] : kCodes) {
        if (word == name)
            return code;
    }
    if ((word == "osr" && mnemonic == "in") || (word == "exec" && mnemonic == "out"))
        return 7;
    return std::nullopt;
}

// An absent operand is looked up as the empty string, which matches only in a table that lists it,
// as the one in Jmp does for no condition.
template <size_t N>
std::optional<unsigned> Lookup(const std::array<std::pair<std::string_view, unsigned>, N>& table, std::string_view word)
{
    for (const auto& [name, code] : table) {
        if (word == name)
            return code;
    }
    return std::nullopt;
}

// A missing number counts as zero, so wait 1 irq means flag 0 and [] means no delay.
int64_t NumberOrZero(std::string_view text)
{
    bool is_number = false;
    const int64_t value = ParsePioNumber(text, is_number);
    return is_number ? value : 0;
}

// One instruction in lower case, with delay and side-set already taken out.
struct Line {
    std::string mnemonic;
    std::array<std::string, kMostOperands> operands;
    size_t count = 0;
};

int Jmp(const Line& line, const PioLabels& labels)
{
    static constexpr std::array<std::pair<std::string_view, unsigned>, 8> kConditions = {
        {{"", 0}, {"!x", 1}, {"x--", 2}, {"!y", 3}, {"y--", 4}, {"x!=y", 5}, {"pin", 6}, {"!osre", 7}}};
    // Two operands are a condition and a target, as in jmp x-- loop. With any other count the
    // first operand is the target and the jump is unconditional.
    const bool has_condition = line.count == 2;
    const std::string& condition_text = has_condition ? line.operands[0] : line.operands[7];
    const std::string& target = has_condition ? line.operands[1] : line.operands[0];
    const std::optional<unsigned> condition = Lookup(kConditions, has_condition ? condition_text : "");
    if (!condition)
        return Refuse("PIO ASSEMBLE: jmp condition " + condition_text + " not known");
    bool is_number = false;
    // A target that begins with a digit is taken as an address and never looked up, so a label
    // must begin with something else to be reached.
    int64_t address = ParsePioNumber(target, is_number);
    if (!is_number) {
        const auto label = labels.find(target);
        if (label == labels.end())
            return Refuse("PIO ASSEMBLE: label " + target + " not found");
        address = label->second;
    }
    return pio::Encode(pio::kJmp, *condition, static_cast<unsigned>(address));
}

int Wait(const Line& line)
{
    static constexpr std::array<std::pair<std::string_view, unsigned>, 3> kSources = {
        {{"gpio", 0x00}, {"pin", 0x20}, {"irq", 0x40}}};
    const std::optional<unsigned> source = Lookup(kSources, line.operands[1]);
    if (!source)
        return Refuse("PIO ASSEMBLE: wait needs gpio, pin or irq");
    // Only the lowest bit of the number counts: 1 waits for high, 0 for low.
    const unsigned polarity = NumberOrZero(line.operands[0]) & 1 ? pio::kWaitPolarity : 0;
    // The index has five bits, and 0x10 marks a flag relative to the machine: wait 1 irq 3 rel has
    // source 0x40 and index 0x13.
    const auto index = static_cast<unsigned>(NumberOrZero(line.operands[2]) & 31);
    return pio::kWait | polarity | *source | index | (line.operands[3] == "rel" ? 0x10 : 0);
}

int ShiftOrSet(const Line& line, uint16_t base)
{
    const std::string& operand = line.operands[0];
    const std::optional<unsigned> code = OperandCode(operand, line.mnemonic);
    if (!code)
        return Refuse("PIO ASSEMBLE: " + line.mnemonic + " can't use " + operand);
    bool is_number = false;
    const int64_t value = ParsePioNumber(line.operands[1], is_number);
    if (!is_number)
        return Refuse("PIO ASSEMBLE: " + line.mnemonic + " needs a number after " + operand);
    // A bit count of 32 doesn't fit in five bits and becomes 0, which in and out read as 32.
    return pio::Encode(base, *code, static_cast<unsigned>(value & 31));
}

int PushPull(const Line& line, int base)
{
    // The base comes with the block bit set, as push and pull block unless noblock is given. The
    // options may stand in any order, and other words are passed over.
    int word = base;
    for (size_t i = 0; i < 3; ++i) {
        if (line.operands[i] == "iffull" || line.operands[i] == "ifempty")
            word |= pio::kIfFullOrEmpty;
        else if (line.operands[i] == "noblock")
            word &= ~pio::kBlock;
    }
    return word;
}

int Mov(const Line& line)
{
    // Writing and reading need separate tables, since a code can differ between them: 5 is pc as a
    // destination and status as a source, and null can only be read.
    static constexpr std::array<std::pair<std::string_view, unsigned>, 7> kDestinations = {
        {{"pins", 0}, {"x", 1}, {"y", 2}, {"exec", 4}, {"pc", 5}, {"isr", 6}, {"osr", 7}}};
    static constexpr std::array<std::pair<std::string_view, unsigned>, 7> kSources = {
        {{"pins", 0}, {"x", 1}, {"y", 2}, {"null", 3}, {"status", 5}, {"isr", 6}, {"osr", 7}}};
    const std::optional<unsigned> destination = Lookup(kDestinations, line.operands[0]);
    if (!destination)
        return Refuse("PIO ASSEMBLE: mov can't write to " + line.operands[0]);
    std::string source = line.operands[1];
    unsigned operation = 0;
    if (source.starts_with("!") || source.starts_with("~")) {
        operation = pio::kMovInvert;
        source.erase(0, 1);
    } else if (source.starts_with("::")) {
        operation = pio::kMovReverse;
        source.erase(0, 2);
    }
    // The sign may also stand apart from its source: ! x leaves nothing after the sign is erased,
    // so the next operand is the source.
    if (source.empty())
        source = line.operands[2];
    const std::optional<unsigned> code = Lookup(kSources, source);
    if (!code)
        return Refuse("PIO ASSEMBLE: mov can't read " + source);
    return pio::Encode(pio::kMov, *destination, *code) | operation;
}

int Irq(const Line& line)
{
    static constexpr std::array<std::pair<std::string_view, unsigned>, 4> kModes = {
        {{"set", 0}, {"nowait", 0}, {"wait", pio::kIrqWait}, {"clear", pio::kIrqClear}}};
    const std::optional<unsigned> mode = Lookup(kModes, line.operands[0]);
    // The mode may be left out, which moves the number: it is the second operand in irq wait 3 and
    // the first in irq 3. Without a mode the flag is set and not waited for.
    const size_t at = mode ? 1 : 0;
    bool is_number = false;
    const int64_t index = ParsePioNumber(line.operands[at], is_number);
    if (!is_number)
        return Refuse("PIO ASSEMBLE: irq needs a number");
    return pio::kIrq | mode.value_or(0) | static_cast<unsigned>(index & 7) |
           (line.operands[at + 1] == "rel" ? 0x10 : 0);
}

int EncodeBody(const Line& line, const PioLabels& labels)
{
    const std::string& m = line.mnemonic;
    if (m == "nop")
        return pio::kNop;
    if (m == "jmp")
        return Jmp(line, labels);
    if (m == "wait")
        return Wait(line);
    if (m == "in")
        return ShiftOrSet(line, pio::kIn);
    if (m == "out")
        return ShiftOrSet(line, pio::kOut);
    if (m == "set")
        return ShiftOrSet(line, pio::kSet);
    if (m == "push")
        return PushPull(line, pio::kPush | pio::kBlock);
    if (m == "pull")
        return PushPull(line, pio::kPull | pio::kBlock);
    if (m == "mov")
        return Mov(line);
    if (m == "irq")
        return Irq(line);
    // A line that held nothing but a delay or side-set arrives with an empty mnemonic and is
    // refused here too.
    return Refuse("PIO ASSEMBLE: " + m + " is not a PIO instruction");
}

// ---- Directives ----

void Directive(int pio, const std::string& line)
{
    // Directives act as soon as their line arrives, except .wrap, which depends on its place among
    // the instructions and is stored with them. A name not listed here passes without an error.
    const size_t blank = line.find(' ');
    const std::string name = Lower(line.substr(0, blank));
    const std::string rest = blank == std::string::npos ? "" : Trim(line.substr(blank + 1));
    PioAssembler& a = g_PioAssembler;
    if (name == ".program") {
        // The side-set of the program before doesn't carry over, so a program that uses side has
        // to declare it after its own .program line.
        a.lines.clear();
        a.inside = true;
        a.target = pio;
        a.side_count = 0;
        a.side_opt = false;
    } else if (name == ".line" || name == ".origin") {
        // The mask keeps the start within the 32 words: .origin 40 starts at 8.
        a.origin = static_cast<int>(DirectiveNumber(rest) & 31);
    } else if (name == ".side_set") {
        const uint32_t count = DirectiveNumber(rest.substr(0, rest.find(' ')));
        const bool opt = Contains(rest, "opt");
        // Delay and side-set share five bits. With opt one of them becomes the enable bit, which
        // leaves four for pins.
        if (count > (opt ? 4U : 5U)) {
            Fail("PIO ASSEMBLE: .side_set takes at most 5 bits, the enable bit of opt included");
            return;
        }
        a.side_count = static_cast<int>(count);
        a.side_opt = opt;
    } else if (name == ".wrap") {
        if (!a.inside)
            Fail("PIO ASSEMBLE: start with .program name");
        else
            a.lines.push_back(line);
    } else if (name == ".end") {
        if (!a.inside) {
            Fail("PIO ASSEMBLE: .end program without .program");
            return;
        }
        // Collecting ends before the assembly starts, so even after an error a new .program is
        // needed before more instructions are taken.
        a.inside = false;
        AssemblePioProgram(Contains(rest, "list"));
    }
}

} // namespace

void AssemblePioLine(int pio, std::string_view text)
{
    // Comments go first, or a colon or bracket inside one would be read as part of the
    // instruction.
    std::string line(text.substr(0, text.find(';')));
    line = line.substr(0, line.find("//"));
    for (char& c : line)
        c = c == '\t' ? ' ' : c;
    line = Trim(line);
    if (line.empty())
        return;
    if (line[0] == '.')
        return Directive(pio, line);
    if (!g_PioAssembler.inside) {
        Fail("PIO ASSEMBLE: start with .program name");
        return;
    }
    // The case is kept, so that a listing shows the instruction as it was written.
    g_PioAssembler.lines.push_back(line);
}

void AssemblePioProgram(bool list)
{
    PioAssembler& a = g_PioAssembler;
    PioLabels labels;
    int address = a.origin;
    int wrap = -1;
    int wrap_target = a.origin;
    // The first pass only counts addresses, so that a jump can name a label further down. A label
    // gets the address of the instruction after it, and a label defined twice keeps the later
    // address.
    for (const std::string& line : a.lines) {
        const auto [label, rest] = SplitLabel(line);
        if (!label.empty())
            labels[label] = address;
        const std::string lower = Lower(rest);
        // The wrap target is the next instruction, whereas .wrap names the one before it. From
        // origin 4, a .wrap after three instructions gives 7 - 1 = 6.
        if (lower == ".wrap target")
            wrap_target = address;
        else if (lower == ".wrap")
            wrap = address - 1;
        else if (!rest.empty())
            ++address;
    }
    // The address is one past the last word, so 32 is still allowed: three instructions fit from
    // origin 29 but not from 30. The test has to come before the second pass, which writes to
    // memory without a bound check of its own.
    if (address > kPioMemoryWords) {
        Fail("PIO ASSEMBLE: the program doesn't fit in the 32 instructions");
        return;
    }
    a.wrap_target = wrap_target;
    // Without .wrap the program wraps after its last instruction.
    a.wrap = wrap < 0 ? address - 1 : wrap;

    address = a.origin;
    if (list)
        FlushPendingConsoleText();
    for (const std::string& line : a.lines) {
        const auto [label, rest] = SplitLabel(line);
        if (rest.empty() || rest[0] == '.')
            continue;
        const int word = EncodePioInstruction(rest, labels);
        // The encoder has already set the error. Words stored before this one stay in memory, and
        // next_free keeps its old value.
        if (word < 0)
            return;
        g_PioState.memory[a.target][address] = static_cast<uint16_t>(word);
        if (list) {
            char number[16];
            std::snprintf(number, sizeof number, "%02d: %04X  ", address, word);
            WriteConsoleLine(number + rest);
        }
        ++address;
    }
    a.next_free = address;
    AddSimulationLogLine("PIO ASSEMBLE: " + std::to_string(address - a.origin) + " instructions into PIO" +
                         std::to_string(a.target) + " from line " + std::to_string(a.origin));
}

int EncodePioInstruction(std::string_view text, const PioLabels& labels)
{
    // Delay and side-set are cut out first, so that the encoders see only the mnemonic and its
    // operands: out pins, 1 side 0 [3] leaves out pins, 1 with side 0 and delay 3.
    std::string line = Lower(Trim(text));
    int64_t delay = 0;
    if (const size_t open = line.find('['); open != std::string::npos) {
        const size_t close = line.find(']', open);
        if (close == std::string::npos)
            return Refuse("PIO ASSEMBLE: [ without ] in " + line);
        delay = NumberOrZero(Trim(line.substr(open + 1, close - open - 1)));
        line.erase(open, close - open + 1);
    }
    std::optional<unsigned> side;
    // The blanks at both ends let side be found as a whole word even at the start or end of the
    // line.
    const std::string padded = " " + line + " ";
    if (const size_t at = padded.find(" side "); at != std::string::npos) {
        // The search starts past the six characters of side and its two blanks. A side with
        // nothing after it counts as 0.
        const size_t word_start = padded.find_first_not_of(' ', at + 6);
        const size_t word_end = word_start == std::string::npos ? padded.size() : padded.find(' ', word_start);
        if (word_start != std::string::npos)
            side = static_cast<unsigned>(NumberOrZero(padded.substr(word_start, word_end - word_start)));
        else
            side = 0;
        // The side-set may stand before other operands, so the text on both sides of it is joined
        // again, with a blank to keep two words apart.
        line = Trim(padded.substr(0, at) + " " + padded.substr(std::min(word_end, padded.size())));
    }
    for (char& c : line)
        c = c == ',' ? ' ' : c;

    Line parsed;
    std::istringstream words(line);
    words >> parsed.mnemonic;
    for (std::string word; parsed.count < kMostOperands && words >> word;)
        parsed.operands[parsed.count++] = word;

    const int body = EncodeBody(parsed, labels);
    if (body < 0)
        return -1;
    const PioAssembler& a = g_PioAssembler;
    const int delay_bits = pio::DelayBits(a.side_count, a.side_opt);
    // The side-set takes its bits from the delay. With three bits left, the largest delay is 8 - 1
    // = 7.
    const int64_t most = (int64_t{1} << delay_bits) - 1;
    if (delay > most)
        return Refuse("PIO ASSEMBLE: delay " + std::to_string(delay) + " is too big (" + std::to_string(most) +
                      " at most here)");
    // Without opt there is no enable bit, so each word drives the side-set pins. An instruction
    // without side would still set them to some level.
    if (!side && a.side_count >= 1 && !a.side_opt)
        return Refuse("PIO ASSEMBLE: every instruction needs side (or use .side_set n opt)");
    if (side && a.side_count == 0)
        return Refuse("PIO ASSEMBLE: side needs .side_set first");
    return body | pio::DelaySideField(static_cast<unsigned>(delay), side, a.side_count, a.side_opt);
}

int64_t ParsePioNumber(std::string_view text, bool& is_number)
{
    const std::string lower = Lower(text);
    int base = 10;
    size_t start = 0;
    const auto digit = [](char c, int b) {
        // 99 is above both letter and digit values, so any other character comes out as -1 in each
        // base used here.
        const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
        return value < b ? value : -1;
    };
    // A prefix counts only when a digit of its base follows: 0x1f is 31 and 0b101 is 5, while 0xg
    // is read as decimal and gives 0.
    if (lower.size() > 2 && lower[0] == '0' && (lower[1] == 'x' || lower[1] == 'b') &&
        digit(lower[2], lower[1] == 'x' ? 16 : 2) >= 0) {
        base = lower[1] == 'x' ? 16 : 2;
        start = 2;
    } else if (lower.empty() || digit(lower[0], 10) < 0) {
        is_number = false;
        return 0;
    }
    is_number = true;
    int64_t value = 0;
    // Reading stops at the first character that is no digit, so 12ab gives 12. The limit of 2 to
    // the 40th drops further digits before the value can overflow, yet leaves it large enough for
    // the delay check to refuse.
    for (size_t i = start; i < lower.size() && digit(lower[i], base) >= 0 && value < (int64_t{1} << 40); ++i)
        value = value * base + digit(lower[i], base);
    return value;
}

} // namespace host
