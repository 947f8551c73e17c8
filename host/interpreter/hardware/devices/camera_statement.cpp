/*
 * Runs the CAMERA statement: StmtCamera picks a handler by subcommand, and the handler parses its
 * arguments before it touches the camera. g_CameraState, shared with the rest of the simulator,
 * holds the open flag, model, frame size and scene; g_camera_run keeps the last frame's greys and
 * the register values. OPEN has to come first, since the picture, test and register forms refuse a
 * closed camera. CAPTURE and CHANGE read the capture picture once ScaleCameraImage has succeeded,
 * while CAPTURE JPEG renders the scene afresh at the size asked for. The camera is closed again at
 * the start of a run.
 */
#include "host/interpreter/hardware/devices/camera_statement.h"

#include "host/devices/models/board.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/peripherals/camera.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/picture_files.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/storage/drive_paths.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

namespace host {
namespace {

constexpr std::string_view kOv7670 = "OV7670";
constexpr std::string_view kOv2640 = "OV2640";
constexpr std::string_view kOv5640 = "OV5640";
constexpr std::string_view kNotOpen = "The camera is not open (use CAMERA OPEN first)";
constexpr std::string_view kOpenUsage = "Use CAMERA OPEN XLK, PLK, HS, VS, RET, D0 [, QVGA]  or  CAMERA OPEN OV2640 | "
                                        "OV5640, PWDN, DCLK, HS, VS, RET, D0";
constexpr std::string_view kChangeUsage = "Use CAMERA CHANGE image%(), change! [, scale [, x, y]]";
constexpr std::string_view kCaptureUsage = "Use CAMERA CAPTURE [scale [, x, y]]";
// CloseCamera finds the pins to release by this text, so the use of every pin claimed here has to
// begin with it.
constexpr std::string_view kRolePrefix = "CAMERA ";
constexpr int kDataPins = 8;
constexpr int kControlPins = 5;
// The frame of both JPEG models, and of the OV7670 when QVGA is given.
constexpr int kLargeWidth = 320, kLargeHeight = 240;
// A grey that moves by more than this between two frames counts as movement.
constexpr int kChangeThreshold = 16;
// One grey takes a byte, so a 64-bit array element holds eight.
constexpr int kPixelsPerElement = 8;

struct CameraRun {
    // False from OPEN until CHANGE has stored a frame; meanwhile the change is reported as 0,
    // whatever the greys say.
    bool has_previous = false;
    std::vector<uint8_t> previous; // one grey a pixel, kept from start-up
    // Neither OPEN nor CloseCamera clears these, so a register keeps its last data from one
    // opening to the next.
    std::map<int64_t, int64_t> registers;
};

CameraRun g_camera_run;

// The model counts only while the camera is open, so callers go through RequireOpen first.
bool IsJpegModel()
{
    return g_CameraState.model != kOv7670;
}

bool RequireOpen()
{
    return Require(g_CameraState.open, kNotOpen);
}

// The cast prints a negative value as its two's complement: -1 gives &H and sixteen F's, 18
// characters, which fits the buffer.
std::string Hex(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "&H%llX", static_cast<unsigned long long>(value));
    return text;
}

// Expects a caller that has already checked that all eight data pins exist. The roles of the first
// two control pins depend on the model; the data pins run upwards, so D3 is first_data + 3.
void ClaimPins(std::span<const int> controls, int first_data, std::string_view model)
{
    static constexpr std::array<std::string_view, kControlPins> kOv7670Roles = {"XLK", "PLK", "HS", "VS", "RET"};
    static constexpr std::array<std::string_view, kControlPins> kJpegRoles = {"PWDN", "DCLK", "HS", "VS", "RET"};
    const auto& roles = model == kOv7670 ? kOv7670Roles : kJpegRoles;
    for (int k = 0; k < kControlPins; ++k)
        SetPinDeviceUse(controls[k], std::string(kRolePrefix) + std::string(roles[k]));
    for (int k = 0; k < kDataPins; ++k)
        SetPinDeviceUse(first_data + k, std::string(kRolePrefix) + "D" + std::to_string(k));
    UpdatePinDisplay();
}

// CAMERA OPEN [OV2640 | OV5640 ,] pin, pin, pin, pin, pin, D0 [, QVGA]
void CameraOpen()
{
    std::string_view model = kOv7670;
    // Kept so that a first word which is no model can be handed back: the OV7670 form has no model
    // word, and what was scanned belongs to the first pin.
    const size_t start = g_StatementText.position;
    const std::string word = ScanName();
    if (word == kOv2640 || word == kOv5640) {
        model = word == kOv2640 ? kOv2640 : kOv5640;
        if (!ExpectCommaOrError(kOpenUsage))
            return;
    } else {
        g_StatementText.position = start;
    }
    // Five control pins in the order of the role tables, then D0 in the last place.
    std::array<int, kControlPins + 1> pins{};
    for (size_t k = 0; k < pins.size(); ++k) {
        if (k > 0 && !ExpectCommaOrError(kOpenUsage))
            return;
        pins[k] = ParsePinArgument();
        if (ErrorPending())
            return;
    }
    bool qvga = false;
    if (AcceptText(",")) {
        qvga = ScanName() == "QVGA";
        // The only word allowed after the pins is QVGA, and only for the OV7670; anything else
        // after that comma is a usage error.
        if (!Require(qvga && model == kOv7670, kOpenUsage))
            return;
    }
    if (!ExpectStatementEnd() || !Require(!g_CameraState.open, "The camera is already open (CAMERA CLOSE first)"))
        return;
    if (!g_Board.rp2350) {
        return SetInterpreterError(qvga ? "CAMERA OPEN ... QVGA needs an RP2350 board"
                                        : "The " + std::string(model) + " needs an RP2350 board");
    }
    const int first_data = pins[kControlPins];
    // With D0 on GP20 the data pins run to 20 + 8 - 1 = GP27, which the board must have.
    if (first_data + kDataPins - 1 > g_Board.highest_gp) {
        return SetInterpreterError("D0 starts eight data pins (GP" + std::to_string(first_data) + " to GP" +
                                   std::to_string(first_data + kDataPins - 1) + "): they must all exist");
    }
    // With D0 on GP8, a control pin anywhere from GP8 to GP15 is refused.
    for (int k = 0; k < kControlPins; ++k) {
        if (pins[k] >= first_data && pins[k] < first_data + kDataPins)
            return SetInterpreterError("Pin GP" + std::to_string(pins[k]) + " is one of the eight data pins");
    }
    // The checks are all behind us here, so a refused OPEN leaves the camera state as it was.
    ClaimPins(std::span(pins).first(kControlPins), first_data, model);

    CameraState& camera = g_CameraState;
    camera.open = true;
    camera.model = model;
    camera.scene = 0;
    // The first CHANGE of this opening must not be measured against a frame from an earlier one,
    // whose size may also differ.
    g_camera_run.has_previous = false;
    const bool large = qvga || model != kOv7670;
    camera.width = large ? kLargeWidth : kCoreCameraWidth;
    camera.height = large ? kLargeHeight : kCoreCameraHeight;
    AddSimulationLogLine("CAMERA OPEN " + camera.model + " " + std::to_string(camera.width) + " x " +
                         std::to_string(camera.height) + ": the picture comes from the Camera window");
}

// Serves both CAMERA CLOSE and the reset at the start of a run, so it has to work on a camera that
// is not open. The old greys stay in memory; clearing has_previous is what stops them from
// counting in the next change figure.
void CloseCamera()
{
    ReleaseDevicePins(kRolePrefix);
    UpdatePinDisplay();
    g_CameraState.open = false;
    g_CameraState.scene = 0;
    g_camera_run.has_previous = false;
}

// CAMERA CLOSE
void CameraClose()
{
    if (ExpectStatementEnd())
        CloseCamera();
}

// [, x, y] after a scale; the comma before y is required.
bool ScanPlace(int64_t& x, int64_t& y, std::string_view usage)
{
    // Without a comma x and y keep the caller's values, which are 0, so the picture goes to the
    // top left corner.
    if (!AcceptText(","))
        return true;
    x = EvalInteger();
    if (!ExpectCommaOrError(usage))
        return false;
    y = EvalInteger();
    return !ErrorPending();
}

// The square of `scale` that pixel (column, row) of a picture at (x, y) covers. Any scale and place that the program
// gives are exact here: the edges are clamped only where they lie far beyond every screen.
Area ScaledPixel(int64_t x, int64_t y, int64_t column, int64_t row, int64_t scale)
{
    // The product is formed in 128 bits, because an index times a 64-bit scale could overflow
    // before the clamp is reached.
    const auto edge = [scale](int64_t origin, int64_t index) {
        return static_cast<int64_t>(
            std::clamp<__int128>(origin + __int128{index} * scale, -kCoordinateLimit, kCoordinateLimit));
    };
    // The size is the distance between two edges and not `scale` itself, so neighbouring squares
    // share an edge even where the clamp applies. With x = 10, scale = 3 and column 2, left is 16,
    // the next edge 19 and the width 3.
    const int64_t left = edge(x, column), top = edge(y, row);
    return {left, top, edge(x, column + 1) - left, edge(y, row + 1) - top};
}

// Draws the capture picture on the display at (x, y), each pixel a square of `scale`.
void DrawScaled(const Picture& frame, int64_t scale, int64_t x, int64_t y)
{
    Picture& target = DrawingPicture();
    for (int row = 0; row < frame.Height(); ++row) {
        for (int column = 0; column < frame.Width(); ++column)
            target.Fill(ScaledPixel(x, y, column, row, scale), frame.At(column, row));
    }
    g_DisplayState.RefreshNeeded = true;
}

// CAMERA CAPTURE [scale [, x, y]]
void CameraCapture()
{
    if (!RequireOpen())
        return;
    // A bare CAMERA CAPTURE uses these: full frame, one screen pixel a camera pixel, at the top
    // left.
    int64_t scale = 1, x = 0, y = 0;
    if (!AtStatementEnd()) {
        scale = EvalInteger();
        if (!ScanPlace(x, y, kCaptureUsage))
            return;
    }
    // ScaleCameraImage stands last, so it runs only for a valid statement with a display to draw
    // on, and it must succeed before DrawScaled reads the capture.
    if (!ExpectStatementEnd() || !Require(scale >= 1, "CAMERA CAPTURE: the scale must be 1 or more") ||
        !RequireColourDisplay("CAMERA CAPTURE") || !ScaleCameraImage())
        return;
    DrawScaled(g_CameraState.capture, scale, x, y);
}

struct JpegSize {
    std::string_view name;
    int width;
    int height;
    bool on_ov2640;
    bool on_ov5640;
};

// SXGA stands twice because its height depends on the model: 1024 lines on the OV2640, 960 on the
// OV5640. Keep to one row for a name and model, since FindJpegSize takes the first match.
constexpr JpegSize kJpegSizes[] = {
    {"VGA", 640, 480, true, true},     {"SVGA", 800, 600, true, false},  {"XGA", 1024, 768, true, true},
    {"SXGA", 1280, 1024, true, false}, {"SXGA", 1280, 960, false, true}, {"UXGA", 1600, 1200, true, true},
    {"QXGA", 2048, 1536, false, true}, {"5MP", 2592, 1944, false, true},
};

// A name cannot begin with a digit, so "5MP" is read as it stands.
std::string ScanResolutionWord()
{
    SkipBlanks();
    const size_t at = g_StatementText.position;
    std::string word;
    // The mask keeps the argument of toupper within ASCII.
    for (size_t k = 0; k < 3; ++k)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(CharCodeAt(at + k) & 0x7F)));
    // The next character must not belong to a name, so 5MPX is not taken for 5MP. Until this test
    // passes the position has not moved, and ScanName starts from the same place.
    if (word == "5MP" && !IsNameChar(CharCodeAt(at + 3))) {
        g_StatementText.position = at + 3;
        return word;
    }
    return ScanName();
}

