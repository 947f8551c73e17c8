// The kinds of simulated device that have a window of their own.
#pragma once

#include <array>

namespace host {

enum class Module {
    SerialTerminal = 1,
    I2cDevices,
    Servos,
    Ws2812,
    Keypad,
    PulseDistance,
    Sensors,
    IrRemote,
    WifiSim,
    Display,
    Camera,
    Gps,
    Steppers,
    Wii,
    UsbGamepad,
    CharacterLcd,
    I2cMaster,
};

inline constexpr int kModuleCount = 17;

// The modules in use: shown from the Modules window or the menus, or used by a program. A statement that needs the
// window of one in use opens it again; the Modules window ticks only those whose windows are open.
class ModuleTicks {
public:
    bool& operator[](Module module) { return ticks_[int(module) - 1]; }

private:
    std::array<bool, kModuleCount> ticks_{};
};

inline ModuleTicks g_ModuleShown;

// Options > Open Used Modules On Load.
inline bool g_OpenUsedModules = false;

} // namespace host
