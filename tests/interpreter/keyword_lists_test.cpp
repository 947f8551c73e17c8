// The keywords are written down three times: in each core's tables (as LIST COMMANDS and LIST FUNCTIONS show them,
// printed for every edition by the print_keywords programs), in the host interpreter's tables, and in the commands
// folder's keyword files, which the editor colours, the checker consults and the host takes for what a board allows.
// They must agree, board by board, apart from the differences listed here, each with its reason.

#include "common/text/split.h"
#include "firmware/editions/edition.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_catalogue.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/functions/system_values.h"
#include "platform/files.h"
#include "tests/support/build_info.h"
#include "tests/support/host/headless_host.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace host {
namespace {

using Names = std::set<std::string, std::less<>>;

struct Difference {
    std::string_view keyword; // upper case, without a bracket
    std::string_view editions; // the suffixes where it holds, or "all"
    std::string_view reason;
};

constexpr std::string_view kPioAssembly = "the inline PIO assembler's mnemonics and directives, which a program "
                                          "writes between .program and .end program; the host assembles only "
                                          "through PIO ASSEMBLE and refuses them with a message of its own";

// What a core accepts and the keyword files of its boards leave out.
constexpr Difference kOnlyOnTheCore[] = {
    {"/*", "all", "a comment's marks, which are no word to colour or to check"},
    {"*/", "all", "a comment's marks, which are no word to colour or to check"},
    {".WRAP", "all", kPioAssembly},
    {".LINE", "all", kPioAssembly},
    {".PROGRAM", "all", kPioAssembly},
    {".END", "all", kPioAssembly},
    {".SIDE", "all", kPioAssembly},
    {".LABEL", "all", kPioAssembly},
    {"JMP", "all", kPioAssembly},
    {"WAIT", "all", kPioAssembly},
    {"IN", "all", kPioAssembly},
    {"OUT", "all", kPioAssembly},
    {"PUSH", "all", kPioAssembly},
    {"PULL", "all", kPioAssembly},
    {"MOV", "all", kPioAssembly},
    {"NOP", "all", kPioAssembly},
    {"IRQ", "all", kPioAssembly},
    {"SET", "all", kPioAssembly},
    {"@", "all", "PRINT @(x, y), a position and not a word"},
    {"KX.ERRNO", "all", "the editor colours it as a system name of its own, and the host evaluates it on every board"},
    {"KX.ERRMSG$", "all", "the editor colours it as a system name of its own, and the host evaluates it on every board"},
    {"KX.MESSAGE$", "picousbrp2350 rp2350 hdmiusb hdmi vgausbrp2350 vgarp2350 picousb zedu vgausb vga",
     "every core answers it, with an empty text off the network; the files give it to the network boards alone"},
    {"KX.ADDRESS$", "picousbrp2350 rp2350 hdmiusb hdmi vgausbrp2350 vgarp2350 picousb zedu vgausb vga",
     "every core answers it, with an empty text off the network; the files give it to the network boards alone"},
    {"KX.TOPIC$", "picousbrp2350 rp2350 hdmiusb hdmi vgausbrp2350 vgarp2350 picousb zedu vgausb vga",
     "every core answers it, with an empty text off the network; the files give it to the network boards alone"},
};

constexpr std::string_view kHostsOwn = "the host interpreter's own, which the files list so that the host lets it "
                                       "run on every board; a core has no such keyword";
constexpr std::string_view kSharedFile = "a fault of the files: the file that it stands in serves boards whose core "
                                         "lacks it, and no file serves only the others";

// What the keyword files of a board list and its core lacks.
constexpr Difference kOnlyInTheFiles[] = {
    {"WEND", "all", kHostsOwn},
    {"BITBANG", "all", kHostsOwn},
    {"VARADDR", "all", kHostsOwn},
    {"KX.SUPPLY", "all", kHostsOwn},
    {"MAP", "webrp2350", kSharedFile},     // rp2350.txt, for the offline RP2350 boards and their buffered panels
    {"MODE", "webrp2350", kSharedFile},    // the same
    {"RAY", "webrp2350", kSharedFile},     // rp2350.txt, for the raycaster, which the network boards leave out
    {"KEYBOARD", "picousb vgausb picousbrp2350", kSharedFile}, // usb.txt, for the RP2350 boards with a screen
    {"YMODEM", "picousbrp2350 vgausbrp2350 hdmiusb", kSharedFile}, // rp2350.txt, for the boards without USB host
};

// In the keyword files and in no table of the host interpreter: listed in commands/todo.txt.
constexpr std::string_view kNotSimulated[] = {"CALC", "CSUB", "CTRLVAL"};

bool Holds(const Difference& difference, std::string_view edition)
{
    return difference.editions == "all" || std::ranges::count(common::SplitWords(difference.editions), edition) > 0;
}

template <size_t kCount>
bool IsListed(const Difference (&differences)[kCount], std::string_view keyword, std::string_view edition)
{
    return std::ranges::any_of(differences, [&](const Difference& difference) {
        return difference.keyword == keyword && Holds(difference, edition);
    });
}

// A core's keywords as typed, from the print_keywords program of its edition.
struct CoreKeywords {
    std::vector<std::vector<std::string>> commands; // each in its words, upper case, without a bracket
    Names functions;
};

std::string Keyword(std::string_view typed)
{
    std::string keyword = common::UpperCase(typed);
    if (keyword.ends_with('(') && keyword.size() > 1)
        keyword.pop_back();
    return keyword;
}

CoreKeywords ReadCoreKeywords(std::string_view edition)
{
    test::Process program({test::DriverPath("print_keywords_" + std::string(edition)).string()});
    EXPECT_EQ(program.Wait(), 0) << edition;
    CoreKeywords keywords;
    for (const std::string& line : common::SplitLines(program.Output())) {
        const std::vector<std::string> fields = common::Split(line, '\t');
        if (fields.size() != 2)
            continue;
        if (fields[0] == "command")
            keywords.commands.push_back(common::SplitWords(Keyword(fields[1])));
        else if (fields[0] == "function")
            keywords.functions.insert(Keyword(fields[1]));
    }
    return keywords;
}

bool IsBoardKeyword(std::string_view word)
{
    return g_BoardCommands.contains(word) || g_BoardFunctions.contains(word);
}

// The words that a keyword file allows after a command.
bool FollowsInTheFiles(std::string_view head, std::string_view word)
{
    const auto syntax = g_BoardCommands.find(head);
    if (syntax == g_BoardCommands.end())
        return false;
    return std::ranges::count(common::SplitWords(common::ReplaceAll(syntax->second, "|", " ")), word) > 0 ||
           IsBoardKeyword(word);
}

// What a board with a core lists, against what the core accepts; empty when they agree.
std::vector<std::string> CompareWithCore(std::string_view edition)
{
    const CoreKeywords core = ReadCoreKeywords(edition);
    std::vector<std::string> faults;
    Names core_words = core.functions;
    for (const std::vector<std::string>& words : core.commands) {
        core_words.insert(words[0]);
        if (IsListed(kOnlyOnTheCore, words[0], edition))
            continue;
        if (!g_BoardCommands.contains(words[0])) {
            faults.push_back("the files lack the command " + words[0]);
            continue;
        }
        for (size_t i = 1; i < words.size(); ++i) {
            if (!FollowsInTheFiles(words[0], words[i]))
                faults.push_back("the files do not let " + words[i] + " follow " + words[0]);
        }
    }
    for (const std::string& function : core.functions) {
        if (!g_BoardFunctions.contains(function) && !IsListed(kOnlyOnTheCore, function, edition))
            faults.push_back("the files lack the function " + function);
    }
    for (const KeywordTable* table : {&g_BoardCommands, &g_BoardFunctions}) {
        for (const auto& [keyword, syntax] : *table) {
            if (!core_words.contains(keyword) && !IsListed(kOnlyInTheFiles, keyword, edition))
                faults.push_back("the core lacks " + keyword);
        }
    }
    // A difference that no longer holds is taken off its list, so that the lists say what is true.
    for (const Difference& difference : kOnlyOnTheCore) {
        if (Holds(difference, edition) && (!core_words.contains(difference.keyword) || IsBoardKeyword(difference.keyword)))
            faults.push_back("no longer only on the core: " + std::string(difference.keyword));
    }
    for (const Difference& difference : kOnlyInTheFiles) {
        if (Holds(difference, edition) && (core_words.contains(difference.keyword) || !IsBoardKeyword(difference.keyword)))
            faults.push_back("no longer only in the files: " + std::string(difference.keyword));
    }
    return faults;
}

TEST(KeywordLists, EachBoardWithACoreListsWhatItsCoreAccepts)
{
    const auto file = platform::ReadFile((test::SourceFolder() / "commands/hardware.lst").string());
    ASSERT_TRUE(file.has_value());
    int compared = 0;
    for (const CatalogueBoard& board : ParseBoardCatalogue(*file).boards) {
        const std::string edition(DescribeBoard(board.name).core_suffix);
        if (edition.empty())
            continue;
        const test::HeadlessHost host(board.name);
        ASSERT_TRUE(g_BoardKeywordsLoaded);
        EXPECT_THAT(CompareWithCore(edition), testing::IsEmpty()) << board.name << " (" << edition << ")";
        ++compared;
    }
    EXPECT_EQ(compared, 13);
}

// Every keyword of the host's tables is some board's, and every keyword of the files is the host's, or said not to
// be simulated; the boards' own files decide where each is allowed.
TEST(KeywordLists, TheHostKnowsWhatTheFilesList)
{
    const auto file = platform::ReadFile((test::SourceFolder() / "commands/hardware.lst").string());
    ASSERT_TRUE(file.has_value());
    Names commands;
    Names functions;
    std::vector<std::string> faults;
    for (const CatalogueBoard& board : ParseBoardCatalogue(*file).boards) {
        const test::HeadlessHost host(board.name);
        for (const auto& [keyword, syntax] : g_BoardCommands) {
            commands.insert(keyword);
            if (!IsHostCommand(keyword) && std::ranges::count(kNotSimulated, keyword) == 0)
                faults.push_back("the host lacks the command " + keyword);
        }
        // The host lists neither MAP( nor GETSCANLINE, which it finds only on the boards that have them, nor every
        // system value.
        for (const auto& [keyword, syntax] : g_BoardFunctions) {
            functions.insert(keyword);
            if (!IsHostFunction(keyword) && !FindBuiltinFunction(keyword) && !FindSystemValue(keyword) &&
                std::ranges::count(kNotSimulated, keyword) == 0)
                faults.push_back("the host lacks the function " + keyword + " of " + board.name);
        }
    }
    for (const std::string_view keyword : HostCommandList()) {
        if (!commands.contains(keyword))
            faults.push_back("no board's files have the host's command " + std::string(keyword));
    }
    for (const std::string_view keyword : HostFunctionList()) {
        if (!functions.contains(keyword))
            faults.push_back("no board's files have the host's function " + std::string(keyword));
    }
    std::ranges::sort(faults);
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    EXPECT_THAT(faults, testing::IsEmpty());

    const auto todo = platform::ReadFile((test::SourceFolder() / "commands/todo.txt").string());
    ASSERT_TRUE(todo.has_value());
    for (const std::string_view keyword : kNotSimulated)
        EXPECT_THAT(*todo, testing::HasSubstr(std::string(keyword))) << "todo.txt should say that it is not simulated";
}

} // namespace
} // namespace host
