// The prompt as a user meets it: booting, the stored form of what is typed in, the line editor and the symbol table
// that a stored program carries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

#include "firmware/editions/edition.h"
#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps each byte of a flash image as it is. A file that cannot be opened gives an
    // empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::filesystem::path& path, std::string_view contents)
{
    // The stream is a temporary that closes at the end of the statement, so the contents are
    // written out before a caller starts the core on the file. What the file held before is
    // replaced.
    std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

TEST(Prompt, EveryEditionBootsFromBlankFlashAndNamesItself)
{
    for (const std::string& suffix : BuiltEditions()) {
        const fw::Edition& edition = *fw::FindEdition(suffix);
        // Blank flash holds no valid options, so the first boot sets them and restarts without a banner.
        CoreDriver core(suffix);
        const std::string chip = edition.is_rp2350 ? " RP2350A" : " RP2040";
        EXPECT_THAT(core.Restart(), HasSubstr(edition.device_name + std::string(" Kestrel") + chip + " Edition V" +
                                              fw::kFirmwareVersion))
            << suffix;
        // A comma in PRINT gives a tab, and a number is printed with a leading space. KX.DEVICE$
        // names the chip on the RP2350 alone, whereas the banner names it on both.
        EXPECT_EQ(core.Type("PRINT 6*7, KX.DEVICE$"),
                  " 42\t" + std::string(edition.device_name) + (edition.is_rp2350 ? " RP2350A\n" : "\n"))
            << suffix;
        EXPECT_EQ(core.Type("PRINT 2^10, LEFT$(\"abc\",2)"), " 1024\tab\n") << suffix;
        EXPECT_EQ(core.Type("PRINT KX.INFO(DISK SIZE) > 0, KX.INFO(BOOT)"), " 1\tPower On\n") << suffix;
    }
}

// The option record as the flash keeps it, at the start of the edition's option sector.
struct StoredOptions {
    uint32_t magic;
    int8_t autorun;
    int8_t tab;
    // The number in a skipped field's name is its offset in the record: four bytes of magic,
    // autorun and tab come before this one. These fields hold places that the tests do not look
    // at.
    uint8_t skipped_6[2];
    uint32_t program_slot_size;
    uint8_t skipped_12[12];
    int32_t baudrate;
    uint8_t skipped_28[4];
    int32_t cpu_speed;
    int32_t telnet;
    int32_t foreground;
    int32_t background;
    uint16_t version_hash;
};
// Guards the layout against a field that is added or resized: 8 bytes up to the slot size, 4 for
// it, 12 skipped, 4 for the baud rate, 4 skipped and four 32-bit values make 48.
static_assert(offsetof(StoredOptions, version_hash) == 48);

StoredOptions OptionsIn(const std::string& image, const fw::Edition& edition)
{
    StoredOptions options;
    // Copied out because the image is plain bytes with no promise of alignment. The image must
    // reach past the record, so an empty one from a failed read must not come here.
    std::memcpy(&options, image.data() + edition.option_offset, sizeof options);
    return options;
}

TEST(Prompt, BlankFlashGetsTheFactoryOptionsOfItsEdition)
{
    for (const std::string& suffix : BuiltEditions()) {
        const fw::Edition& edition = *fw::FindEdition(suffix);
        CoreDriver core(suffix);
        // The image is read once the core is stopped, when the first boot has written its options
        // and nothing changes the file any more.
        core.Stop();
        const StoredOptions options = OptionsIn(ReadFile(core.FlashImage()), edition);
        EXPECT_EQ(options.magic, edition.option_magic) << suffix;
        EXPECT_EQ(options.program_slot_size, edition.slot_size) << suffix;
        EXPECT_EQ(options.version_hash, 0x3D82) << suffix << ": the low bits of the hash of 7.00.00";
        EXPECT_EQ(options.tab, 2) << suffix;
        EXPECT_EQ(options.baudrate, 115200) << suffix;
        // In kHz, the unit that CPU SPEED takes as well: 315000 is 315 MHz.
        EXPECT_EQ(options.cpu_speed, edition.has_video ? 315000 : 200000) << suffix;
        EXPECT_EQ(options.foreground, 0xFFFFFF) << suffix;
    }
}

// A damaged record costs the options alone, and the boot says so; flash that never held options is a new board's.
TEST(Prompt, AnOptionSurvivesARestartAndADamagedRecordCostsTheOptionsAlone)
{
    CoreDriver core;
    core.Configure({"OPTION TAB 8"});
    // From here to VAR SAVE, one thing goes into each store that must outlive the options: a
    // library, a program, a flash slot and a saved variable. Storing the next program replaces the
    // one that held Greet, so a later call of it must find the library.
    core.Store("SUB Greet\n  PRINT \"library\"\nEND SUB\n");
    EXPECT_THAT(core.Type("LIBRARY SAVE"), HasSubstr("Library Saved"));
    core.Store("PRINT \"kept\"");
    core.Type("FLASH SAVE 1");
    core.Type("v = 7 : VAR SAVE v");
    core.Restart();
    EXPECT_EQ(core.Type("RUN"), "kept\n");
    core.Stop();
    std::string image = ReadFile(core.FlashImage());
    const fw::Edition& edition = *fw::FindEdition("rp2350");
    EXPECT_EQ(OptionsIn(image, edition).tab, 8);

    // One flipped bit in the first byte of the magic is enough for the whole record to be refused,
    // though the tab of 8 behind it is intact.
    image[edition.option_offset] ^= 0x01;
    WriteFile(core.FlashImage(), image);
    EXPECT_THAT(core.Start(), HasSubstr("\nOptions were damaged and have been erased\n"));
    EXPECT_EQ(core.Type("PRINT 6*7"), " 42\n");
    EXPECT_EQ(core.Type("RUN"), "kept\n");
    EXPECT_EQ(core.Type("FLASH RUN 1"), "kept\n");
    EXPECT_EQ(core.Type("VAR RESTORE : PRINT v"), " 7\n");
    EXPECT_EQ(core.Type("Greet"), "library\n");
    // The repair must have reached the flash: the magic is right again, the tab is back at the
    // factory's 2, and the next start has nothing to report.
    core.Stop();
    image = ReadFile(core.FlashImage());
    EXPECT_EQ(OptionsIn(image, edition).magic, edition.option_magic);
    EXPECT_EQ(OptionsIn(image, edition).tab, 2);
    EXPECT_THAT(core.Start(), testing::Not(HasSubstr("damaged")));

    core.Stop();
    // 0xFF is what erased flash holds. With the whole 4096 bytes blank, the start takes the board
    // for a new one: no message, but the program and the saved variable are gone too.
    std::fill_n(image.begin() + edition.option_offset, 4096, '\xFF');
    WriteFile(core.FlashImage(), image);
    EXPECT_THAT(core.Start(), testing::Not(HasSubstr("damaged")));
    EXPECT_EQ(core.Type("RUN"), "");
    EXPECT_EQ(core.Type("VAR RESTORE : PRINT v"), " 0\n");
}

// The bytes of the stored form, found in the flash image: a line's header, its number, a label, an empty statement
// and the end of the program.
TEST(Prompt, AStoredProgramKeepsItsLinesInTheirStoredForm)
{
    CoreDriver core;
    core.Store("10 a=1::b=2\nstart: PRINT a\n/*\n a comment block\n*/\n20 PRINT b\n");
    core.Stop();
    const std::string image = ReadFile(core.FlashImage());

    const std::string first_line_number = {'\x02', '\x00', '\x0A'};
    size_t line = 0;
    for (size_t at = image.find(first_line_number); at != std::string::npos && !line;
         at = image.find(first_line_number, at + 1)) {
        if (at >= 2 && image[at - 2] == '\x01')
            line = at - 2;
    }
    ASSERT_NE(line, 0u) << "no line 10 in the flash image";

    std::vector<std::string> lines;
    // The byte after 01 is the length of the whole line, header included, so adding it leads to
    // the next line. The lower limit of 3 also keeps the walk moving, since a length of 0 would
    // loop for ever.
    while (image[line] == '\x01') {
        const auto skip = static_cast<uint8_t>(image[line + 1]);
        ASSERT_GE(skip, 3) << "line " << lines.size();
        ASSERT_LT(skip, 254) << "line " << lines.size();
        lines.push_back(image.substr(line, skip));
        line += skip;
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(image[line], '\0') << "the program ends with a zero where a line would start";

    // The length is given to std::string because the text holds zeros, at which a plain literal
    // would end.
    EXPECT_THAT(lines[0], HasSubstr(std::string("\x00 \x00", 3))) << "the empty statement is a space";
    EXPECT_THAT(lines[0], EndsWith(std::string(1, '\0')));
    EXPECT_EQ(lines[1].substr(2, 7), std::string("\x03\x05start", 7)) << "a label after the header";
    EXPECT_EQ(lines[5].substr(2, 3), std::string("\x02\x00\x14", 3)) << "line 20";
    for (const std::string& text : lines)
        EXPECT_EQ(std::count(text.begin(), text.end(), '\x01'), 1) << "only the header is 01";
}

TEST(Prompt, TraceShowsLineNumbersAndABreakCanBeContinued)
{
    CoreDriver core;
    // A line is named by its place in the program, as errors name it, not by the number written in front of it.
    core.Store("10 n = 0\n20 DO : n = n + 1\n30 LOOP\n");
    core.Type("TRACE ON");
    core.Send("RUN\r");
    EXPECT_THAT(core.WaitFor("[3][3]"), HasSubstr("[1][2][3]"));
    core.Send("\x03");
    core.WaitForPrompt();
    // The count at the break is the yardstick: a CONTINUE that started over or lost n could not be
    // told from a true one by the trace alone.
    const int before = std::stoi(core.Type("PRINT n"));
    EXPECT_GT(before, 0);
    core.Send("CONTINUE\r");
    core.WaitFor("[3][3][3]");
    core.Send("\x03");
    core.WaitForPrompt();
    EXPECT_GT(std::stoi(core.Type("PRINT n")), before + 1) << "the loop carried on with its variables";
}

// Keys as a terminal sends them.
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kHome = "\x1b[1~";
constexpr std::string_view kInsert = "\x1b[2~";
constexpr std::string_view kF2 = "\x1bOQ";

std::string Repeat(std::string_view text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST(Prompt, TheLineEditorEditsAWrappedLineAndRecallsIt)
{
    CoreDriver core;
    // Seven characters of PRINT and quote, 80 letters, an X and the closing quote make 89, more
    // than an 80-column row holds.
    const std::string long_line = "PRINT \"" + std::string(80, 'a') + "X\"";
    EXPECT_EQ(core.Type(long_line), std::string(80, 'a') + "X\n");

    // Home with the cursor at the end turns insert mode on; Insert turns it off again.
    core.Send(std::string(kUp) + std::string(kHome) + Repeat(kRight, 7) + "Z" + std::string(kInsert) + "Y\r");
    // Seven steps right from Home pass PRINT and the quote. Z is inserted before the first a, and
    // Y then overwrites that a, which leaves 79 of them.
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr("\nZY" + std::string(79, 'a') + "X\n"));

    // Two steps back and one forward end on the newest line again, the one edited just above.
    core.Send(std::string(kUp) + std::string(kUp) + std::string(kDown) + "\r");
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr("\nZY" + std::string(79, 'a') + "X\n"));

    // The history keeps a line that was entered twice in a row once.
    core.Type("PRINT 11");
    core.Type("PRINT 11");
    core.Type("PRINT 22");
    // Going up passes PRINT 22 and one PRINT 11 before the long line. If the repeated line were
    // kept twice, the third step would stop at PRINT 11.
    core.Send(Repeat(kUp, 3) + "\r");
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr("\nZY" + std::string(79, 'a') + "X\n"));

    core.Configure({"OPTION TAB 4"});
    // The stop counts from the start of the typed line, not from the quote: the tab comes after 9
    // characters and goes on to 12, so three spaces follow ab.
    core.Send("PRINT \"ab\t|\"\r");
    EXPECT_THAT(core.WaitForPrompt(), EndsWith("\nab   |\n")) << "a tab goes on to the next multiple of 4";

    core.Send("PRINT \"" + Repeat("b", 300) + "\r");
    const std::string answer = core.WaitForPrompt();
    // The answer holds the echo and then the printed text, so it is cut at the first line end to
    // count the typed letters alone. The quote is left open, and the line still prints.
    const std::string echo = answer.substr(0, answer.find('\n'));
    EXPECT_EQ(std::count(echo.begin(), echo.end(), 'b'), 254 - 7) << "a line holds 254 characters";
    EXPECT_THAT(answer, EndsWith("\n" + std::string(254 - 7, 'b') + "\n"));
}

