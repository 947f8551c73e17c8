// The Character Map window: every glyph of a built-in font, to find a character's code and copy it.
#include "common/graphics/fonts.h"
#include "host/devices/windows/frontend.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/events.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/layout.h"
#include "host/toolkit/painter.h"
#include "host/toolkit/window.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::CharacterMap};
constexpr ui::Label kFontLabel{kWindow, 468};
constexpr ui::Combo kFontChoice{kWindow, 469};
constexpr ui::Canvas kGrid{kWindow, 470};
constexpr ui::Label kDescription{kWindow, 471};
constexpr ui::Button kCopyNumber{kWindow, 472};
constexpr ui::Button kCopyHex{kWindow, 473};
constexpr ui::Button kCopyChr{kWindow, 474};

// Bounds both the list's entries and the clamp on the choice, so kBuiltInFonts must hold at least
// this many fonts.
constexpr int kFontCount = 8;
constexpr int kCell = 32;
constexpr int kColumns = 16;
constexpr int kGridWidth = kColumns * kCell;
constexpr int kLargestGlyph = 26; // pixels of a cell that a glyph may fill
// The grid's 16 * 32 = 512 pixels plus a margin of 10 on either side.
constexpr int kWindowWidth = 532;
constexpr int kMargin = 10;

constexpr ui::Colour kChosenCell = ui::Colour::FromRgb(0x00468C);
constexpr ui::Colour kCellOutline = ui::Colour::FromRgb(0x323232);
constexpr ui::Colour kInk = ui::Colour::FromRgb(0xFFFFFF);

// The font counts from 1, as the list names it, while the code is a character code and not a place
// in the grid. The code stays when the font changes, so it may lie outside the chosen font.
struct CharMapState {
    int font = 1;
    int code = 'A';
};
CharMapState g_CharMapState;

common::FontView ChosenFont()
{
    return common::FontView(common::kBuiltInFonts[g_CharMapState.font - 1]);
}

// PaintGrid divides by the width and the height, so a font without them must be turned away before
// any drawing or layout.
bool IsUsable(const common::FontView& font)
{
    return font.Width() >= 1 && font.Height() >= 1 && font.CharacterCount() >= 1;
}

// Rounds up, so that a partly filled last row still gets its space: 96 characters make (96 + 15) /
// 16 = 6 rows, 97 make 7.
int RowsOf(const common::FontView& font)
{
    return (font.CharacterCount() + kColumns - 1) / kColumns;
}

// Code 65 gives &H41 and code 10 gives &H0A. The mask keeps the number to two digits, so the text
// and its terminator fit the buffer.
std::string Hex(int code)
{
    char text[8];
    std::snprintf(text, sizeof text, "&H%02X", code & 0xFF);
    return text;
}

void PaintGrid(ui::Painter& painter)
{
    painter.Clear(ui::kBlack);
    const common::FontView font = ChosenFont();
    if (!IsUsable(font))
        return;
    // Whole pixels, as the display draws them; a glyph larger than a cell is shrunk rather than spilling over its
    // neighbours.
    const double fit = std::min(double(kLargestGlyph) / font.Height(), double(kLargestGlyph) / font.Width());
    // An 8 x 12 font has a fit of 26 / 12 = 2.17, so each dot is 2 pixels and the glyph 16 x 24. A
    // 16 x 32 font has 0.81, which is kept as it is, because rounding down would give dots of no
    // size.
    const double pixel = fit >= 1 ? std::floor(fit) : fit;
    for (int index = 0; index < font.CharacterCount(); ++index) {
        // Cells count from the font's first character: if that is 32, index 33 is code 65, in
        // column 1 of row 2.
        const int code = font.FirstCharacter() + index;
        const double x = index % kColumns * kCell;
        const double y = index / kColumns * kCell;
        // The fill comes before the outline and the glyph, which it would otherwise cover.
        if (code == g_CharMapState.code)
            painter.FillRect({x, y, kCell, kCell}, kChosenCell);
        painter.OutlineRect({x, y, kCell, kCell}, kCellOutline);
        const double left = x + (kCell - font.Width() * pixel) / 2;
        const double top = y + (kCell - font.Height() * pixel) / 2;
        for (int row = 0; row < font.Height(); ++row) {
            for (int column = 0; column < font.Width(); ++column) {
                if (font.IsSet(code, column, row))
                    painter.FillRect({left + pixel * column, top + pixel * row, pixel, pixel}, kInk);
            }
        }
    }
}

