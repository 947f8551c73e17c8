/*
 * Fills the two keyword tables from text files and then patches in what older files lack.
 * LoadBoardKeywords reads common.txt first and the board's files after it in the given order, so a
 * later line replaces an earlier one for the same keyword. The patches come last because they test
 * what the files supplied, and they follow g_Board, which must already be the new board.
 */
#include "host/devices/models/board_keywords.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/program_folders.h"
#include "platform/files.h"

namespace host {
namespace {

void AddKeywordLine(std::string_view line)
{
    // "cmd pause PAUSE ms" stores "PAUSE ms" under PAUSE in the commands. A line with only two
    // words gives an empty syntax text, and a line of another kind is skipped silently.
    const std::vector<std::string> words = common::SplitWords(line);
    if (words.size() < 2)
        return;
    const std::string kind = common::UpperCase(words[0]);
    if (kind != "CMD" && kind != "FUNC")
        return;
    KeywordTable& table = kind == "CMD" ? g_BoardCommands : g_BoardFunctions;
    table[common::UpperCase(words[1])] = common::Join(std::span(words).subspan(2), " ");
}

// The next two make up for a commands folder that is older than the boards they serve.
void AddMissingNetworkKeywords()
{
    // WEB stands for the whole group: when a file has supplied it, nothing here is added, not even
    // to OPTION.
    if (g_BoardCommands.contains("WEB"))
        return;
    g_BoardCommands["WEB"] = "WEB CONNECT | NTP | SCAN | MQTT CONNECT | PUBLISH | SUBSCRIBE | UNSUBSCRIBE | CLOSE | "
                             "OPEN TCP CLIENT | STREAM | TCP CLIENT REQUEST | STREAM | CLOSE TCP CLIENT | "
                             "TCP INTERRUPT | READ | SEND | CLOSE | TRANSMIT PAGE | FILE | CODE | UDP INTERRUPT | "
                             "SEND | SMTP | REQUEST";
    g_BoardFunctions["JSON$"] = "JSON$(array%(), item$)";
    g_BoardFunctions.try_emplace("KX.MESSAGE$");
    g_BoardFunctions.try_emplace("KX.TOPIC$");
    // Extends the syntax that was loaded; without an OPTION entry none is created.
    if (const auto option = g_BoardCommands.find("OPTION"); option != g_BoardCommands.end())
        option->second += " | WIFI | TCP SERVER PORT | UDP SERVER PORT | TELNET CONSOLE ON | OFF | ONLY | TFTP | "
                          "WEB MESSAGES";
}

void AddMissingRp2350Keywords()
{
    // STEPPER likewise stands for its group of five. SLEW is tested on its own, so files that have
    // STEPPER but not SLEW still get it.
    if (!g_BoardCommands.contains("STEPPER")) {
        g_BoardCommands["STEPPER"] = "STEPPER ...  (RP2350 only)";
        g_BoardCommands["ASTRO"] = "ASTRO body alt, az [, ra, dec]  (uses LOCATION; RP2350 only)";
        g_BoardCommands["STAR"] = "STAR body alt, az [, ra, dec]  (uses the GPS; RP2350 only)";
        g_BoardCommands["LOCATION"] = "LOCATION date$, lat, long [, sidereal]  (UTC; RP2350 only)";
        g_BoardCommands["LDS2"] = "LDS2 LOAD | RUN file$  (RP2350 only)";
    }
    g_BoardCommands.try_emplace(
        "SLEW", "SLEW dRA1, dDec1, flipRA, flipDec, dRA2, dDec2, mountRA, mountDec, RA, Dec, LST  (RP2350 only)");
}

} // namespace

bool LoadCommandListFile(std::string_view name)
{
    // Only adds: clearing the tables and raising the version are left to LoadBoardKeywords.
    const std::string folder = GetCommandsFolder();
    const std::optional<std::string> bytes =
        folder.empty() ? std::nullopt : platform::ReadFile(folder + std::string(name));
    if (!bytes)
        return false;
    for (const std::string& line : common::SplitLines(common::DecodeTextFile(*bytes)))
        AddKeywordLine(line);
    return true;
}

std::vector<std::string> LoadBoardKeywords(const std::vector<std::string>& files)
{
    g_BoardCommands.clear();
    g_BoardFunctions.clear();
    ++g_BoardKeywordsVersion;
    // Without common.txt the board's files are not tried and no patches are added, so both tables
    // stay empty. The version has already gone up, since the old contents are gone either way.
    g_BoardKeywordsLoaded = LoadCommandListFile("common.txt");
    if (!g_BoardKeywordsLoaded)
        return {"common.txt"};

    std::vector<std::string> missing;
    for (const std::string& file : files) {
        if (!LoadCommandListFile(file))
            missing.push_back(file);
    }
    if (g_Board.network)
        AddMissingNetworkKeywords();
    if (g_Board.rp2350)
        AddMissingRp2350Keywords();
    return missing;
}

} // namespace host