// Prints the codes of the next `count` keys.
std::string KeyReader(int count)
{
    // INKEY$ gives an empty string while no key waits, so the loop spins until one comes. The
    // semicolon keeps the codes on one line, and END after the last key brings back the prompt
    // that the tests wait for.
    return "DO : k$ = INKEY$ : IF k$ <> \"\" THEN PRINT ASC(k$); : n = n + 1 : IF n = " + std::to_string(count) +
           " THEN END\nLOOP\n";
}

TEST(Prompt, FunctionKeysAndEscapeSequencesReachTheProgramAsKeys)
{
    CoreDriver core;
    core.Store(KeyReader(1));
    // F2 at the prompt types RUN and enters it, so the program is already reading when the escape
    // comes.
    core.Send(std::string(kF2));
    core.WaitFor("RUN");
    core.Send("\x1b");
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr(" 27\n")) << "a lone escape";

    core.Store(KeyReader(8));
    core.Send("RUN\r");
    // The echo of RUN must come first, so that the keys are not sent while the line editor could
    // still take them.
    core.WaitFor("RUN");
    // Three keys give one code each. The last sequence names none, so its five bytes arrive one by
    // one, 27 91 50 50 126, which makes the eight keys that the program reads.
    core.Send("\x1b[24~\x1b[A\x1b[1~\x1b[22~");
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr(" 156 128 134 27 91 50 50 126\n"))
        << "F12, Up, Home, and a sequence that names no key";
}

