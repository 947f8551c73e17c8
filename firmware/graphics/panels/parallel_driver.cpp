// The drawing entries of the parallel panels, and their 320 x 240 mode.
#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_scroll.h"
#include "firmware/graphics/panels/parallel_bus.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kSmallWidth = 320;
constexpr int kSmallHeight = 240;

// How a pixel travels on the bus.
enum class BusFormat {
    Bytes,  // red, green, blue
    RGB565, // one word
    Packed, // the same three bytes, two to a word: three words for two pixels
};

// Where the picture lies on the panel, after orientation.
struct Viewport {
    Point origin;
    int zoom;
    // The number of rows within which the scroll start wraps, in panel rows and not in rows of the
    // small picture.
    int panel_height;

    Rect ToPanel(const Rect& area) const
    {
        // With origin 80, 0 and zoom 2, an area from x = 10 that is 5 wide becomes panel columns
        // 100 to 109.
        return Rect::OfSize(origin.x + area.left * zoom, origin.y + area.top * zoom, area.Width() * zoom,
                            area.Height() * zoom);
    }
};

// The small picture is centred, and doubled where that fits.
Viewport CurrentViewport()
{
    if (!screen320)
        return {{0, 0}, 1, VRes};
    // Whole-number division picks the zoom from the height: 480 / 240 gives 2 and 272 / 240 gives
    // 1. On 800 x 480 the doubled picture is 640 wide, which leaves 80 columns on either side and
    // none above or below.
    const int zoom = DisplayVRes / kSmallHeight;
    return {{(DisplayHRes - kSmallWidth * zoom) / 2, (DisplayVRes - kSmallHeight * zoom) / 2}, zoom, DisplayVRes};
}

// These rest in 18-bit colour, and are switched to 16 bits for as long as that is quicker.
bool RestsIn18Bits()
{
    // For the IPS panel the answer is valid only after InitIPS_4_16 has read the controller's ID.
    return Option.DISPLAY_TYPE == kILI9486_16 || (Option.DISPLAY_TYPE == kIPS_4_16 && panel_is_nt35510);
}

void SendCommand(PanelCommand command, std::initializer_list<int> parameters = {})
{
    if (Option.DISPLAY_TYPE == kIPS_4_16)
        kRegisterParallelPort.Send(command << 8, parameters);
    else
        kParallelPort.Send(command, parameters);
}

// In portrait an SSD1963 turns the order of the pixels, but not its window.
void OpenWindow(Rect window, PanelCommand access)
{
    CheckDisplay();
    // With DisplayVRes 480, a window of columns 0 to 9 and rows 0 to 19 is opened as columns 0 to
    // 19 and rows 470 to 479.
    if (IsSSD1963(Option.DISPLAY_TYPE) && Option.DISPLAY_ORIENTATION % 2 == 0)
        window = {window.top, DisplayVRes - 1 - window.right, window.bottom, DisplayVRes - 1 - window.left};
    SendCommand(kSetColumns, {window.left >> 8, window.left, window.right >> 8, window.right});
    SendCommand(kSetPages, {window.top >> 8, window.top, window.bottom >> 8, window.bottom});
    // This has to come last, since the words that follow it on the bus are taken as the pixels of
    // the window.
    SendCommand(access);
}

// Opens the windows that hold `area`, and for each calls `transfer(rows)` with its part of the unscrolled panel.
template <typename Transfer>
void ForEachWindow(const Viewport& view, const Rect& area, PanelCommand access, Transfer transfer)
{
    // In reverse landscape the start counts from the other end: 40 on a 480-row panel is passed as
    // 440, and 0 as 480.
    const int top = Option.DISPLAY_ORIENTATION == kReverseLandscape ? view.panel_height - ScrollStart : ScrollStart;
    ForEachPanelWindow(view.ToPanel(area), top, view.panel_height, [&](const Rect& window, int first_row) {
        OpenWindow(window, access);
        // A window at panel rows 0 to 9 whose first_row is 470 is handed on as rows 470 to 479, so
        // the callers find their colours by place in the picture, wherever the scrolled pixels
        // land.
        transfer(window.MovedBy(0, first_row - window.top));
    });
}

// Turns colours into bus words for one window. It remembers the last word on the lines, and the
// commands that open another window overwrite that word, so WriteArea makes a new writer for each
// window. Finish must follow the last pixel.
class PixelWriter {
public:
    explicit PixelWriter(BusFormat format) : format_(format) {}

    void Put(int colour)
    {
        if (format_ == BusFormat::RGB565) {
            PutWord(PackRGB565(colour));
            return;
        }
        // Cuts the colour to what RGB565 can hold, as PixelReader does, so the packed path keeps
        // the same precision as the RGB565 one.
        if (format_ == BusFormat::Packed)
            colour = UnpackRGB565(PackRGB565(colour));
        for (const uint8_t byte : {RedOf(colour), GreenOf(colour), BlueOf(colour)})
            PutByte(byte);
    }