// Null means that the open model does not offer the word, such as SVGA on the OV5640 or QXGA on
// the OV2640. Not being an OV2640 means OV5640 here, because the caller has already turned the
// OV7670 away.
const JpegSize* FindJpegSize(std::string_view word)
{
    const bool ov2640 = g_CameraState.model == kOv2640;
    for (const JpegSize& size : kJpegSizes) {
        if (size.name == word && (ov2640 ? size.on_ov2640 : size.on_ov5640))
            return &size;
    }
    return nullptr;
}

// On the 0 to 10 scale of the camera, which the encoder takes as per cent.
int JpegQuality(std::string_view word)
{
    if (word == "HIGH")
        return 90;
    if (word == "MEDIUM")
        return 70;
    // 0 is no quality but the mark of an unknown word, which the caller turns into an error.
    return word == "LOW" ? 40 : 0;
}

// Looks at whichever of dot, slash and backslash comes last, so a dot in a folder's name does not
// count: "a.b/shot" gets .jpg added, while "shot.png" stays as it is.
bool HasExtension(std::string_view name)
{
    const size_t mark = name.find_last_of("./\\");
    return mark != name.npos && name[mark] == '.';
}

// CAMERA CAPTURE JPEG fname$ [, resolution [, quality]]
void CameraCaptureJpeg()
{
    if (!RequireOpen() || !Require(IsJpegModel(), "CAMERA CAPTURE JPEG needs an OV2640 or OV5640 camera"))
        return;
    std::string name = EvalUtf8String();
    // These stand when the words are left out; a quality can be given only after a resolution.
    std::string resolution = "VGA", quality_word = "MEDIUM";
    if (AcceptText(",")) {
        resolution = ScanResolutionWord();
        if (AcceptText(","))
            quality_word = ScanName();
    }
    if (!ExpectStatementEnd())
        return;
    const JpegSize* size = FindJpegSize(resolution);
    if (!size) {
        return SetInterpreterError(g_CameraState.model == kOv2640
                                       ? "The OV2640's resolution is VGA, SVGA, XGA, SXGA or UXGA"
                                       : "The OV5640's resolution is VGA, XGA, SXGA, UXGA, QXGA or 5MP");
    }
    const int quality = JpegQuality(quality_word);
    if (!Require(quality > 0, "The quality is HIGH, MEDIUM or LOW"))
        return;
    if (!HasExtension(name))
        name += ".jpg";
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    Picture still(size->width, size->height);
    RenderCameraScene(still);
    const std::string bytes = EncodeJpegFile(still, quality);
    // An empty result from the encoder counts as a failure and stops the write, so no empty file
    // is left behind. The message shows the program's own name for the file, not the resolved
    // path.
    RaiseUnless(!bytes.empty() && platform::WriteFileAtomically(path, bytes), "Cannot write " + name);
}

