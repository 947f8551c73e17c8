// The NEC remote control of the IR Remote window, and the infrared receiver of a program on the host interpreter.
// GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct IrRemoteKey {
    std::string_view label;
    int code; // the NEC command
};

inline constexpr int kIrRemoteKeys = 21;

// clang-format off
inline constexpr std::array<IrRemoteKey, kIrRemoteKeys> IrRemoteKeys = {{
    {"CH-", 69}, {"CH", 70},    {"CH+", 71},
    {"|<<", 68}, {">>|", 64},   {">||", 67},
    {"VOL-", 7}, {"VOL+", 21},  {"EQ", 9},
    {"0", 22},   {"100+", 25},  {"200+", 13},
    {"1", 12},   {"2", 24},     {"3", 94},
    {"4", 8},    {"5", 28},     {"6", 90},
    {"7", 66},   {"8", 82},     {"9", 74},
}};
// clang-format on

struct IrKeyPress {
    int device = 0;
    int code = 0;
};

struct IrReceiver {
    bool open = false;
    int pin = -1; // GP of the receiver
    std::string device_variable;
    std::string key_variable;
    std::string routine;
    int64_t last_device = 0;
    int64_t last_key = 0;
    bool pending = false;

    // The window's "IR SEND is heard by the receiver (loop back)" box.
    bool loop_back = true;

    // The key that the window sends into the core's receiver pin.
    IrKeyPress key_to_send;

    uint64_t revision = 0; // changes whenever the window's receiver line would
};

inline IrReceiver g_IrReceiver;

} // namespace host
