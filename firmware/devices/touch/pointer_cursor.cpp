// GUI CURSOR ON [n [, x, y [, colour]]] | OFF | HIDE | SHOW | COLOUR c | LINK MOUSE | UNLINK MOUSE | LOAD file | x, y
//
// The cursor is painted over the display with what it covers saved, and that is put back before it moves or a drawing
// routine that knows of it draws. Two shapes are built in; a third comes from a file.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/devices/keyboard/ps2_mouse.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/data_file.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/heap.h"

namespace fw {

constinit bool CursorSuspend = false;
constinit int32_t cursor_x = 0, cursor_y = 0;

namespace {

constexpr int kLargest = 24;
// No argument check lets this value through as a position, so a target set to it differs from the
// cursor and forces a repaint.
constexpr int32_t kInvalidPosition = INT32_MIN;
// Lies outside 0 to 15, the codes that a hex digit can give, so clear never collides with a
// colour.
constexpr uint8_t kTransparent = 255;
// The first two index builtin_cursors; kUserCursor is one past its end and must be handled before
// the table is indexed.
constexpr int kArrow = 0, kCross = 1, kUserCursor = 2;

// The colours of a user cursor's codes: those of sprite files.
constexpr const Palette& sprite_color_mode0 = LDS1map;

struct BuiltinCursor {
    // Bit 0 is the leftmost column: 0x0005 paints columns 0 and 2. A shorter shape leaves the
    // remaining rows zero.
    std::array<uint16_t, 19> rows; // bit n is column n
    int width, height, hot_x, hot_y;
};

constexpr BuiltinCursor builtin_cursors[] = {
    {{0x0001, 0x0003, 0x0005, 0x0009, 0x0011, 0x0021, 0x0041, 0x0081, 0x0101, 0x0201, 0x0401, 0x0801, 0x1F81,
      0x0091, 0x0099, 0x0125, 0x0123, 0x0240, 0x03C0},
     13, 19, 0, 0},
    {{0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x7FFF, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080,
      0x0080, 0x0080},
     15, 15, 7, 7},
};

struct UserCursor {
    bool loaded = false;
    int width = 0, height = 0, hot_x = 0, hot_y = 0;
    std::array<std::array<uint8_t, kLargest>, kLargest> codes{}; // palette codes, kTransparent where clear
};

struct CursorState {
    // Hidden is separate from enabled: a hidden cursor still follows a linked mouse, while OFF
    // drops all three flags.
    bool cursor_enabled = false, cursor_hidden = false, cursor_linked = false;
    int cursor_no = kArrow;
    int cursor_color = kWhite;
    // True only while the display shows the cursor and the buffer holds the pixels to put back.
    bool cursor_painted = false;
    int32_t cursor_target_x = kInvalidPosition, cursor_target_y = kInvalidPosition; // where it was painted
    // Allocated by the first Paint at the size of the largest shape, so a change of shape needs no
    // new memory.
    uint8_t* cursor_save_buf = nullptr; // kLargest x kLargest pixels, from the heap
    Rect saved{};                       // what the buffer holds
};

constinit CursorState cursor{};
constinit UserCursor user_cursor{};

// The placed shape: which pixels it covers, and whether each is painted and in which colour.
struct Shape {
    int width, height, hot_x, hot_y;
    // Gives -1 for a pixel to leave alone. In row 2 of the arrow, 0x0005, column 1 shifts to 2,
    // whose low bit is 0, so it is -1; column 2 gives cursor_color. A user cursor brings its own
    // colours and ignores cursor_color.
    int ColourAt(int column, int row) const
    {
        if (number == kUserCursor) {
            const uint8_t code = user_cursor.codes[row][column];
            return code == kTransparent ? -1 : sprite_color_mode0[code & 15];
        }
        return builtin_cursors[number].rows[row] >> column & 1 ? cursor.cursor_color : -1;
    }
    int number;
};

Shape CurrentShape()
{
    if (cursor.cursor_no == kUserCursor)
        return {user_cursor.width, user_cursor.height, user_cursor.hot_x, user_cursor.hot_y, kUserCursor};
    const BuiltinCursor& b = builtin_cursors[cursor.cursor_no];
    return {b.width, b.height, b.hot_x, b.hot_y, cursor.cursor_no};
}

ControllerRecord& Mouse()
{
    return nunstruct[kPs2MouseRecord];
}

// Needs the display free of the old cursor, since it saves whatever is there. Each early return
// leaves cursor_painted false, so CursorRefresh tries again on its next call.
void Paint()
{
    if (cursor.cursor_no == kUserCursor && !user_cursor.loaded) {
        cursor.cursor_painted = false;
        return;
    }
    if (!cursor.cursor_save_buf) {
        cursor.cursor_save_buf = static_cast<uint8_t*>(GetMemoryNull(kLargest * kLargest * kBytesPerPixel));
        if (!cursor.cursor_save_buf)
            return;
    }
    const Shape shape = CurrentShape();
    // The hot point, not the corner, lands on the cursor position: the cross at 100, 50 covers
    // columns 93 to 107 and rows 43 to 57.
    const int left = cursor_x - shape.hot_x, top = cursor_y - shape.hot_y;
    const Rect placed = Rect::Between(left, top, left + shape.width - 1, top + shape.height - 1);
    // Near an edge only the visible part is saved: the cross at 0, 0 starts at -7 and keeps
    // columns and rows 0 to 7.
    cursor.saved = placed.ClippedTo(DisplayArea());
    if (cursor.saved.IsEmpty())
        return;
    ReadRect(cursor.saved, cursor.cursor_save_buf);
    for (int row = 0; row < shape.height; ++row) {
        for (int column = 0; column < shape.width; ++column) {
            const int x = left + column, y = top + row;
            const int colour = shape.ColourAt(column, row);
            // A pixel outside the saved rectangle is skipped, as it could not be put back.
            if (colour >= 0 && cursor.saved.Contains(x, y))
                DrawPixel(x, y, colour);
        }
    }
    cursor.cursor_painted = true;
}

int DisplayWidth()
{
    return std::max<int>(HRes, 0);
}
int DisplayHeight()
{
    return std::max<int>(VRes, 0);
}

// While linked, the next refresh copies the mouse's position over the cursor's, so the mouse has
// to move too or this move would be lost.
void MoveTo(int x, int y)
{
    cursor_x = x;
    cursor_y = y;
    if (cursor.cursor_linked)
        cursor_sync_mouse_to_cursor();
}

// --- The sub-commands

void CursorOff(Text)
{
    CursorErase();
    cursor.cursor_enabled = cursor.cursor_hidden = cursor.cursor_linked = false;
}

void CursorHideForm(Text)
{
    // Only the flag changes here; the next CursorRefresh sees it and takes the painted cursor off.
    cursor.cursor_hidden = true;
}

void CursorShow(Text)
{
    cursor.cursor_hidden = false;
}

void CursorColour(Text text)
{
    const Arguments args(text, 1);
    if (args.items() != 1)
        SyntaxError();
    cursor.cursor_color = static_cast<int>(args.Int(0, 0, kWhite));
}

void CursorLink(Text text)
{
    if (!checkstring(text, "MOUSE"))
        SyntaxError();
    if (!MouseRunning())
        error("No mouse connected");
    // Done before linking, otherwise the cursor would jump to wherever the mouse was last.
    cursor_sync_mouse_to_cursor();
    cursor.cursor_linked = true;
}

void CursorUnlink(Text text)
{
    if (!checkstring(text, "MOUSE"))
        SyntaxError();
    cursor.cursor_linked = false;
}

// One line of the file, with comment lines skipped.
std::string_view ReadCursorLine(FileReader& file, std::span<char> buffer)
{
    size_t length;
    do {
        length = 0;
        int byte = file.Get();
        for (; byte != FileReader::kEnd && byte != '\r' && byte != '\n'; byte = file.Get()) {
            // An overlong line is cut to the buffer's size but still read to its end, so the next
            // call starts on a fresh line.
            if (length < buffer.size())
                buffer[length++] = static_cast<char>(byte);
        }
        // CR LF counts as one line end; the LF left behind would read as a blank line and push the
        // cursor's rows down.
        if (byte == '\r' && file.Peek() == '\n')
            file.Get();
        // The end of the file looks like a blank line to the caller. A last line without a line
        // end is still returned.
        if (byte == FileReader::kEnd && length == 0)
            return {};
    } while (length > 0 && buffer[0] == '\'');
    // The view points into the caller's buffer and holds only until that buffer is filled again.
    return {buffer.data(), length};
}

// "width, height, xoffset, yoffset", numbers only: a data file runs nothing.
bool ParseHeader(std::string_view line, std::array<int, 4>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        const bool negative = !line.empty() && line.front() == '-';
        line.remove_prefix(negative);
        if (line.empty() || !common::IsDigit(line.front()))
            return false;
        int value = 0;
        // Stops once the value reaches 1000, which keeps it from overflowing: 12345 is read as
        // 1234, and the 5 left over fails the comma test or, in the last field, leaves a value
        // that ReadCursorFile refuses.
        while (!line.empty() && common::IsDigit(line.front()) && value < 1000) {
            value = value * 10 + line.front() - '0';
            line.remove_prefix(1);
        }
        fields[i] = negative ? -value : value;
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (i + 1 < fields.size()) {
            if (line.empty() || line.front() != ',')
                return false;
            line.remove_prefix(1);
        }
    }
    return true;
}

void ReadCursorFile(FileReader& file, UserCursor& loaded)
{
    std::array<char, 80> buffer{};
    std::array<int, 4> header{};
    if (!ParseHeader(ReadCursorLine(file, buffer), header))
        error("Cursor file header must be width, height, xoffset, yoffset");
    const auto [width, height, hot_x, hot_y] = header;
    // These limits keep the row and column loops below inside codes.
    if (width < 1 || width > kLargest || height < 1 || height > kLargest)
        error("Cursor size out of range (1..24 each axis)");
    if (hot_x < 0 || hot_x >= width || hot_y < 0 || hot_y >= height)
        error("Cursor hot point outside sprite bounds");
    loaded.width = width;
    loaded.height = height;
    loaded.hot_x = hot_x;
    loaded.hot_y = hot_y;
    for (int row = 0; row < height; ++row) {
        const std::string_view line = ReadCursorLine(file, buffer);
        for (int column = 0; column < width; ++column) {
            // A short or missing line, or a character that is no hex digit, leaves clear pixels:
            // "0F" in a cursor four wide gives 0, 15, clear, clear.
            const int digit = column < std::ssize(line) ? common::HexDigitValue(line[column]) : -1;
            loaded.codes[row][column] = digit < 0 ? kTransparent : static_cast<uint8_t>(digit);
        }
    }
    loaded.loaded = true;
}

void CursorLoad(Text text)
{
    const Arguments args(text, 1);
    if (args.items() != 1)
        SyntaxError();
    char* name = args.FileName(0);
    // Filled apart from user_cursor, so a file refused halfway leaves the present cursor whole.
    UserCursor loaded;
    if (!ReadDataFile(name, ".spr", [&](FileReader& file) { ReadCursorFile(file, loaded); }))
        error("File not found");
    user_cursor = loaded;
    // Erasing works from the saved rectangle and not from the shape, so it may follow the
    // replacement of user_cursor.
    if (cursor.cursor_painted)
        CursorErase();
    cursor.cursor_no = kUserCursor;
}

void CursorOn(Text text)
{
    if (!CanReadDisplay())
        error("Display does not support framebuffer readback");
    const Arguments args(text, 4);
    // The commas count as items: "1, 10, 20" is 5 and a colour after it makes 7. Two values alone,
    // 3 items, are refused.
    const int items = args.items();
    if (items != 0 && items != 1 && items != 5 && items != 7)
        SyntaxError();
    // Number 2 is accepted only once a file has been loaded. Without arguments the last shape
    // stays, and the cursor goes to the middle of the display.
    const int number = items ? static_cast<int>(args.Int(0, kArrow, user_cursor.loaded ? kUserCursor : kCross))
                             : cursor.cursor_no;
    int x = DisplayWidth() / 2, y = DisplayHeight() / 2;
    if (items >= 5) {
        x = static_cast<int>(args.Int(1, 0, DisplayWidth() - 1));
        y = static_cast<int>(args.Int(2, 0, DisplayHeight() - 1));
    }
    const int colour = items == 7 ? static_cast<int>(args.Int(3, 0, kWhite)) : cursor.cursor_color;
    // All arguments have been checked by now, so an error in one leaves the cursor as it was.
    if (cursor.cursor_painted && number != cursor.cursor_no)
        CursorErase();
    cursor.cursor_no = number;
    cursor_x = x;
    cursor_y = y;
    cursor.cursor_color = colour;
    cursor.cursor_hidden = false;
    cursor.cursor_enabled = true;
    if (items < 5)
        cursor_sync_mouse_to_cursor();
}

void CursorPosition(Text text)
{
    const Arguments args(text, 2);
    if (args.items() != 3)
        SyntaxError();
    const int x = static_cast<int>(args.Int(0, 0, DisplayWidth() - 1));
    const int y = static_cast<int>(args.Int(1, 0, DisplayHeight() - 1));
    MoveTo(x, y);
}

struct CursorForm {
    const char* keyword;
    void (*run)(Text);
    // True where the cursor must be repainted although it has not moved; a new colour, for one,
    // would otherwise wait for the next move.
    bool invalidates;
};

constexpr CursorForm kCursorForms[] = {
    {"ON", CursorOn, true},          {"OFF", CursorOff, true},         {"HIDE", CursorHideForm, false},
    {"SHOW", CursorShow, true},      {"COLOUR", CursorColour, true},   {"COLOR", CursorColour, true},
    {"LINK", CursorLink, true},      {"UNLINK", CursorUnlink, false},  {"LOAD", CursorLoad, true},
};

} // namespace