// Drops one type suffix, so the DIM hint can add its own: an array A% is suggested as A%( and not
// A%%(.
std::string BareName(std::string name)
{
    if (!name.empty() && (name.back() == '%' || name.back() == '!' || name.back() == '$'))
        name.pop_back();
    return name;
}

// The weights add up to 256, so the shift divides by their sum and the result stays within a byte:
// white gives 255, pure green 150 * 255 / 256 = 149.
uint8_t Grey(Pixel pixel)
{
    const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return uint8_t((77 * red + 150 * green + 29 * blue) >> 8);
}

// Each element takes eight greys, the first pixel in its lowest byte. The packed value uses all 64 bits, so it goes
// in as an integer and never by way of a float.
void PackGreys(const ArrayRef& array, std::span<const uint8_t> greys)
{
    // The array must have room for an eighth of the greys, which CameraChange checks beforehand: a
    // 320 x 240 frame fills 9600 elements.
    for (size_t k = 0; k < greys.size() / kPixelsPerElement; ++k) {
        uint64_t packed = 0;
        // Greys 1 and 2 followed by six zeros pack to &H201. Each byte is widened to 64 bits
        // first, since a shift of up to 56 would not fit an int.
        for (int b = 0; b < kPixelsPerElement; ++b)
            packed |= uint64_t(greys[k * kPixelsPerElement + b]) << (8 * b);
        array.SetInteger(int64_t(k), static_cast<int64_t>(packed));
    }
}

