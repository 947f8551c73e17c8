// Each example as its header tells a newcomer to run it in the desktop program: on the board that the header names
// (the one a fresh Quillon starts with where it names none), after typing its set-up lines in the command box, on
// the engine that Quillon chooses for it and on Quillon's interpreter. Where the header says that only the core runs it,
// the choice must be the core. The run must end, or be stopped, without an error.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/gps.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "platform/clock.h"
#include "host/toolkit/robot.h"
#include "tests/app/support/app_test.h"

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFreshBoard = "CorvalisRP2040";

// The editions of the boards that an example's header may name.
std::string EditionOf(std::string_view board)
{
    if (board == "CorvalisRP2350")
        return "rp2350";
    if (board == "NetwrenRP2350")
        return "webrp2350";
    return "zedu";
}

struct Header {
    std::vector<std::string> setup;
    std::vector<std::string> undo;
    std::string board{kFreshBoard};
    std::string engines; // "host", "core" or empty for both, as the header's own line says
};

std::string_view AfterLead(std::string_view line, std::string_view lead)
{
    return line.starts_with(lead) ? common::Trim(line.substr(lead.size())) : std::string_view();
}

std::string_view BeforeReason(std::string_view text)
{
    return common::Trim(text.substr(0, text.find(" -- ")));
}

Header ReadHeader(const std::string& text)
{
    Header header;
    for (const std::string& line : common::SplitLines(text)) {
        if (!line.starts_with('\''))
            break;
        if (const std::string_view setup = AfterLead(line, "' Set-up:"); !setup.empty())
            header.setup.emplace_back(setup);
        if (const std::string_view undo = AfterLead(line, "' Undo:"); !undo.empty())
            header.undo.emplace_back(BeforeReason(undo));
        if (const std::string_view board = AfterLead(line, "' Board:"); !board.empty())
            header.board = BeforeReason(board);
        if (const std::string_view engines = AfterLead(line, "' Engines:"); !engines.empty())
            header.engines = BeforeReason(engines);
    }
    return header;
}

struct Case {
    std::string example; // the file's name without .bas
    bool chosen;         // else Run on Quillon Interpreter is ticked
};

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(test::SourceFolder() / "examples")) {
        if (entry.path().extension() != ".bas")
            continue;
        const Header header = ReadHeader(test::GetFile(entry.path()));
        cases.push_back({entry.path().stem().string(), true});
        if (header.engines != "core")
            cases.push_back({entry.path().stem().string(), false});
    }
    std::ranges::sort(cases, {}, [](const Case& c) { return std::pair(c.example, c.chosen); });
    return cases;
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.example << (c.chosen ? " on the engine chosen" : " on the host");
}

class Examples : public test::AppTest, public testing::WithParamInterface<Case> {
protected:
    // As a user presses them with the mouse, on the Display window that the panel's set-up opened, once the program
    // says that they wait: the button, then the switch on its raised half, where it turns over. The picture is shown
    // twice the panel's size.
    void PressTheControls()
    {
        ASSERT_TRUE(RunUntilConsoleShows("Press the controls")) << Console();
        constexpr ui::Image kPicture{ui::HostWindowId::Display, 292};
        for (const auto& [at, answer] : {std::pair{ui::Point{120, 60}, "Touched control 1"},
                                         std::pair{ui::Point{390, 60}, "Touched control 2"}}) {
            ui::robot::Mouse(kPicture, ui::EventType::LeftDown, at);
            Hold(300);
            ui::robot::Mouse(kPicture, ui::EventType::LeftUp, at);
            EXPECT_TRUE(RunUntilConsoleShows(answer)) << Console();
            Hold(300); // the core sees the pen lifted before the next press

        }
    }

    void Hold(int milliseconds)
    {
        const int64_t until = platform::ElapsedMilliseconds() + milliseconds;
        (void)RunUntil([&] { return platform::ElapsedMilliseconds() > until; });
    }
};

