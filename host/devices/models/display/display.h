// The simulated screen: its panel or video mode, its three pictures, and the pointer over it. Statements change it
// and ask for a refresh; the Display window shows it.
#pragma once

#include "host/devices/models/display/picture.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct PanelType {
    std::string_view name;
    int width; // in landscape
    int height;
    bool monochrome = false;
};

// The LCD panels, then the video modes "VGA_1" to "VGA_5".
std::span<const PanelType> PanelTypes();
const PanelType* FindPanelType(std::string_view upper_case_name);

enum class Surface { Display, Framebuffer, Layer };

inline constexpr int kFullBacklight = 100;

struct DisplayState {
    int Width = 0; // 0: no display is configured
    int Height = 0;
    std::string PanelName;
    std::string Orientation = "LANDSCAPE";
    bool Monochrome = false;
    int VideoMode = 0; // 1 to 5, or 0 for a panel
    int Zoom = 1;
    bool CoreMirrored = false; // the picture is the firmware core's

    Surface DrawTarget = Surface::Display;
    int64_t ForegroundColour = kWhitePixel; // program colours
    int64_t BackgroundColour = kBlackPixel;
    int Backlight = kFullBacklight;

    bool RefreshNeeded = false;
};

inline DisplayState g_DisplayState;

// Makes a panel or video mode the display, with a black picture, and the board's option. An empty or unknown name
// leaves none.
void SetupDisplayPanel(std::string_view name, std::string_view orientation);

// Hands the picture to the firmware core, and makes it anew when the core's screen has another size.
void SetupMirroredDisplay(int width, int height);

// Sets the chosen panel up again, if the core had the picture.
void TakeDisplayBackFromCore();

// What the Display window says about the panel.
std::string DisplayStatusText();

// A framebuffer or layer that has not been made is a picture that does not exist. Do not keep the reference while
// BASIC code runs: it may set up another display.
Picture& PictureOf(Surface surface);

// The drawing target, about to be changed: this asks for a refresh.
Picture& DrawingPicture();

// N, F or 2, L or T.
std::optional<Surface> BufferImageForLetter(std::string_view letter);

// Names a surface's present picture, and nothing once that has been closed or replaced.
class SurfaceHandle {
public:
    SurfaceHandle() = default;
    explicit SurfaceHandle(Surface surface);
    Picture* Get() const;

private:
    Surface surface_ = Surface::Display;
    unsigned generation_ = 0;
};

// FRAMEBUFFER MERGE ... R
struct FramebufferMerge {
    bool on = false;
    int64_t colour = 0;
    int64_t interval_ms = 0;
    int64_t next_time = 0;
};

inline FramebufferMerge g_FramebufferMerge;

// An existing one stays as it is.
void CreateFramebufferImage(Surface surface, Pixel colour);

// Sends drawing back to the display where need be, and ends the automatic merge.
void CloseFramebufferImage(Surface surface);
void CloseFramebufferImages();

// Shows the framebuffer with the layer over it. `colour` is see-through in the layer.
void MergeFramebufferToDisplay(int64_t colour);
void ServiceFramebufferMerge(int64_t now_ms);

// The pictures of FLASH LOAD IMAGE, by slot number, for BLIT FLASH and the tile maps.
inline constexpr int kFlashImageSlots = 3;
inline std::array<Picture, kFlashImageSlots + 1> g_FlashImageSlots;

} // namespace host
