// The assembler statements: each line of a PIO program written as a BASIC statement goes to the assembler as text for
// the block of the program in progress.
#include <cstring>

#include "firmware/devices/pio/pio_assembler.h"
#include "firmware/devices/pio/pio_blocks.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/sim/chip/registers.h"

namespace fw {
namespace {

// Decides whether a blank separates the directive or opcode from the statement's own text. Never
// joins them directly, which a label relies on because its word is empty.
enum class Blank { Always, WhenTextFollows, Never };

constexpr size_t kLineSize = 256;

// The statement's text as the assembler reads it: tokens spelt out, and the comment cut off.
void AppendRest(char* line, size_t& length, Text text)
{
    while (*text == ' ')
        ++text;
    // Copying goes on only while length is at most 239, and text beyond that is dropped without an
    // error. A token counts as one character here but may add several to the line.
    for (; *text && *text != '\'' && *text != ';' && length + 16 < kLineSize; ++text) {
        if (IsToken(*text)) {
            const char* name = TokenRow(*text).name;
            const size_t size = std::strlen(name);
            std::memcpy(line + length, name, size);
            length += size;
        } else {
            line[length++] = static_cast<char>(*text);
        }
    }
    // This also removes the blank that call_pio put after the word when no text follows, so a bare
    // Pull gives "pull" and not "pull ". It lets the colon of a label sit right behind the name as
    // well.
    while (length > 0 && line[length - 1] == ' ')
        --length;
    line[length] = 0;
}

void call_pio(const char* word, Blank blank, bool is_program = false, const char* suffix = "")
{
    // Only .program may run outside a program, since it is the statement that starts one.
    if (!is_program && !PioProgramInProgress())
        error("Missing Program statement");
    char line[kLineSize];
    size_t length = std::strlen(word);
    std::memcpy(line, word, length);
    Text rest = cmdline;
    while (*rest == ' ')
        ++rest;
    // A statement followed only by a comment counts as having no text.
    const bool text_follows = *rest && *rest != '\'' && *rest != ';';
    if (blank == Blank::Always || (blank == Blank::WhenTextFollows && text_follows))
        line[length++] = ' ';
    AppendRest(line, length, rest);
    std::strcat(line, suffix);
    // pioinuse is 99 while no block is selected, so this range check also catches that case before
    // the number is used as a block.
    if (pioinuse < 0 || pioinuse >= kPioBlocks)
        error("% is invalid (valid is % to %)", pioinuse, 0, kPioBlocks - 1);
    RequirePioBlockFree(pioinuse);
    AssemblePioLine(pioinuse, line);
}

} // namespace

void cmd_program()
{
    call_pio(".program", Blank::Always, true);
}
void cmd_sideset()
{
    call_pio(".side_set", Blank::Always);
}
void cmd_wraptarget()
{
    call_pio(".wrap target", Blank::Never);
}
void cmd_wrap()
{
    call_pio(".wrap", Blank::Never);
}
void cmd_PIOline()
{
    call_pio(".line", Blank::Always);
}
// The name itself is the whole text: for a statement text of "again", the assembler gets "again:".
void cmd_label()
{
    call_pio("", Blank::Never, false, ":");
}
void cmd_endprogram()
{
    call_pio(".end program", Blank::WhenTextFollows);
}
void cmd_jmp()
{
    call_pio("jmp", Blank::Always);
}
void cmd_wait()
{
    call_pio("wait", Blank::Always);
}
void cmd_in()
{
    call_pio("in", Blank::Always);
}
void cmd_out()
{
    call_pio("out", Blank::WhenTextFollows);
}
void cmd_push()
{
    call_pio("push", Blank::WhenTextFollows);
}
void cmd_pull()
{
    call_pio("pull", Blank::Always);
}
void cmd_mov()
{
    call_pio("mov", Blank::Always);
}
void cmd_nop()
{
    call_pio("nop", Blank::WhenTextFollows);
}
void cmd_irqset()
{
    call_pio("irq set", Blank::Always);
}
void cmd_irqwait()
{
    call_pio("irq wait", Blank::Always);
}
void cmd_irqclear()
{
    call_pio("irq clear", Blank::Always);
}
void cmd_irqnowait()
{
    call_pio("irq nowait", Blank::Always);
}
void cmd_irqnext()
{
    call_pio("irq next", Blank::Always);
}
void cmd_irqprev()
{
    call_pio("irq prev", Blank::Always);
}
void cmd_irq()
{
    call_pio("irq", Blank::Always);
}
void cmd_set()
{
    call_pio("set", Blank::Always);
}

} // namespace fw