// Fits the window to the chosen font and brings the texts and buttons into line with
// g_CharMapState. Whatever changes that state calls this afterwards; PaintGrid then reads the same
// state when the canvas is redrawn.
void DrawCharacterGrid()
{
    if (!kWindow.Exists())
        return;
    const common::FontView font = ChosenFont();
    if (!IsUsable(font))
        return;
    // Everything below the grid hangs on this height: six rows take 192 pixels, which puts the
    // description at 240, the buttons at 268 and the window's height at 312.
    const int grid_height = RowsOf(font) * kCell;
    kGrid.Place({kMargin, 40, kGridWidth, grid_height});
    kDescription.Place({kMargin, grid_height + 48, kGridWidth, 20});
    kCopyNumber.Place({kMargin, grid_height + 76, 120, 26});
    kCopyHex.Place({140, grid_height + 76, 120, 26});
    kCopyChr.Place({270, grid_height + 76, 120, 26});
    kWindow.Resize({kWindowWidth, grid_height + 120});
    kGrid.Redraw();

    const int code = g_CharMapState.code;
    const int font_number = g_CharMapState.font;
    const std::string size = std::to_string(font.Width()) + " x " + std::to_string(font.Height());
    const bool has = font.Has(code);
    kDescription.SetText(
        has ? "Character " + std::to_string(code) + "    " + Hex(code) + "    Chr$(" + std::to_string(code) +
                  ")    (font " + std::to_string(font_number) + ", " + size + ")"
            : "Click a character (font " + std::to_string(font_number) + ": " + std::to_string(font.FirstCharacter()) +
                  " to " + std::to_string(font.FirstCharacter() + font.CharacterCount() - 1) + ")");
    // The click handlers copy the code without looking at the font, so a disabled button is what
    // keeps a character that the font lacks from being copied.
    for (const ui::Button& button : {kCopyNumber, kCopyHex, kCopyChr})
        button.Enable(has);
}

// Undoes PaintGrid's layout: a click at (40, 70) is column 1 and row 2, so index 1 + 2 * 16 = 33.
void ChooseCharacter(const ui::Event& event)
{
    const int column = event.position.x / kCell;
    const int index = column + event.position.y / kCell * kColumns;
    // The column has its own check because a click right of the grid would otherwise count as a
    // cell of the next row. The last test drops the empty cells after the final character.
    if (column < 0 || column >= kColumns || event.position.y < 0 || index >= ChosenFont().CharacterCount())
        return;
    g_CharMapState.code = ChosenFont().FirstCharacter() + index;
    DrawCharacterGrid();
}

void Copy(const std::string& text)
{
    ui::SetClipboardText(text);
    SetStatusText("Copied " + text);
}

std::vector<std::string> FontEntries()
{
    std::vector<std::string> entries;
    for (int number = 1; number <= kFontCount; ++number) {
        const common::FontView font(common::kBuiltInFonts[number - 1]);
        entries.push_back("Font " + std::to_string(number) + "  (" + std::to_string(font.Width()) + " x " +
                          std::to_string(font.Height()) + ")");
    }
    return entries;
}

void CreateWindow()
{
    kWindow.Create(
        "Quillon - Character Map", {kWindowWidth, 300}, ui::WindowStyle::Tool,
        ui::Fixed({
            kFontLabel.Create("Font").At(kMargin, 12, 40, 18),
            kFontChoice.Create(FontEntries(), 0).At(50, 8, 200, 24).OnChange([] {
                // The list counts from 0. The clamp also turns a missing selection into font 1,
                // which keeps ChosenFont within its table.
                g_CharMapState.font = std::clamp(kFontChoice.Selected() + 1, 1, kFontCount);
                DrawCharacterGrid();
            }),
            // Placed for the smallest font; DrawCharacterGrid makes room for the chosen one.
            kGrid.Create(PaintGrid).At(kMargin, 40, kGridWidth, kCell).On(ui::EventType::LeftDown, ChooseCharacter),
            kDescription.Create().At(kMargin, kCell + 48, kGridWidth, 20),
            // The ampersand is doubled so that it shows rather than marking a shortcut.
            kCopyNumber.Create("Copy number").At(kMargin, kCell + 76, 120, 26).OnClick([] {
                Copy(std::to_string(g_CharMapState.code));
            }),
            kCopyHex.Create("Copy &&H hex").At(140, kCell + 76, 120, 26).OnClick([] {
                Copy(Hex(g_CharMapState.code));
            }),
            kCopyChr.Create("Copy Chr$( )").At(270, kCell + 76, 120, 26).OnClick([] {
                Copy("Chr$(" + std::to_string(g_CharMapState.code) + ")");
            }),
        }));
}

void OpenCharacterMapWindow()
{
    if (!kWindow.Exists())
        CreateWindow();
    // The state lives outside the window, so the list takes its selection from there and the last
    // choice comes back.
    kFontChoice.Select(g_CharMapState.font - 1);
    DrawCharacterGrid();
    kWindow.Activate();
}

void Start()
{
    ui::OnCommand(ui::Command::CharacterMap, OpenCharacterMapWindow);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