    void Finish()
    {
        // An odd number of packed pixels ends in half a word. Three pixels are nine bytes, which
        // is four words and one held byte, and the zero completes the fifth word so that the last
        // blue is sent.
        if (held_byte_ != kNone)
            PutByte(0);
    }

private:
    static constexpr int kNone = -1;

    void PutByte(uint8_t byte)
    {
        if (format_ == BusFormat::Bytes) {
            PutWord(byte);
        } else if (held_byte_ == kNone) {
            // The first byte of a pair waits here and becomes the high half, so two pixels travel
            // as red-green, blue-red, green-blue.
            held_byte_ = byte;
        } else {
            PutWord(held_byte_ << 8 | byte);
            held_byte_ = kNone;
        }
    }

    void PutWord(int word)
    {
        // A run of equal words costs one strobe each. At the start kNone is -1, which no word
        // equals, so the first word is put on the lines in full.
        if (word == last_word_)
            RepeatData();
        else
            WriteData(word);
        last_word_ = word;
    }

    BusFormat format_;
    int held_byte_ = kNone;
    int last_word_ = kNone;
};

class PixelReader {
public:
    int Get()
    {
        if (format_ == BusFormat::RGB565)
            return UnpackRGB565(static_cast<uint16_t>(ReadData()));
        // Red and green are read in statements of their own because C++ leaves the order in which
        // arguments are evaluated open, and the bytes must be taken in bus order.
        const int red = GetByte();
        const int green = GetByte();
        const int colour = rgb(red, green, GetByte());
        return format_ == BusFormat::Packed ? UnpackRGB565(PackRGB565(colour)) : colour;
    }

private:
    int GetByte()
    {
        if (format_ == BusFormat::Bytes)
            return ReadData();
        // A word is fetched at every second call. The state carries over between pixels: the first
        // pixel ends on a high byte, and the next begins with the low byte of that same word.
        has_low_byte_ = !has_low_byte_;
        if (has_low_byte_)
            word_ = ReadData();
        return has_low_byte_ ? word_ >> 8 : word_ & 0xFF;
    }

    const BusFormat format_ = !Has16BitBus(Option.DISPLAY_TYPE) ? BusFormat::Bytes
                              : IsSSD1963(Option.DISPLAY_TYPE)  ? BusFormat::RGB565
                                                                : BusFormat::Packed;
    int word_ = 0;
    bool has_low_byte_ = false;
};

// Fills `area`, which lies on the display, with `colour_at(x, y)`, in the colour depth that the panel has now.
template <typename Source>
void WriteArea(const Rect& area, bool is_in_18_bits, Source colour_at)
{
    const BusFormat word_format = is_in_18_bits ? BusFormat::Packed : BusFormat::RGB565;
    const Viewport view = CurrentViewport();
    ForEachWindow(view, area, kMemoryWrite, [&](const Rect& part) {
        PixelWriter writer(Has16BitBus(Option.DISPLAY_TYPE) ? word_format : BusFormat::Bytes);
        // Undoes ToPanel: with origin 80 and zoom 2, panel columns 100 and 101 both ask for x =
        // 10, so each colour is fetched four times when the picture is doubled.
        ForEachPixelOf(part.MovedBy(-view.origin.x, -view.origin.y),
                       [&](int x, int y) { writer.Put(colour_at(x / view.zoom, y / view.zoom)); });
        writer.Finish();
    });
}

template <typename Source>
void WriteAreaIn16Bits(const Rect& area, Source colour_at)
{
    // In 16 bits a pixel takes one word instead of one and a half. The resting depth must be
    // restored below, because the buffer entries ask RestsIn18Bits which format to send.
    if (RestsIn18Bits())
        SendCommand(kSetPixelFormat, {kPixels16Bit});
    WriteArea(area, false, colour_at);
    if (RestsIn18Bits())
        SendCommand(kSetPixelFormat, {kPixels18Bit});
}

