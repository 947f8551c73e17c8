// The numbers of the windows and commands, which every part of the host shares.
// A gadget's number is stated beside the window that holds it; main_gadgets.h has those that several parts use.
#pragma once

namespace ui {

enum class HostWindowId {
    None = -1,
    Main = 0,
    Console = 1,
    Code = 2,
    FindReplace = 3,
    SerialTerminal = 4,
    I2cDevices = 5,
    Servos = 6,
    Ws2812 = 7,
    Keypad = 8,
    PulseDistance = 9,
    ZeduDevice = 10,
    Autosave = 11,
    Sensors = 12,
    IrRemote = 13,
    WifiSim = 14,
    Display = 15,
    NetworkMessages = 16,
    WebBrowser = 17,
    Deploy = 18,
    WhatWorks = 19,
    CharacterLcd = 20,
    Wii = 21,
    I2cMaster = 22,
    CodeAppearance = 23,
    Camera = 24,
    Zedu = 25,
    CommandAndBreakpoints = 26,
    Gps = 27,
    Steppers = 28,
    UsbGamepad = 29,
    ColourPicker = 30,
    CharacterMap = 31,
    TonePicker = 32,
    Modules = 33,
};

// Each window has a block of gadget numbers, and a gadget is named by its window and its own number there (see
// gadgets.h), so no two windows can share one. The toolkit numbers captions and the like above every block.
using HostGadgetId = int;
inline constexpr HostGadgetId kNoGadget = -1;
inline constexpr int kGadgetsPerWindow = 1000;
inline constexpr int kHostWindowCount = int(HostWindowId::Modules) + 1;
inline constexpr HostGadgetId kFirstFreeGadget = (kHostWindowCount + 1) * kGadgetsPerWindow;

// The window whose block holds the gadget number, or None for a number that the toolkit gave out.
constexpr HostWindowId BlockOwner(HostGadgetId id)
{
    return id < kGadgetsPerWindow || id >= kFirstFreeGadget ? HostWindowId::None
                                                            : HostWindowId(id / kGadgetsPerWindow - 1);
}

// A command is shared by its menu item, pop-up item, toolbar button and shortcut.
enum class HostMenuId {
    None = 0,

    // File
    New = 100,
    Open = 101,
    Save = 102,
    SaveAs = 103,
    CloseFile = 104,
    Exit = 105,
    ProjectComingLater = 127,
    ClearRecentFiles = 131,
    FirstRecentFile = 132, // ten of them
    ReloadFromDisk = 223,
    NewProject = 633,
    OpenProject = 634,
    CloseProject = 635,
    CurrentProject = 636,

    // Edit, and the code editor's pop-up menu
    ClearBreakpoint = 144,
    ClearAllBreakpoints = 145,
    CommentSelection = 146,
    UncommentSelection = 147,
    Cut = 163,
    Copy = 164,
    Paste = 165,
    SelectAll = 166,
    Undo = 167,
    Redo = 168,
    FindReplace = 169,
    FindNext = 170,
    FindPrevious = 171,
    AddWatchFromSelection = 246,
    AddTodoNote = 677,
    FindNextTodo = 678,
    RemoveTodoNote = 679,

    // View
    ViewConsole = 106,
    ViewDisplay = 128,
    ViewSerialTerminal = 175,
    ViewI2cDevices = 181,
    ViewServos = 183,
    ViewWs2812 = 185,
    ViewKeypad = 187,
    ViewPulseDistance = 189,
    ViewZeduDevice = 191,
    ViewSensors = 193,
    ViewIrRemote = 195,
    ViewWifiSim = 197,
    ViewRightPane = 248,
    ViewCamera = 690,
    ViewGps = 691,
    ViewSteppers = 692,
    ViewWii = 693,
    ViewUsbGamepad = 694,
    ViewCharacterLcd = 695,
    ViewI2cMaster = 696,

