// The cells of FRAME's text screens, which both engines write through these routines.

#include "common/text/encoding.h"
#include "common/text/text_cells.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace common {
namespace {

// A panel of text, one string a row, with '.' for an empty cell.
struct Panel {
    // The area holds a pointer into `cells`, so `cells` must stay declared, and thus built, before
    // it.
    Panel(int64_t width, int64_t height) : cells(width * height, 0), area{cells.data(), width, 0, 0, width, height} {}

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int64_t y = 0; y < area.height; ++y) {
            std::string row;
            for (int64_t x = 0; x < area.width; ++x)
                row += CellCharacter(area.At(x, y)) > ' ' ? char(CellCharacter(area.At(x, y))) : '.';
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<TextCell> cells;
    CellArea area;
    // Each call's CellCursor moves these two, so a print goes on where the last one stopped.
    int x = 0, y = 0;
};

TEST(TextCells, BoxLinesShareTheWidthWiderCellsFirst)
{
    const std::pair<std::array<int64_t, 2>, std::vector<int64_t>> kCases[] = {
        {{7, 2}, {0, 4, 7}}, {{10, 2}, {0, 5, 10}}, {{11, 2}, {0, 6, 11}}, {{4, 2}, {0, 2, 4}}, {{10, 3}, {0, 4, 7, 10}},
    };
    // The loop includes k equal to the number of cells, which gives the far edge. Ten columns in
    // three have widths 4, 3 and 3: the spare column goes first.
    for (const auto& [box, lines] : kCases) {
        std::vector<int64_t> offsets;
        for (int64_t k = 0; k <= box[1]; ++k)
            offsets.push_back(BoxLineOffset(box[0], box[1], k));
        EXPECT_EQ(offsets, lines) << box[0] << " / " << box[1];
    }
}

TEST(TextCells, TitlesFitTheirPanelAndTheirCapsStayInside)
{
    // A panel from column 1 to `right`: where the title starts, how much of it is kept, and which caps are drawn.
    const std::pair<std::array<int64_t, 2>, std::array<int64_t, 4>> kCases[] = {
        {{6, 8}, {2, 4, 1, 1}}, // cut to the width less two
        {{2, 5}, {2, 0, 1, 1}}, // two columns: the caps alone
        {{1, 5}, {1, 0, 0, 1}}, // one column: the right cap alone, and no length below 0
        {{10, 3}, {4, 3, 1, 1}},
    };
    // Three characters in ten columns start at 1 + (10 - 3) / 2 = 4. The caps take the columns on
    // either side of the text, so with no text in one column the left cap would fall on column 0,
    // outside.
    for (const auto& [panel, place] : kCases) {
        const TitlePlace title = PlaceTitle(1, panel[0], panel[1], true);
        EXPECT_EQ((std::array<int64_t, 4>{title.start, title.length, title.left_cap, title.right_cap}), place)
            << panel[0] << " " << panel[1];
    }
    EXPECT_EQ(PlaceTitle(1, 6, 2, false).left_character, 180);
    EXPECT_EQ(PlaceTitle(1, 6, 2, true).right_character, 198);
}

TEST(TextCells, ClippedPrintingDropsWhatPassesTheEdges)
{
    Panel panel(3, 2);
    // Letters past the third column are dropped until the line end. The second line end moves the
    // cursor to row 2, below the panel, where zz is lost and nothing scrolls.
    PrintCells(panel.area, CellCursor{panel.x, panel.y}, std::string("abcdef\ngh\nzz"), 15, 0, PrintMode::Clip);
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("abc", "gh."));
    EXPECT_EQ(panel.y, 2);
}

TEST(TextCells, WrappedPrintingScrollsOnlyWhenMoreFollows)
{
    Panel panel(3, 2);
    // The g needs a third row and pushes abc out, but the closing line end only leaves the cursor
    // at row 2; that scroll waits for the next print.
    PrintCells(panel.area, CellCursor{panel.x, panel.y}, std::string("abcdefg\n"), 15, 0, PrintMode::Wrap);
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("def", "g.."));
    EXPECT_EQ(panel.y, 2);
    // U+0168 keeps only its low byte, 0x68, which is h.
    PrintCells(panel.area, CellCursor{panel.x, panel.y}, std::u16string(u"\u0168"), 15, 0, PrintMode::Wrap);
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("g..", "h.."));
}

TEST(TextCells, ATypedKeyAfterAFullRowGoesToTheNextRowNotBeyondIt)
{
    Panel panel(3, 2);
    PrintCells(panel.area, CellCursor{panel.x, panel.y}, std::string("abc"), 15, 0, PrintMode::InputEcho);
    // The cursor rests past the last column, so the next key must start row 1.
    EXPECT_EQ(panel.x, 3);
    for (const char key : std::string("defgh"))
        EchoTypedCharacter(panel.area, CellCursor{panel.x, panel.y}, key, 15, 0);
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("def", "gh."));
    EchoTypedCharacter(panel.area, CellCursor{panel.x, panel.y}, 'i', 15, 0);
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("def", "ghi"));
    EXPECT_EQ(panel.y, 2); // below the panel: the next key scrolls
    EchoTypedCharacter(panel.area, CellCursor{panel.x, panel.y}, 'j', 15, 0);
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("ghi", "j.."));
    // The first erase removes j; the second steps back over the row start and blanks the i in row
    // 0.
    for (int i = 0; i < 2; ++i)
        EraseTypedCharacter(panel.area, CellCursor{panel.x, panel.y}, MakeTextCell(' ', 15, 0));
    EXPECT_THAT(panel.Rows(), testing::ElementsAre("gh.", "..."));
    EXPECT_EQ((std::array{panel.x, panel.y}), (std::array{2, 0}));
}

TEST(TextCells, TheCursorIsAlwaysSeen)
{
    // Swapping equal colours would change nothing, so 15 on 15 gets background 0 and 3 on 3 gets
    // 15. Character 0 shows as a space.
    const std::pair<TextCell, TextCell> kCells[] = {
        {MakeTextCell('A', 7, 0), MakeTextCell('A', 0, 7)},
        {MakeTextCell('A', 15, 15), MakeTextCell('A', 15, 0)},
        {MakeTextCell(0, 3, 3), MakeTextCell(' ', 3, 15)},
    };
    for (const auto& [cell, shown] : kCells)
        EXPECT_EQ(CursorCell(cell), shown) << cell;
}

TEST(TextCells, CellsKeepTheLowBitsAndScreensShowCodePage437)
{
    // 0x141 keeps 0x41 and foreground 18 keeps 2; background 1 fills the top four bits.
    EXPECT_EQ(MakeTextCell(0x141, 18, 1), 0x1241);
    EXPECT_EQ(Cp437Character(205), u'═');
    EXPECT_EQ(Cp437Character(0xE1), u'ß');
    EXPECT_EQ(Cp437Character('A'), u'A');
}

} // namespace
} // namespace common