TEST_P(Examples, RunAsTheirHeaderSays)
{
    const Case& c = GetParam();
    const fs::path path = test::SourceFolder() / "examples" / (c.example + ".bas");
    const Header header = ReadHeader(test::GetFile(path));
    if (c.chosen)
        SKIP_WITHOUT_EDITION(EditionOf(header.board));
    if (header.board != kFreshBoard)
        ChooseBoardAtStart(header.board);
    const fs::path copy = folder / path.filename();
    fs::copy_file(path, copy);
    Start(copy.string());
    for (const std::string& line : header.setup)
        Type(ui::kCommandBox, line + "\n");
    Settle();

    host::g_ForceHostInterpreter = !c.chosen;
    ui::RunCommand(ui::Command::Run);
    Settle();
    for (const ui::robot::Dialog& dialog : dialogs)
        ADD_FAILURE() << dialog.title << ": " << dialog.text;
    if (!c.chosen || header.engines == "core") {
        ASSERT_EQ(host::g_CoreRunActive, c.chosen) << Console() << Status();
    }
    if (c.example == "controls")
        PressTheControls();
    // Examples that wait for the user, or serve for a minute, are stopped as the user would stop them.
    const int64_t patience = platform::ElapsedMilliseconds() + 6000;
    if (!RunUntil([&] { return !host::CurrentRun().IsActive() || platform::ElapsedMilliseconds() > patience; })) {
        FAIL() << "the run never ended";
    }
    if (host::CurrentRun().IsActive())
        ui::RunCommand(ui::Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_THAT(Console(), testing::Not(testing::HasSubstr("Error")));
    EXPECT_THAT(Status(), testing::Not(testing::HasSubstr("Error")));
    EXPECT_THAT(Console(), testing::Not(testing::IsEmpty()));
    // What the GPS window sends is what the program hears, on either engine.
    if (c.example == "gps") {
        EXPECT_THAT(Console(), testing::HasSubstr("Satellites in view: " + std::to_string(host::g_GpsState.satellites)));
    }
}

INSTANTIATE_TEST_SUITE_P(, Examples, testing::ValuesIn(AllCases()), [](const testing::TestParamInfo<Case>& info) {
    return info.param.example + (info.param.chosen ? "_on_the_engine_chosen" : "_on_the_host");
});

// A set-up line stays for the examples that follow, as an option stays on a board, until it is undone as the header
// of its example says: the examples whose pins sound.bas's set-up takes fail before that, and run once it is undone.
class OneAfterAnother : public test::AppTest, public testing::WithParamInterface<std::string> {
protected:
    static Header HeaderOf(const std::string& example)
    {
        return ReadHeader(test::GetFile(test::SourceFolder() / "examples" / (example + ".bas")));
    }

    void TypeLines(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            Type(ui::kCommandBox, line + "\n");
        Settle();
    }

    // Runs it on the engine chosen, and gives all that the user was told of it.
    std::string RunExample(const Header& header)
    {
        dialogs.clear();
        TypeLines(header.setup);
        ui::RunCommand(ui::Command::Run);
        Settle();
        const int64_t patience = platform::ElapsedMilliseconds() + 3000;
        (void)RunUntil([&] { return !host::CurrentRun().IsActive() || platform::ElapsedMilliseconds() > patience; });
        if (host::CurrentRun().IsActive())
            ui::RunCommand(ui::Command::Stop);
        EXPECT_TRUE(RunUntilStopped());
        std::string told = Console() + Status();
        for (const ui::robot::Dialog& dialog : dialogs)
            told += dialog.title + ": " + dialog.text;
        return told;
    }
};

TEST_P(OneAfterAnother, AnExampleRunsOnceTheSetUpThatTookItsPinsIsUndone)
{
    const Header sound = HeaderOf("sound"), then = HeaderOf(GetParam());
    ASSERT_THAT(sound.undo, testing::ElementsAre("OPTION AUDIO DISABLE"));
    SKIP_WITHOUT_EDITION(EditionOf(then.board));
    ChooseBoardAtStart(then.board);
    const std::string name = GetParam() + ".bas";
    for (const std::string& example : {std::string("sound.bas"), name})
        fs::copy_file(test::SourceFolder() / "examples" / example, folder / example);
    Start((folder / "sound.bas").string());
    TypeLines(sound.setup);
    EXPECT_THAT(RunExample(sound), testing::Not(testing::HasSubstr("Error")));

    Answer((folder / name).string());
    Choose(ui::Command::Open);
    EXPECT_THAT(RunExample(then),
                testing::AnyOf(testing::HasSubstr("is reserved on startup"), testing::HasSubstr("is in use")));
    TypeLines(sound.undo);
    EXPECT_THAT(RunExample(then), testing::Not(testing::HasSubstr("Error")));
}

INSTANTIATE_TEST_SUITE_P(, OneAfterAnother, testing::Values("gps", "camera"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param + "_after_sound"; });

// The frame of text_frames.bas stays in view once the run is over, on either engine, and each part of it has its
// colour: the box's, the stock's and the overlay's.
class TextFrames : public test::AppTest, public testing::WithParamInterface<bool> {
protected:
    // The text colour that the row shows at that column, or none.
    static std::optional<ui::Colour> TextColourAt(int row, int column)
    {
        for (const ui::TextRun& run : ui::kConsoleOutput.RowRuns(row))
            if (column >= run.start && column < run.start + run.length && run.text != ui::kTransparent)
                return run.text;
        return std::nullopt;
    }
};

TEST_P(TextFrames, TheFrameStaysInViewInItsColours)
{
    const bool chosen = GetParam();
    const fs::path path = test::SourceFolder() / "examples" / "text_frames.bas";
    const Header header = ReadHeader(test::GetFile(path));
    if (chosen)
        SKIP_WITHOUT_EDITION(EditionOf(header.board));
    ChooseBoardAtStart(header.board);
    fs::copy_file(path, folder / path.filename());
    Start((folder / path.filename()).string());
    host::g_ForceHostInterpreter = !chosen;
    ui::RunCommand(ui::Command::Run);
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_EQ(host::g_CoreRunActive, false);

    EXPECT_EQ(ui::kConsoleOutput.FirstShownRow(), 0);
    ASSERT_GE(ui::kConsoleOutput.RowCount(), 10) << Console();
    EXPECT_THAT(ui::kConsoleOutput.Row(0), testing::StartsWith("╔══════╡Notes╞"));
    EXPECT_THAT(ui::kConsoleOutput.Row(1), testing::StartsWith("║Drawing changes the ║Shelf1:12"));
    EXPECT_THAT(ui::kConsoleOutput.Row(9), testing::StartsWith("The frame has 80 columns"));

    const std::optional<ui::Colour> box = TextColourAt(1, 0), stock = TextColourAt(1, 22), overlay = TextColourAt(4, 10);
    ASSERT_TRUE(box && stock && overlay) << Console();
    EXPECT_GT(box->green, 150);
    EXPECT_GT(box->blue, 150); // cyan
    EXPECT_GT(stock->green, 150);
    EXPECT_LT(stock->blue, 100); // green
    EXPECT_GT(overlay->red, 150);
    EXPECT_LT(overlay->blue, 100); // yellow
}

INSTANTIATE_TEST_SUITE_P(, TextFrames, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "on_the_engine_chosen" : "on_the_host";
});

} // namespace