TEST(Prompt, AStarRunsAFileWithItsCommandLine)
{
    CoreDriver core;
    WriteFile(core.DriveA() / "prog.bas", "PRINT \"[\"; KX.CMDLINE$; \"]\"\n");
    // The rest of the line reaches the program as typed, with its quotes and without the space
    // after the name.
    EXPECT_EQ(core.Type("*prog a \"b\""), "[a \"b\"]\n");
    EXPECT_EQ(core.Type("*prog"), "[]\n");
    // Leaves 6 as the value that the star in the next line multiplies by 7.
    core.Type("6");
    EXPECT_EQ(core.Type("*7"), " 42\n") << "a star that names no file is a product";
    EXPECT_EQ(core.Type("*nothing"), "Error : Neither file nor function found\n");
}

TEST(Prompt, TheConsolePinIsAskedForWithoutEcho)
{
    CoreDriver core;
    core.Send("OPTION PIN 1234\r");
    core.WaitFor("Enter PIN or 0 to restart: ");
    core.Send("1234\r");
    // WaitFor has already taken the text up to the question, and with it the echo of OPTION PIN
    // 1234, so digits found here could come only from the answer.
    EXPECT_THAT(core.WaitForPrompt(), testing::Not(HasSubstr("1234")));
    EXPECT_EQ(core.Type("PRINT 6*7"), " 42\n");
}