    // Options
    CodeFont = 119,
    WordWrap = 120,
    AutoCaps = 121,
    PinHoverTips = 122,
    OpenUsedModules = 123,
    MuteSound = 124,
    CapitaliseKeywordsNow = 125,
    CodeAppearance = 126,
    ResetPinColours = 174,
    ChooseDriveAFolder = 178,
    ShowDriveA = 179,
    AutoComplete = 224,
    AutoClose = 237,
    AutoIndent = 238,
    SaveOnRun = 239,
    CreateBackups = 241,
    VariableCase = 242,
    BlockGuides = 243,
    FirstRecentDriveA = 620, // eight of them
    CurrentDriveA = 630,
    DefaultDriveA = 631,
    UnusedPinNames = 637,
    CardInserted = 640,
    ShowDriveB = 641,
    CurrentDriveB = 645,
    ChooseDriveBFolder = 646,
    DefaultDriveB = 647,
    FirstRecentDriveB = 650, // eight of them

    // Tools
    LoadUf2 = 247,
    ColourPicker = 642,
    CharacterMap = 643,
    FlashNuke = 644,
    TonePicker = 663,

    // Simulate
    Run = 107,
    Pause = 108,
    Break = 109,
    Step = 110,
    StepOver = 111,
    StepKey = 112, // F11
    Trace = 113,
    Stop = 143,
    CheckProgram = 150,
    Deploy = 199,
    SkipLine = 236,
    FirstBoard = 500, // sixty-four of them
    EngineInterpreter = 670,
    EngineCore = 671,
    ResetCore = 672,
    StepBack = 674,
    ForceHostInterpreter = 676,

    // Window
    WindowDisplay = 129,
    BringPopOutsToFront = 142,
    WindowMain = 151,
    WindowConsole = 152,
    WindowSerialTerminal = 176,
    WindowI2cDevices = 182,
    WindowServos = 184,
    WindowWs2812 = 186,
    WindowKeypad = 188,
    WindowPulseDistance = 190,
    WindowZeduDevice = 192,
    WindowSensors = 194,
    WindowIrRemote = 196,
    WindowWifiSim = 198,
    ResetWindowLayout = 214,
    WindowCamera = 225,
    WindowGps = 226,
    WindowSteppers = 228,
    WindowWii = 229,
    WindowUsbGamepad = 230,
    WindowCharacterLcd = 231,
    WindowI2cMaster = 232,
    WindowZeduPicture = 234,
    WindowBreakpoints = 235,
    WindowWatch = 244,
    DockZedu = 249,
    Modules = 660,

    // Help
    About = 212,
    WhatWorks = 213,

    // The Console
    ConsoleClear = 114,
    ConsoleCopyAll = 115,
    ConsoleCopySelected = 116,
    ConsoleEscape = 148,
    ConsoleCopyOrBreak = 149,
    ConsoleSubmit = 154,
    ConsoleSendCtrlC = 155,
    TerminalCopyOrCtrlC = 156,
    TerminalEscape = 157,
    TerminalBackspace = 158,
    TerminalUp = 159,
    TerminalDown = 160,
    TerminalLeft = 161,
    TerminalRight = 162,
    ConsoleFont = 180,
    ConsoleSave = 215,
    ConsoleColours = 216,
    ConsoleTextColour = 217,
    ConsoleBackColour = 218,
    ConsoleGreenOnBlack = 219,
    ConsoleAmberOnBlack = 220,
    ConsoleBlackOnWhite = 221,
    ConsoleWhiteOnGrey = 222,

    // Keys and pop-up menus of the other windows
    BrowserGo = 130,
    FindReplaceReturn = 172,
    FindReplaceEscape = 173,
    SerialSend = 177,
    AutosaveSave = 200,
    AutosaveSaveAndRun = 201,
    AutosaveCancel = 202,
    CommandBoxReturn = 203,
    CommandBoxUp = 204,
    CommandBoxDown = 205,
    I2cSetTemperature = 206,
    FirstI2cDeviceKind = 207, // five of them
    GpsReturn = 227,
    SteppersReturn = 233,
    WatchReturn = 245,
    ModulesReturn = 661,
    ModulesEscape = 662,
    WatchVariable = 675,

    FirstProgramKey = 60000, // plus the code of a key typed for the running program
};

using Command = HostMenuId;

constexpr Command operator+(Command first, int index)
{
    return Command(int(first) + index);
}

} // namespace ui
