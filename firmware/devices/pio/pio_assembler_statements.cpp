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

enum class Blank { Always, WhenTextFollows, Never };

constexpr size_t kLineSize = 256;

// The statement's text as the assembler reads it: tokens spelt out, and the comment cut off.
void AppendRest(char* line, size_t& length, Text text)
{
    while (*text == ' ')
        ++text;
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
    while (length > 0 && line[length - 1] == ' ')
        --length;
    line[length] = 0;
}

void Send(const char* word, Blank blank, bool is_program = false, const char* suffix = "")
{
    if (!is_program && !PioProgramInProgress())
        error("Missing Program statement");
    char line[kLineSize];
    size_t length = std::strlen(word);
    std::memcpy(line, word, length);
    Text rest = cmdline;
    while (*rest == ' ')
        ++rest;
    const bool text_follows = *rest && *rest != '\'' && *rest != ';';
    if (blank == Blank::Always || (blank == Blank::WhenTextFollows && text_follows))
        line[length++] = ' ';
    AppendRest(line, length, rest);
    std::strcat(line, suffix);
    if (pioinuse < 0 || pioinuse >= kPioBlocks)
        error("% is invalid (valid is % to %)", pioinuse, 0, kPioBlocks - 1);
    RequirePioBlockFree(pioinuse);
    AssemblePioLine(pioinuse, line);
}

} // namespace

void cmd_program()
{
    Send(".program", Blank::Always, true);
}
void cmd_sideset()
{
    Send(".side_set", Blank::Always);
}
void cmd_wraptarget()
{
    Send(".wrap target", Blank::Never);
}
void cmd_wrap()
{
    Send(".wrap", Blank::Never);
}
void cmd_PIOline()
{
    Send(".line", Blank::Always);
}
void cmd_label()
{
    Send("", Blank::Never, false, ":");
}
void cmd_endprogram()
{
    Send(".end program", Blank::WhenTextFollows);
}
void cmd_jmp()
{
    Send("jmp", Blank::Always);
}
void cmd_wait()
{
    Send("wait", Blank::Always);
}
void cmd_in()
{
    Send("in", Blank::Always);
}
void cmd_out()
{
    Send("out", Blank::WhenTextFollows);
}
void cmd_push()
{
    Send("push", Blank::WhenTextFollows);
}
void cmd_pull()
{
    Send("pull", Blank::Always);
}
void cmd_mov()
{
    Send("mov", Blank::Always);
}
void cmd_nop()
{
    Send("nop", Blank::WhenTextFollows);
}
void cmd_irqset()
{
    Send("irq set", Blank::Always);
}
void cmd_irqwait()
{
    Send("irq wait", Blank::Always);
}
void cmd_irqclear()
{
    Send("irq clear", Blank::Always);
}
void cmd_irqnowait()
{
    Send("irq nowait", Blank::Always);
}
void cmd_irqnext()
{
    Send("irq next", Blank::Always);
}
void cmd_irqprev()
{
    Send("irq prev", Blank::Always);
}
void cmd_irq()
{
    Send("irq", Blank::Always);
}
void cmd_set()
{
    Send("set", Blank::Always);
}

} // namespace fw