TEST(Prompt, StartupAndPromptSubsTakeEffectAfterARestart)
{
    CoreDriver core;
    core.Store("SUB KX.STARTUP\n PRINT \"started up\"\nEND SUB\nSUB KX.PROMPT\n PRINT \"ready> \";\nEND SUB\n");
    // Sent, not typed through Type, because the program now prints its own prompt; the test waits
    // for that text instead.
    core.Send("CPU RESTART\r");
    core.WaitFor("started up");
    core.WaitFor("ready> ");
    core.Send("PRINT 6*7\r");
    EXPECT_THAT(core.WaitFor("ready> "), HasSubstr(" 42"));
}

// A program that restarts the board at once, under OPTION AUTORUN, boots it some seventy times a second. The break
// key, pressed once at any moment of that, brings the prompt: the program reads it between its statements, or the next
// start finds it in the console and does not run the program, which on its own may read nothing before it restarts.
class AutorunLoop : public testing::TestWithParam<const char*> {};

TEST_P(AutorunLoop, OneBreakKeyBringsThePromptEveryTime)
{
    REQUIRE_EDITION(GetParam());
    CoreDriver core(GetParam());
    const auto boots = [] { return QLN(qln_boot_count)(); };
    // Three ways into the loop: a program that says nothing, one that prints on each round, and
    // one that restarts through an error.
    for (const std::string_view program : {"CPU RESTART\n", "PRINT \"round\";\nCPU RESTART\n",
                                           "ON ERROR RESTART\nx = 1 / 0\n"}) {
        core.Store(program);
        core.Configure({"OPTION AUTORUN ON"});
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const int before = boots();
            core.Send("CPU RESTART\r");
            // The number of restarts to wait for grows from 6 to 10 over the attempts, so that the
            // key does not meet the loop at the same point each time.
            core.Await([&] { return boots() >= before + 5 + attempt; }, "the restarts");
            core.Send("\x03");
            core.WaitForPrompt();
            const int at_prompt = boots();
            EXPECT_EQ(core.Type("PRINT 6 * 7"), " 42\n") << program << attempt;
            // An unchanged count of boots proves that the answer came from a core that stays at
            // the prompt, and not from one that went on restarting.
            EXPECT_EQ(boots(), at_prompt) << program << attempt;
        }
        core.Configure({"OPTION AUTORUN OFF"});
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, AutorunLoop, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return std::string(info.param); });