// Calls `store(index, colour)` for the pixels of `area`.
template <typename Store>
void ReadArea(const Rect& area, Store store)
{
    const int type = Option.DISPLAY_TYPE;
    const Viewport view = CurrentViewport();
    if (type == kILI9341_8 || RestsIn18Bits())
        SendCommand(kSetPixelFormat, {kPixels18Bit});
    ForEachWindow(view, area, kMemoryRead, [&](const Rect& part) {
        if (!IsSSD1963(type) && type != kILI9486_16)
            ReadDataSlow(); // a dummy word comes first
        SetBusDirection(true);
        WaitForHardware(2);
        PixelReader reader;
        ForEachPixelOf(part.MovedBy(-view.origin.x, -view.origin.y), [&](int x, int y) {
            const int colour = reader.Get();
            // When the picture is doubled, one panel pixel in four is stored, but the others must
            // still be read to advance the controller.
            if (x % view.zoom == 0 && y % view.zoom == 0)
                store(area.IndexOf(x / view.zoom, y / view.zoom), colour);
        });
        // The next window's commands are written on these same lines, so they have to be outputs
        // again first.
        SetBusDirection(false);
    });
    if (type == kILI9341_16)
        SendCommand(kSetPixelFormat, {kPixels16Bit});
    WaitForHardware(10);
}

void DrawRectangleSSD1963(int x1, int y1, int x2, int y2, int colour)
{
    WriteAreaIn16Bits(ClampToDisplay(x1, y1, x2, y2), [=](int, int) { return colour; });
}

void DrawBitmapSSD1963(int x, int y, int width, int height, int scale, int foreground, int background,
                       const uint8_t* bits)
{
    DrawBitmapOverReadBack({x, y, width, height, scale, bits, BitOrder::StartsAtBit7}, foreground, background,
                           [](const Rect& area, auto colour_at) { WriteAreaIn16Bits(area, colour_at); });
}

void DrawBufferSSD1963(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    // Sends in the depth the panel rests in, without the format switch that the rectangle and
    // bitmap entries make.
    WriteArea(area, RestsIn18Bits(), [&](int x, int y) { return LoadPixel(pixels, area.IndexOf(x, y)); });
}

void ReadBufferSSD1963(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    ReadArea(ClampToDisplay(x1, y1, x2, y2), [&](int index, int colour) { StorePixel(pixels, index, colour); });
}

// The BLIT pair keeps RGB565 words.
void DrawBLITBufferSSD1963(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    // The cast needs a buffer aligned for 16-bit words, with two bytes for each pixel of the area.
    const auto* words = reinterpret_cast<const uint16_t*>(pixels);
    WriteArea(area, RestsIn18Bits(), [&](int x, int y) { return UnpackRGB565(words[area.IndexOf(x, y)]); });
}

void ReadBLITBufferSSD1963(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    auto* words = reinterpret_cast<uint16_t*>(pixels);
    ReadArea(ClampToDisplay(x1, y1, x2, y2), [&](int index, int colour) { words[index] = PackRGB565(colour); });
}

// In portrait the controller would scroll sideways, so there the start stays where it is.
void ScrollSSD1963(int lines)
{
    // The rows that leave at the top are cleared before the start moves, since they come back at
    // the bottom. After the move, row 0 would be a different row. A negative count clears nothing
    // here.
    if (lines >= 0)
        DrawRectangleSSD1963(0, 0, HRes - 1, lines - 1, gui_bcolour);
    const int orientation = Option.DISPLAY_ORIENTATION;
    const int direction = orientation == kLandscape ? 1 : orientation == kReverseLandscape ? -1 : 0;
    const Viewport view = CurrentViewport();
    // The controller counts panel rows, so 16 lines of a doubled picture move the start by 32.
    MoveScrollStart(direction * lines * view.zoom, view.panel_height);
}

} // namespace

bool screen320;

DisplayDriver ParallelDriver()
{
    const int type = Option.DISPLAY_TYPE;
    // Reading and drawing must be chosen together, because the two pairs lay out their buffers
    // differently and one cannot draw what the other has read.
    const bool blits_words = Has16BitBus(type) && (IsSSD1963(type) || type == kIPS_4_16);
    return {.draw_pixel = DrawPixelNormal,
            .draw_rectangle = DrawRectangleSSD1963,
            .draw_bitmap = DrawBitmapSSD1963,
            .scroll = IsSSD1963(type) || type == kILI9486_16 ? ScrollSSD1963 : ScrollLCDSPI,
            .draw_buffer = DrawBufferSSD1963,
            .read_buffer = ReadBufferSSD1963,
            .draw_blit_buffer = blits_words ? DrawBLITBufferSSD1963 : DrawBufferSSD1963,
            .read_blit_buffer = blits_words ? ReadBLITBufferSSD1963 : ReadBufferSSD1963};
}

void StartMode320()
{
    closeframebuffer();
    screen320 = true;
    // DisplayHRes and DisplayVRes keep the panel's real size, from which CurrentViewport centres
    // the small picture and clear320 restores the full one.
    HRes = kSmallWidth;
    VRes = kSmallHeight;
}

void clear320()
{
    if (!screen320)
        return;
    closeframebuffer();
    screen320 = false;
    SetPanelSize(DisplayHRes, DisplayVRes);
}

} // namespace fw
