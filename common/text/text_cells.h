// Text screens made of character cells, as FRAME keeps them on both engines: the cell format, the line characters of
// boxes, and the way text is written into a rectangle of cells like a small terminal. Nothing here allocates.
//
// A cell is 16 bits: the character (code page 437) in bits 0-7, the foreground's RGB121 code in bits 8-11 and the
// background's in bits 12-15. Character 0 shows as a space.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace common {

using TextCell = uint16_t;

constexpr TextCell MakeTextCell(int64_t character, int64_t foreground, int64_t background)
{
    return static_cast<TextCell>((character & 0xFF) | (foreground & 15) << 8 | (background & 15) << 12);
}
constexpr uint8_t CellCharacter(TextCell cell)
{
    return cell & 0xFF;
}
constexpr uint8_t CellForeground(TextCell cell)
{
    return cell >> 8 & 15;
}
constexpr uint8_t CellBackground(TextCell cell)
{
    return cell >> 12 & 15;
}

// What a screen shows for the cell's character.
constexpr uint8_t ShownCharacter(TextCell cell)
{
    return CellCharacter(cell) ? CellCharacter(cell) : ' ';
}

// The cell under the cursor: its colours swapped, and made different when they are the same, so that the cursor is
// always seen.
constexpr TextCell CursorCell(TextCell cell)
{
    const int foreground = CellBackground(cell);
    int background = CellForeground(cell);
    if (foreground == background)
        background = foreground == 15 ? 0 : 15;
    return MakeTextCell(ShownCharacter(cell), foreground, background);
}

// ---- Boxes

struct LineCharacters {
    uint8_t horizontal, vertical;
    uint8_t top_left, top_right, bottom_left, bottom_right;
    uint8_t tee_down, tee_up, tee_right, tee_left; // from the top, bottom, left and right edges
    uint8_t crossing;
};

inline constexpr LineCharacters kSingleLines{196, 179, 218, 191, 192, 217, 194, 193, 195, 180, 197};
inline constexpr LineCharacters kDoubleLines{205, 186, 201, 187, 200, 188, 203, 202, 204, 185, 206};

constexpr const LineCharacters& LinesOf(bool double_lines)
{
    return double_lines ? kDoubleLines : kSingleLines;
}

// A box counts as double when the corner above and left of a panel in it is the double top-left corner.
constexpr bool IsDoubleCorner(TextCell cell)
{
    return CellCharacter(cell) == kDoubleLines.top_left;
}

// Where the k-th of the lines that divide `size` cells into `parts` lies, from 0 (k = 0) to `size` (k = parts). The
// parts are as even as can be, the wider ones first.
constexpr int64_t BoxLineOffset(int64_t size, int64_t parts, int64_t k)
{
    const int64_t narrow = (size - parts) / parts;
    const int64_t wider = (size - parts) % parts;
    return k * (narrow + 1) + std::min(k, wider);
}

// The lines of a box whose outer lines lie at columns x and x + w and rows y and y + h, divided into cols x rows
// parts: `put(column, row, character)` for every cell that a line crosses.
template <typename Put>
void DrawBoxLines(Put put, int64_t x, int64_t y, int64_t w, int64_t h, int64_t cols, int64_t rows, bool double_lines)
{
    const LineCharacters& lines = LinesOf(double_lines);
    for (int64_t k = 0; k <= rows; ++k) {
        const int64_t line_y = y + BoxLineOffset(h, rows, k);
        for (int64_t l = 0; l <= cols; ++l) {
            const int64_t line_x = x + BoxLineOffset(w, cols, l);
            const bool top = k == 0, bottom = k == rows, left = l == 0, right = l == cols;
            uint8_t junction = lines.crossing;
            if (top)
                junction = left ? lines.top_left : right ? lines.top_right : lines.tee_down;
            else if (bottom)
                junction = left ? lines.bottom_left : right ? lines.bottom_right : lines.tee_up;
            else if (left)
                junction = lines.tee_right;
            else if (right)
                junction = lines.tee_left;
            put(line_x, line_y, junction);
            if (l < cols) {
                for (int64_t column = line_x + 1; column < x + BoxLineOffset(w, cols, l + 1); ++column)
                    put(column, line_y, lines.horizontal);
            }
            if (k < rows) {
                for (int64_t row = line_y + 1; row < y + BoxLineOffset(h, rows, k + 1); ++row)
                    put(line_x, row, lines.vertical);
            }
        }
    }
}

// A title in the border above a panel whose columns run from `left` to `right`: cut to the panel's width less two,
// centred, and capped at each end where there is room inside the panel's columns.
struct TitlePlace {
    int64_t start;
    int64_t length;
    bool left_cap;  // at start - 1
    bool right_cap; // at start + length
    uint8_t left_character, right_character;
};