// A program with 100 names, `Total` the most used.
std::string ProgramWithManyNames()
{
    std::string program = "Total = 0\n";
    // With Total these 99 make 100 names. The program adds up 0 to 98, which is 98 * 99 / 2 =
    // 4851. Each other name is used twice, so Total leads by far, and the mixed case shows whether
    // LIST keeps the spelling.
    for (int i = 0; i < 100 - 1; ++i) {
        const std::string name = std::string(i % 2 ? "mIxEd" : "Name") + std::to_string(i);
        program += name + " = " + std::to_string(i) + " : Total = Total + " + name + "\n";
    }
    return program + "PRINT Total\n";
}

struct SymbolTableHead {
    char magic[4];
    // The distance from the start of the program to this table, by which the test finds the
    // program once it has found the table.
    uint32_t own_offset;
    uint32_t size;
    uint16_t count;
    // Counted from the start of the table. Between the head and the names lie 16-bit offsets into
    // the names, in the order of their ids.
    uint16_t names_offset;
};

TEST(Prompt, AStoredProgramCarriesItsNamesAndSurvivesADamagedOne)
{
    CoreDriver core;
    const std::string program = ProgramWithManyNames();
    core.Store(program);
    EXPECT_EQ(core.Type("RUN"), " 4851\n");
    const std::string listing = core.Type("LIST ALL");
    EXPECT_THAT(listing, HasSubstr("mIxEd97 = 97 : Total = Total + mIxEd97"));
    EXPECT_THAT(listing, HasSubstr("Name98 = 98"));
    core.Stop();

    std::string image = ReadFile(core.FlashImage());
    const size_t at = image.find("SYM1");
    ASSERT_NE(at, std::string::npos);
    SymbolTableHead head;
    std::memcpy(&head, image.data() + at, sizeof head);
    EXPECT_EQ(head.count, 100);
    EXPECT_EQ(head.size % 4, 0u);
    uint16_t first_name;
    std::memcpy(&first_name, image.data() + at + sizeof head, sizeof first_name);
    // The first offset belongs to id 0 and leads to a byte with the name's length and then the
    // name itself: 05 and Total.
    const size_t name = at + head.names_offset + first_name;
    EXPECT_EQ(image.substr(name, 6), "\x05Total") << "the most used name has id 0";

    // A long reference (04 a b) to an id that the table lacks.
    const size_t program_start = at - head.own_offset;
    // The search starts at the program, since a 04 may occur anywhere in the image. The check that
    // follows also catches a failed search, because npos is larger than any offset.
    const size_t reference = image.find('\x04', program_start);
    ASSERT_LT(reference, at);
    image[reference + 1] = image[reference + 2] = 'z';
    WriteFile(core.FlashImage(), image);

    // One message tells of it, whether the boot or the run finds it.
    std::string said = core.Start();
    said += core.Type("RUN");
    ASSERT_NE(said.find("damaged"), std::string::npos) << said;
    // The first and the last place of the word are the same only if it occurs once in the boot's
    // and the run's output together.
    EXPECT_EQ(said.find("damaged"), said.rfind("damaged")) << said;
    EXPECT_EQ(core.Type("PRINT 1+1"), " 2\n");
}