// Both spans must have the same length, one grey a pixel in rows of the camera's width; pixel k
// lies in column k % width and row k / width.
void DrawChange(std::span<const uint8_t> greys, std::span<const uint8_t> previous, int64_t scale, int64_t x, int64_t y)
{
    Picture& target = DrawingPicture();
    const int width = g_CameraState.width;
    for (size_t k = 0; k < greys.size(); ++k) {
        // The multiplication copies the difference into red, green and blue, so &H20 is drawn as
        // &H202020 and an unchanged pixel is black.
        const Pixel grey = Pixel(std::abs(int(greys[k]) - int(previous[k])));
        target.Fill(ScaledPixel(x, y, int64_t(k % width), int64_t(k / width), scale), grey * 0x010101);
    }
    g_DisplayState.RefreshNeeded = true;
}

// CAMERA CHANGE image%(), change! [, scale [, x, y]]
void CameraChange()
{
    if (!RequireOpen())
        return;
    const int64_t pixels = int64_t(g_CameraState.width) * g_CameraState.height;
    const int64_t elements = pixels / kPixelsPerElement;
    const ArrayRef array = ScanArrayArgument();
    if (ErrorPending())
        return;
    // A float array would round the packed greys, whose 64 bits all count.
    if (!array.IsInteger() || array.Shape().dims != 1 || array.Count() < elements) {
        // The hint gives the upper bound of the array: 320*240/8-1 is 9599, which makes 9600
        // elements counted from 0.
        const std::string width = std::to_string(g_CameraState.width);
        const std::string height = std::to_string(g_CameraState.height);
        return SetInterpreterError("CAMERA CHANGE: " + array.Name() + "() must be an integer array of " +
                                   std::to_string(elements) + " elements, e.g. DIM " + BareName(array.Name()) + "%(" +
                                   width + "*" + height + "/8-1)");
    }
    if (!ExpectCommaOrError(kChangeUsage))
        return;
    const VariableRef change_variable = ScanVariableForWrite();
    // Scale 0 stands for "no drawing asked for". A scale from the program has to be 1 or more, so
    // the later test tells the two apart.
    int64_t scale = 0, x = 0, y = 0;
    if (AcceptText(",")) {
        scale = EvalInteger();
        if (!ScanPlace(x, y, kChangeUsage))
            return;
        if (!Require(scale >= 1, "CAMERA CHANGE: the scale must be 1 or more") ||
            !RequireColourDisplay("CAMERA CHANGE with a scale"))
            return;
    }
    if (!ExpectStatementEnd() || !ScaleCameraImage())
        return;

    std::vector<uint8_t> greys;
    greys.reserve(size_t(pixels));
    for (const Pixel pixel : g_CameraState.capture.Pixels())
        greys.push_back(Grey(pixel));
    std::vector<uint8_t>& previous = g_camera_run.previous;
    // The sizes differ at the first CHANGE and after a change of frame size; the zeros keep the
    // loops below within bounds.
    if (previous.size() != greys.size())
        previous.assign(greys.size(), 0);
    int64_t changed = 0;
    // A difference of 16 is still taken as noise; 17 counts.
    for (size_t k = 0; k < greys.size(); ++k)
        changed += std::abs(int(greys[k]) - int(previous[k])) > kChangeThreshold;
    // The share of changed pixels in per cent: 768 of 76800 give 1. The first frame after OPEN has
    // nothing to be compared with and gives 0.
    const double change = g_camera_run.has_previous ? double(changed) * 100 / double(pixels) : 0;

    PackGreys(array, greys);
    if (scale >= 1)
        DrawChange(greys, previous, scale, x, y);
    // Only now may the old frame go, since the count and DrawChange both needed it; the move also
    // empties greys of its data.
    previous = std::move(greys);
    g_camera_run.has_previous = true;
    AssignVariable(change_variable, FloatValue(change));
}