constexpr TitlePlace PlaceTitle(int64_t left, int64_t right, int64_t text_length, bool double_box)
{
    const int64_t width = right - left + 1;
    const int64_t length = std::max<int64_t>(std::min(text_length, width - 2), 0);
    const int64_t start = left + (width - length) / 2;
    return {start, length, start - 1 >= left, start + length <= right, uint8_t(double_box ? 181 : 180),
            uint8_t(double_box ? 198 : 195)};
}

// The ends of a dividing line that meet the box's left and right lines.
struct LineEnds {
    uint8_t left, right;
};

constexpr LineEnds DividerEnds(bool double_line, bool double_box)
{
    if (double_box)
        return double_line ? LineEnds{204, 185} : LineEnds{199, 182};
    return double_line ? LineEnds{198, 181} : LineEnds{195, 180};
}

// ---- Writing into a rectangle of cells

// The rectangle (x0, y0) to (x0 + width - 1, y0 + height - 1) of a buffer whose rows are `stride` cells long.
struct CellArea {
    TextCell* cells;
    int64_t stride;
    int64_t x0, y0, width, height;

    TextCell& At(int64_t x, int64_t y) const { return cells[(y0 + y) * stride + x0 + x]; }

    void Fill(TextCell cell) const
    {
        for (int64_t y = 0; y < height; ++y)
            std::fill_n(&At(0, y), width, cell);
    }
};

// Every row of the area moves up one; the last is filled with `blank`.
inline void ScrollCellRegionUp(const CellArea& area, TextCell blank)
{
    for (int64_t y = 0; y + 1 < area.height; ++y)
        std::copy_n(&area.At(0, y + 1), area.width, &area.At(0, y));
    if (area.height > 0)
        std::fill_n(&area.At(0, area.height - 1), area.width, blank);
}

// A cursor in the area, which may stand one column beyond the last or one row below the last: the next character
// decides what that means.
template <typename Int>
struct CellCursor {
    Int& x;
    Int& y;
};
template <typename Int>
CellCursor(Int&, Int&) -> CellCursor<Int>;

enum class PrintMode {
    Clip,      // what passes the right edge is dropped up to the next line break, and the print ends below the area
    Wrap,      // text wraps at the right edge, and the area scrolls up when a character comes below its last row
    InputEcho, // as Wrap, but a line break never scrolls: only a character about to be stored does
};

// Characters are taken by their low 8 bits. LF goes to the start of the next row and CR to the start of this one.
template <typename Int, typename Characters>
void PrintCells(const CellArea& area, CellCursor<Int> cursor, const Characters& text, int64_t foreground,
                int64_t background, PrintMode mode)
{
    const TextCell blank = MakeTextCell(' ', foreground, background);
    const auto scroll = [&] {
        ScrollCellRegionUp(area, blank);
        cursor.y = static_cast<Int>(area.height - 1);
        cursor.x = 0;
    };
    for (const auto unit : text) {
        const auto character = static_cast<uint8_t>(unit);
        if (mode != PrintMode::InputEcho && cursor.y >= area.height) {
            if (mode == PrintMode::Clip)
                return;
            scroll();
        }
        if (character == '\n') {
            cursor.x = 0;
            ++cursor.y;
            continue;
        }
        if (character == '\r') {
            cursor.x = 0;
            continue;
        }
        if (cursor.x >= area.width) {
            if (mode == PrintMode::Clip)
                continue;
            cursor.x = 0;
            ++cursor.y;
        }
        if (cursor.y >= area.height)
            scroll();
        area.At(cursor.x, cursor.y) = MakeTextCell(character, foreground, background);
        ++cursor.x;
    }
}

// A typed character, at the cursor of a line being edited. A cursor beyond the last column wraps and one below the
// last row scrolls the area first, so the character always lands inside; the cursor then moves on, to the start of
// the next row after the last column.
template <typename Int>
void EchoTypedCharacter(const CellArea& area, CellCursor<Int> cursor, uint8_t character, int64_t foreground,
                        int64_t background)
{
    PrintCells(area, cursor, std::initializer_list<uint8_t>{character}, foreground, background,
               PrintMode::InputEcho);
    if (cursor.x >= area.width) {
        cursor.x = 0;
        ++cursor.y;
    }
}

// Backspace over the last typed character: the cursor steps back, to the end of the row above from the start of a
// row, and the cell there becomes `blank`. At the area's first cell it stays.
template <typename Int>
void EraseTypedCharacter(const CellArea& area, CellCursor<Int> cursor, TextCell blank)
{
    if (cursor.x > 0) {
        --cursor.x;
    } else if (cursor.y > 0) {
        --cursor.y;
        cursor.x = static_cast<Int>(area.width - 1);
    }
    cursor.x = std::min<Int>(cursor.x, static_cast<Int>(area.width - 1));
    cursor.y = std::min<Int>(cursor.y, static_cast<Int>(area.height - 1));
    area.At(cursor.x, cursor.y) = blank;
}

} // namespace common