// A table that no longer holds together is found while the program is prepared, which erases it and says so once.
TEST(Prompt, AProgramWhoseSymbolTableIsDamagedIsErasedWithOneMessage)
{
    CoreDriver core;
    core.Store("SUB Shout\n  PRINT \"hey\"\nEND SUB\nShout\n");
    EXPECT_EQ(core.Type("RUN"), "hey\n");
    core.Stop();
    std::string image = ReadFile(core.FlashImage());
    const size_t at = image.find("SYM1");
    ASSERT_NE(at, std::string::npos);
    // Moves the start of the names by 16 bytes while the rest of the table stays as it was, so the
    // parts no longer fit each other.
    image[at + offsetof(SymbolTableHead, names_offset)] ^= 0x10;
    WriteFile(core.FlashImage(), image);

    std::string said = core.Start();
    said += core.Type("RUN");
    // The second RUN must stay quiet about the damage, as the program is already erased.
    said += core.Type("RUN");
    EXPECT_THAT(said, HasSubstr("Program was damaged and has been erased"));
    EXPECT_EQ(said.find("damaged"), said.rfind("damaged")) << said;
    EXPECT_EQ(core.Type("PRINT 1+1"), " 2\n");
}

TEST(Prompt, AProgramWithMoreNamesThanReferencesCanNumberIsStoredSpelledOut)
{
    CoreDriver core;
    constexpr int kNames = 4033;
    // The name v4032 comes up again in the loop, so the program has 4033 different names, and END
    // stops it before the other lines run.
    std::string program = "v4032 = 7 : PRINT v4032 : END\n"; // so that the others never become variables
    for (int i = 0; i < kNames; ++i)
        program += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    WriteFile(core.DriveA() / "many.bas", program);
    EXPECT_EQ(core.Type("LOAD \"many\""), "");
    EXPECT_EQ(core.Type("RUN"), " 7\n");
    core.Stop();
    const std::string image = ReadFile(core.FlashImage());
    // Without a table the names stand in the program as text, so v4031 can be found in the image
    // with the space behind it.
    EXPECT_EQ(image.find("SYM1"), std::string::npos);
    EXPECT_NE(image.find("v4031 "), std::string::npos);
}

// The host sets the process's locale from the user's, which may write 2,5 for 2.5. The firmware must not follow it.
TEST(Prompt, RecordsReadFromTextAreWrittenAsBinaryWhateverTheLocale)
{
    // The locale belongs to the whole process, so the core started below runs under it too.
    // setlocale returns null where the machine lacks it.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale on this machine";
    CoreDriver core;
    WriteFile(core.DriveA() / "data.csv",
              "id, name , value\n1, alpha , 2.5\n2, \"beta, gamma\" , -17\n3, delta, 1e3\n");
    const std::string output = core.Run(R"(
OPEN "data.csv" FOR INPUT AS #1
OPEN "out.bin" FOR OUTPUT AS #2
LINE INPUT #1, header$
DO WHILE NOT EOF(1)
  LINE INPUT #1, l$
  id% = VAL(FIELD$(l$, 1))
  n$ = TRIM$(FIELD$(l$, 2, ",", CHR$(34)), " ", B)
  v = VAL(TRIM$(FIELD$(l$, 3, ",", CHR$(34)), " ", B))
  at% = INSTR(1, l$, "-?[0-9.]+e?[0-9]*$", size%)
  PRINT id%; " ["; n$; "] "; v; at%; size%
  PRINT #2, BIN2STR$(INT32, id%); BIN2STR$(DOUBLE, v); BIN2STR$(UINT16, size%, BIG);
LOOP
CLOSE #1, #2
)");
    // Set back before the checks, so that a failed assertion which leaves the test does not hand
    // the German locale to the next one.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(output, " 1 [alpha]  2.5 12 3\n 2 [\"beta, gamma\"] -17 20 3\n 3 [delta]  1000 11 3\n");

    const std::string records = ReadFile(core.DriveA() / "out.bin");
    constexpr size_t kRecordSize = 4 + 8 + 2;
    // An INT32, a DOUBLE and a UINT16 make 14 bytes, so three records take 42. A line end written
    // after a record would show here.
    ASSERT_EQ(records.size(), 3 * kRecordSize);
    const double values[] = {2.5, -17, 1000};
    for (int record = 0; record < 3; ++record) {
        const char* const bytes = records.data() + record * kRecordSize;
        int32_t id;
        double value;
        // Copied because the records are packed: the second starts at byte 14, where neither an
        // int32_t nor a double is aligned.
        std::memcpy(&id, bytes, sizeof id);
        std::memcpy(&value, bytes + 4, sizeof value);
        EXPECT_EQ(id, record + 1);
        EXPECT_EQ(value, values[record]);
        EXPECT_EQ(bytes[12], 0) << "BIG puts the high byte first";
        EXPECT_EQ(bytes[13], 3);
    }
}

} // namespace
} // namespace test