// CAMERA TEST n
void CameraTest()
{
    if (!RequireOpen())
        return;
    const int64_t scene = EvalInteger();
    if (!ExpectStatementEnd() || !Require(!IsJpegModel(), "CAMERA TEST is not available on the " + g_CameraState.model))
        return;
    // A plain conversion of a huge number could wrap round to some other scene; the clamp keeps it
    // at the end of the int range.
    g_CameraState.scene = int(std::clamp<int64_t>(scene, INT32_MIN, INT32_MAX));
}

// CAMERA REGISTER reg, data
void CameraRegister()
{
    constexpr std::string_view kUsage = "Use CAMERA REGISTER reg%, data%";
    if (!RequireOpen())
        return;
    const int64_t reg = EvalInteger();
    if (!ExpectCommaOrError(kUsage))
        return;
    const int64_t data = EvalInteger();
    if (!ExpectStatementEnd())
        return;
    // A register not written before is created here with 0, so its first message says "was &H0".
    // The old value has to be copied out before the reference is overwritten.
    int64_t& value = g_camera_run.registers[reg];
    const int64_t old = value;
    value = data;
    WriteConsoleLine("Camera register " + Hex(reg) + " was " + Hex(old) + ", now " + Hex(data));
}

// Without this, a camera left open by one run would make the next run's OPEN fail as already open,
// and its pins would stay claimed.
const RunReset kReset{CloseCamera, ResetTime::RunStart};

} // namespace

// Stops at the first failure, so one error is raised: a missing display is reported before the
// question of colour comes up.
bool RequireColourDisplay(std::string_view what)
{
    if (!Require(g_DisplayState.Width > 0 && DrawingPicture().Exists(),
                 std::string(what) + " needs a display: choose a panel in View > Display, or use OPTION LCDPANEL"))
        return false;
    return Require(!g_DisplayState.Monochrome,
                   std::string(what) + " needs a colour display (RGB565 or better), not a monochrome panel");
}

void StmtCamera()
{
    // CAPTURE JPEG is listed ahead of CAPTURE, so that a search from the top cannot settle on the
    // shorter form with JPEG still unread.
    static constexpr Subcommand kForms[] = {
        {"OPEN", CameraOpen},         {"CLOSE", CameraClose},   {"CAPTURE JPEG", CameraCaptureJpeg},
        {"CAPTURE", CameraCapture},   {"CHANGE", CameraChange}, {"TEST", CameraTest},
        {"REGISTER", CameraRegister},
    };
    DispatchSubcommand(kForms, "Use CAMERA OPEN | CLOSE | CAPTURE | CHANGE | TEST | REGISTER");
}

} // namespace host
