// How a feature joins the program. The shell knows no feature by name: each has one line at the end of its file,
//
//     const ui::Feature kFeature({.settings = BindSettings, .start = Start});
//
// and its Start makes its window and registers its commands, gadget handlers and periodic services.
#pragma once

#include "host/toolkit/settings.h"

#include <functional>
#include <span>

namespace ui {

// Features come in no particular order, so a hook must not need the same hook of another feature to have run.
struct FeatureHooks {
    void (*settings)(Settings&) = nullptr;
    void (*start)() = nullptr; // the settings are read; the main window and its gadgets exist, still hidden
    void (*ready)() = nullptr; // every feature has started and the board is chosen; no program is open yet
    void (*stop)() = nullptr;  // the settings are saved; the windows still exist
};

struct Feature {
    explicit Feature(const FeatureHooks& hooks);
};

std::span<const FeatureHooks> Features();

// The services of the 60 ms timer, in the order in which they run.
enum class FastTick {
    TonePreview,
    PinHoverTip,
    Editor,
    Console,
    PinViews,
    Servos,
    CharacterLcd,
    CoreScreen,
    Display,
    ProgramKeys,
    Camera,
    DisplayTouch,
    NetworkReplay,
    Other,
};

// The services of the 300 ms timer.
enum class SlowTick { Variables, I2cDevices, Gps, Other };

// A step may have several services. Each must cost next to nothing while it has nothing to do.
void OnTick(FastTick step, std::function<void()> service);
void OnTick(SlowTick step, std::function<void()> service);

// Once in every turn of the main loop, before the host interpreter's slice.
void OnEveryTurn(std::function<void()> service);

void RunFastTick();
void RunSlowTick();
void RunTurnServices();

} // namespace ui
