// Help > What works: an overview of the simulator, with the host interpreter's commands and functions.
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/text/wrapping.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

// A constant that only names the window. The window itself comes and goes through Create and
// Destroy, so this can be used before, between and after openings.
constexpr ui::Window kWindow{ui::HostWindowId::WhatWorks};
constexpr ui::TextEditor kText{kWindow, 79};

// A raw string, so its line breaks appear as typed. The text starts right after the bracket to
// avoid a blank first line, and its final line break joins the one before COMMANDS to make a blank
// line.
constexpr char kIntroduction[] = R"(Quillon (Ver 1.2a)  -  what works and needs testing
Please try your own programs: everything below should behave as it does
on a real Corvalis board. If something behaves differently, report it
with the few lines of BASIC that show it.
)";

// Written by hand, unlike the command and function lists, so a change in what the simulator
// supports has to be entered here as well. Being a raw string, it shows the backslash among the
// operators as it stands, and brackets such as those of PULSIN( ) are harmless; only a closing
// bracket directly followed by a double quote would end it. The leading line break sets LANGUAGE
// apart from the function list.
constexpr char kFeatures[] = R"(
LANGUAGE
    IF / ELSEIF / ELSE, SELECT CASE, FOR, DO, WHILE, GOTO, GOSUB, labels
        and line numbers
    SUB and FUNCTION with LOCAL and STATIC variables, and recursion
    Integer, float and string variables, arrays and constants; OPTION
        BASE, DEFAULT and EXPLICIT
    TYPE ... END TYPE and STRUCT
    + - * / \ ^ MOD << >> AND OR XOR NOT INV and the comparisons

PINS AND THE ZEDU PICTURE
    SETPIN DIN, DOUT, AIN, ARAW, FIN, PIN, CIN, INTH, INTL, INTB and PWM
    The picture lights an output's LED. Click an input to toggle it, and
        drag the slider of an analogue or a counting input
    Pin interrupts, SETTICK and ON KEY
    ADC OPEN, START and RUN

MODULES (View and Window menus: a module is listed once the program uses it)
    Console: PRINT, INPUT and INKEY$
    Serial Terminal: COM1 and COM2, both ways
    I2C Devices: a clock, a thermometer, an expander, an EEPROM and
        devices of your own, with their registers and a bus log
    Servos, WS2812 LEDs and Keypad
    Pulse / Distance: PULSIN( ) and DISTANCE( )
    Temperature / Humidity: TEMPR( ) and DEVICE HUMID
    WiFi Sim: networks, signal, latency and packet loss
    IR Remote: IR and IR SEND
    RTC: GETTIME, SETTIME, GETREG and SETREG, on the I2C clock
    Character LCD: LCD and I2CLCD, on either engine
    I2C Master: plays the master for a program's I2C SLAVE
    Command box: a statement or an expression at any time, and the Break
        On table of conditional breakpoints
    SPI: SPI and SPI2
    Files: drives A: and B: are folders on this PC (Options menu)
    Zedu Device: the flash slots, the library, drive A: and Reset

THE SIMULATED ZEDU (the code window is the program memory)
    NEW, LIST, LOAD, SAVE, RUN, CHAIN, EDIT and AUTOSAVE
    FLASH, RAM and LIBRARY; OPTION AUTORUN
    XMODEM, YMODEM and ZMODEM to and from files on this PC
    UPDATE FIRMWARE, CPU RESTART, VAR SAVE and WATCHDOG

BOARDS (Simulate > Hardware)
    Each board accepts the keywords of its own firmware edition
    Run uses the board's firmware core (green badge) when it can, and
        the Quillon interpreter (amber badge) when it cannot
    RP2350: STEPPER, ASTRO, STAR, RAM, FRAME, and #INCLUDE with LDS2 RUN
    Netwren: WEB on a simulated network, with a web server that the Web
        Browser window can visit

SOUND
    PLAY TONE, SOUND, WAV, FLAC, MP3, MODFILE, MIDIFILE and TTS
    PLAY VOLUME, PAUSE, RESUME and STOP

GRAPHICS
    1. Choose a panel in the Display window, or a VGA or HDMI board
    2. Draw: PIXEL, LINE, BOX, RBOX, CIRCLE, ARC, TRIANGLE, POLYGON, TEXT
    3. Pictures: LOAD BMP, JPG and PNG, SAVE IMAGE and BLIT
    4. Animate: FRAMEBUFFER, SPRITE, TILEMAP, TURTLE, DRAW3D and RAY

A REAL ZEDU
    Check and Deploy (F2) sends the program over a serial port, reads it
        back and can run it
    Monitor real-world device makes the Console the board's terminal

EDITOR AND DEBUGGING
    Colouring, capitals, block completion, block guides and TODO notes
    Check (Ctrl+F7) finds faults without running the program
    Breakpoints (double-click a line number), Step (F7), Step Over (F10),
        Step Back (Shift+F7) and Trace (F8)
    Find / Replace (Ctrl+F)
    The Variables, Watch and Pins In Use lists

NOT SIMULATED YET
    See todo.txt in the commands folder for the full list.
)";

// Puts the introduction first, then the two lists taken from the interpreter, then the features.
// The text is put together at each opening.
std::string BuildWhatWorksText()
{
    // The inner brackets are needed: kIntroduction and the COMMANDS heading are both character
    // arrays, which cannot be added to each other. Joining the heading to the wrapped list first
    // gives a std::string, to which the rest can be added.
    return kIntroduction + ("\nCOMMANDS\n" + WrapWordList(HostCommandList())) + "\nFUNCTIONS\n" +
           WrapWordList(HostFunctionList()) + kFeatures;
}

void OpenWhatWorksWindow()
{
    // Choosing the command again replaces an open window instead of adding a second one. The first
    // opening passes through here too, when there is no window yet.
    kWindow.Destroy();
    // The text box is the only content and grows with the window. The fixed font keeps the
    // indented continuation lines in step.
    kWindow.Create("Quillon - What works", {640, 560}, ui::WindowStyle::Resizable,
                   ui::Column({kText.CreateReadOnly(BuildWhatWorksText()).WithFont(ui::FixedFont()).Grow()}).Margin(0));
    // Comes after Create, which puts the text box in place.
    kText.SetWordWrap(true);
    // The handler captures nothing, since kWindow is a constant that outlives this function.
    // Closing destroys the window, so the next opening starts from nothing.
    kWindow.OnClose([] { kWindow.Destroy(); });
    kWindow.Activate();
}

// The command is bound in the start hook, which StartHost runs once the toolkit and the main
// windows exist, and not while this static object is being built.
const ui::Feature kFeature({.start = [] { ui::OnCommand(ui::Command::WhatWorks, OpenWhatWorksWindow); }});

} // namespace
} // namespace host