bool cursor_primitives_ready()
{
    // The drawing entries hold EntryNotSet as long as no driver has filled them in.
    return DrawPixel != PixelEntry{EntryNotSet} && DrawBuffer != WriteEntry{EntryNotSet} && CanReadDisplay() &&
           HRes > 0 && VRes > 0;
}

void cursor_invalidate()
{
    // cursor_painted is left alone, so the next refresh still erases the old picture before it
    // paints.
    cursor.cursor_target_x = cursor.cursor_target_y = kInvalidPosition;
}

void cursor_sync_mouse_to_cursor()
{
    Mouse().x = cursor_x;
    Mouse().y = cursor_y;
}

void CursorErase()
{
    if (cursor.cursor_painted && cursor.cursor_save_buf && !cursor.saved.IsEmpty() && cursor_primitives_ready())
        WriteRect(cursor.saved, cursor.cursor_save_buf);
    // Cleared even when nothing could be written, so old pixels are not put back later.
    cursor.cursor_painted = false;
}

void CursorHide()
{
    // The hidden flag is not touched: the cursor returns at the next refresh, over whatever was
    // drawn meanwhile.
    CursorErase();
}

void CursorRefresh()
{
    if (CursorSuspend)
        return;
    if (!cursor.cursor_enabled) {
        if (cursor.cursor_painted)
            CursorErase();
        return;
    }
    // Comes before the hidden test so that the position stays current while nothing is shown.
    if (cursor.cursor_linked) {
        cursor_x = Mouse().x;
        cursor_y = Mouse().y;
    }
    if (cursor.cursor_hidden) {
        if (cursor.cursor_painted)
            CursorErase();
        return;
    }
    if (cursor.cursor_painted && cursor.cursor_target_x == cursor_x && cursor.cursor_target_y == cursor_y)
        return;
    // Must precede Paint, which would otherwise save the cursor's own pixels as background.
    CursorErase();
    cursor.cursor_target_x = cursor_x;
    cursor.cursor_target_y = cursor_y;
    if (cursor_primitives_ready())
        Paint();
}

void CursorOnHeapWipe()
{
    // Drops the buffer pointer without freeing it or restoring the display, since the memory went
    // with the heap.
    cursor = {};
    user_cursor.loaded = false;
    cursor_x = cursor_y = 0;
    ForgetPointerClicks();
}

bool cursor_handle_gui_subcommand(Text text)
{
    const Text rest = checkstring(text, "CURSOR");
    if (!rest)
        return false;
    for (const CursorForm& form : kCursorForms) {
        if (const Text arguments = checkstring(rest, form.keyword)) {
            form.run(arguments);
            if (form.invalidates)
                cursor_invalidate();
            return true;
        }
    }
    // No keyword matched, so the text has to be a position.
    CursorPosition(rest);
    cursor_invalidate();
    return true;
}

bool RunPointerForm(Text text)
{
    return cursor_handle_gui_subcommand(text) || click_handle_gui_subcommand(text);
}

} // namespace fw
