// The Wii controller on the system I2C bus and the USB game pads, as their windows set them. The host interpreter's
// WII, GAMEPAD and DEVICE( ) read them, and a run on the core is handed them. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

enum class WiiKind { None = 0, Classic = 1, Nunchuck = 2 };

inline constexpr int kWiiAxisCount = 6;
inline constexpr uint32_t kNunchuckButtonMask = 0x3;
inline constexpr uint32_t kClassicButtonMask = 0x7F7F;
inline constexpr uint32_t kWiiAllButtons = 32767; // the default interrupt mask of WII CLASSIC OPEN

struct WiiState {
    WiiKind kind = WiiKind::Classic;   // what the window simulates
    WiiKind open_kind = WiiKind::None; // what the program has opened
    WiiKind core_kind = WiiKind::None; // what the run on the core is given; None outside such a run
    std::array<int64_t, kWiiAxisCount> values{128, 128, 128, 128, 0, 0};
    uint32_t buttons = 0;
    std::string routine; // the interrupt SUB or label; empty for none
    uint32_t mask = kWiiAllButtons;
    bool pending = false;
};

inline WiiState g_WiiState;

// Kind 1 or 2: the buttons let go and the axes at rest.
void SetWiiKind(WiiKind kind);

int GetWiiAxisMaximum(WiiKind kind, int axis);
std::string_view GetWiiAxisName(WiiKind kind, int axis);
// Fifteen names separated by blanks, "-" for a bit with no button.
std::string_view WiiButtonNames(WiiKind kind);

// The window's buttons as they now are: stores them, and raises the interrupt for a change the program asked for.
void SetWiiButtons(uint32_t buttons);

// ---- USB game pads

inline constexpr int kFirstUsbPadChannel = 3;
inline constexpr int kLastUsbPadChannel = 4;
inline constexpr int kGamepadAxisCount = 6;
inline constexpr int kGamepadButtonCount = 16;

enum class GamepadType { Ps4 = 128, Ps3 = 129, Generic = 130, Xbox = 131 };

struct GamepadChannel {
    GamepadType type = GamepadType::Ps4;
    bool plugged = false;
    std::array<int, kGamepadAxisCount> axes{}; // LX, LY, RX, RY, L, R, each 0-255
    uint32_t window_bits = 0;                  // the toggles of the window
    uint32_t buttons = 0;                      // what the program reads: 0 while unplugged
    std::string routine;
    uint32_t mask = 0xFFFF;
    bool pending = false;
};

struct GamepadState {
    std::array<GamepadChannel, kLastUsbPadChannel + 1> channels; // by channel number, 1-4
    int shown_channel = kFirstUsbPadChannel;
    uint32_t keyboard_bits = 0; // the PC keys that stand for buttons of channel 3
    bool initialised = false;
};

inline GamepadState g_GamepadState;

// Once while the host runs: the starting state of the pads. Later calls do nothing.
void ResetUsbGamepadAxes();

std::string_view GetGamepadAxisName(int axis);
// By bit, from 0.
std::span<const std::string_view> GamepadButtonNames();

// Effective bits are 0 on an unplugged channel; a change within the mask raises the channel's interrupt.
void SetGamepadButtons(int channel, uint32_t bits);

// A pad on channel 3 or 4 is connected and is not of the PS4 type.
bool HasForeignGamepad();

} // namespace host
